// The parameter handler of the maker and the baker, whose controls both
// begin with "Index" (1) and "All" (2): "Index" is greyed out while "All"
// is on, and the parameter-state snapshot is kept. In hosts that render on
// a thread of their own it also runs the effect's button. Compiled into
// those two plug-ins only.
#include "frame/button_action.h"
#include "frame/effect.h"
#include "frame/frame_records.h"
#include "frame/suite_handler.h"

namespace knotwell {
namespace {

constexpr PF_ParamIndex kIndex = 1;
constexpr PF_ParamIndex kAll = 2;

}  // namespace

PF_Err effect::ParamsChanged(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef*,
                             void* extra) {
    SuiteHandler suites(in_data->pica_basicP);
    PF_Err err = PF_Err_NONE;
    if (const GlobalRecord* global = FindGlobalRecord(in_data)) {
        // The host's own definition is never modified.
        PF_ParamDef index = *params[kIndex];
        err = UpdateParamSnapshot(suites, in_data, out_data);
        if (!err) {
            index.ui_flags = params[kAll]->u.bd.value ? (index.ui_flags | PF_PUI_DISABLED)
                                                      : (index.ui_flags & ~PF_PUI_DISABLED);
            index.param_type = PF_Param_SLIDER;
            in_data->utils->ansi.strcpy(index.name, "Index");
            err = suites.ParamUtilsSuite()->PF_UpdateParamUI(in_data->effect_ref, kIndex, &index);
        }
        if (err) {
            in_data->utils->ansi.strcpy(out_data->return_msg, "ERROR");
            out_data->out_flags = PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        }
        // Of the two commands only PF_Cmd_USER_CHANGED_PARAM names the
        // parameter changed; the action's own errors and notices reach the
        // user as the pre-render's do.
        if (extra && ActsOnUiThread(in_data)) {
            const auto* changed = static_cast<const PF_UserChangedParamExtra*>(extra);
            err = RunButtonAction(suites, in_data, out_data, params, global->plugin_id, changed->param_index,
                                  effect::kActionButton, err);
        }
    }
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    return err;
}

}  // namespace knotwell
