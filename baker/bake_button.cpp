// "Bake" in hosts that render on a thread of their own: pressed, it runs
// the bake as the older hosts' pre-render does, in one undo group.
#include "baker/bake.h"
#include "baker/params.h"
#include "baker/pre_render_data.h"
#include "frame/button_action.h"

namespace knotwell {
namespace {

PF_Err BakeFromControls(const ActionContext& action, A_long mask_count, PF_ParamDef* params[], PF_OutData* out_data) {
    const BakerPreRenderData d = ReadBakerControls(action.in_data,
                                                   [&](PF_ParamIndex i) -> const PF_ParamDef& { return *params[i]; });
    return BakeIfRequested(action, d, mask_count, out_data);
}

}  // namespace

const ActionButton effect::kActionButton{kBakerBake, "Knotwell Bake", BakeFromControls};

}  // namespace knotwell
