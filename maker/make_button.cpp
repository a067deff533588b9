// "Make" in hosts that render on a thread of their own: pressed, it runs
// the make as the older hosts' pre-render does, in one undo group.
#include "frame/button_action.h"
#include "maker/make.h"
#include "maker/params.h"
#include "maker/pre_render_data.h"

namespace knotwell {
namespace {

PF_Err MakeFromControls(const ActionContext& action, A_long mask_count, PF_ParamDef* params[], PF_OutData* out_data) {
    MakerPreRenderData d = ReadMakerControls(action.in_data,
                                             [&](PF_ParamIndex i) -> const PF_ParamDef& { return *params[i]; });
    return ActOnControls(action, mask_count, &d, out_data);
}

}  // namespace

const ActionButton effect::kActionButton{kMakerMake, "Knotwell Make", MakeFromControls};

}  // namespace knotwell
