// Knotwell's smart pre-render. Older hosts let it link the vertex with the
// controls (vertex_link); from CC 2015 it may not change the project and
// does only what every pass-through pre-render does.
#include <array>

#include "frame/effect.h"
#include "frame/param_checkout.h"
#include "frame/pre_render_frame.h"
#include "frame/suite_handler.h"
#include "vertex_editor/params.h"
#include "vertex_editor/vertex_link.h"

namespace knotwell {

PF_Err effect::PreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra) {
    SuiteHandler suites(in_data->pica_basicP);
    return PassThroughPreRender<VertexPreRenderData>(
        suites, in_data, extra, kKnotwellOn,
        [&](const ParamCheckout& params, VertexPreRenderData* d) {
            std::array<const PF_ParamDef*, kKnotwellParamCount> defs{};
            for (int i = kKnotwellIndex; i < kKnotwellParamCount; ++i) defs[i] = &params[i];
            FillRecord(in_data, defs.data(), d);
        },
        [&](const GlobalRecord& global, const VertexPreRenderData& d) {
            return LinksOnUiThread(in_data) ? PF_Err_NONE : LinkVertexNow(suites, in_data, out_data, global, d);
        });
}

}  // namespace knotwell
