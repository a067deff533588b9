// KnotwellBaker's smart pre-render: passes its input through and, in hosts
// that let a render command change the project, runs the bake with "Bake"
// on "Execute". Later hosts run it from "Bake" itself
// (baker/bake_button.cpp).
#include "baker/bake.h"
#include "baker/params.h"
#include "baker/pre_render_data.h"
#include "frame/action_context.h"
#include "frame/button_action.h"
#include "frame/effect.h"
#include "frame/param_checkout.h"
#include "frame/pre_render_frame.h"
#include "frame/suite_handler.h"

namespace knotwell {

PF_Err effect::PreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra) {
    SuiteHandler suites(in_data->pica_basicP);
    return PassThroughPreRender<BakerPreRenderData>(
        suites, in_data, extra, kBakerBake,
        [&](const ParamCheckout& params, BakerPreRenderData* d) {
            *d = ReadBakerControls(in_data, [&](PF_ParamIndex i) -> const PF_ParamDef& { return params[i]; });
        },
        [&](const GlobalRecord& global, BakerPreRenderData& d) -> PF_Err {
            if (ActsOnUiThread(in_data)) return PF_Err_NONE;
            EffectRef self(suites.EffectSuite3()->AEGP_DisposeEffect);
            AEGP_LayerH layer = nullptr;
            A_long mask_count = 0;
            PF_Err err = FindOwnLayer(suites, in_data, global.plugin_id, self, &layer, &mask_count);
            if (!err) {
                const ActionContext action{suites,     in_data, global.plugin_id,
                                           self.get(), layer,   A_Time{in_data->current_time, in_data->time_scale}};
                err = BakeIfRequested(action, d, mask_count, out_data);
            }
            KeepFirst(err, self.Release());
            return err;
        });
}

}  // namespace knotwell
