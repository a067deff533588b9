// KnotwellMaker's smart pre-render: passes its input through and, in hosts
// that let a render command change the project, keeps "Index" within the
// layer's masks and, with "Make" on "Execute", runs the make. Later hosts
// run it from "Make" itself (maker/make_button.cpp).
#include "frame/action_context.h"
#include "frame/button_action.h"
#include "frame/effect.h"
#include "frame/param_checkout.h"
#include "frame/pre_render_frame.h"
#include "frame/suite_handler.h"
#include "maker/make.h"
#include "maker/params.h"
#include "maker/pre_render_data.h"

namespace knotwell {

PF_Err effect::PreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra) {
    SuiteHandler suites(in_data->pica_basicP);
    return PassThroughPreRender<MakerPreRenderData>(
        suites, in_data, extra, kMakerMake,
        [&](const ParamCheckout& params, MakerPreRenderData* d) {
            *d = ReadMakerControls(in_data, [&](PF_ParamIndex i) -> const PF_ParamDef& { return params[i]; });
        },
        [&](const GlobalRecord& global, MakerPreRenderData& d) -> PF_Err {
            if (ActsOnUiThread(in_data)) return PF_Err_NONE;
            EffectRef self(suites.EffectSuite2()->AEGP_DisposeEffect);
            AEGP_LayerH layer = nullptr;
            A_long mask_count = 0;
            PF_Err err = FindOwnLayer(suites, in_data, global.plugin_id, self, &layer, &mask_count);
            // After a failure here the make does not start, so no notice is given.
            if (!err) {
                const ActionContext action{suites,     in_data, global.plugin_id,
                                           self.get(), layer,   A_Time{in_data->current_time, in_data->time_scale}};
                err = ActOnControls(action, mask_count, &d, out_data);
            }
            KeepFirst(err, self.Release());
            return err;
        });
}

}  // namespace knotwell
