#include "frame/button_action.h"

#include "frame/effect.h"
#include "frame/param_setup.h"
#include "frame/undo_group.h"

namespace knotwell {
namespace {

PF_Err RunInUndoGroup(SuiteHandler& suites, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                      AEGP_PluginID plugin_id, const ActionButton& button) {
    UndoGroup group(suites.UtilitySuite(), button.undo_name);
    PF_Err err = group.started();
    if (err) return err;
    EffectRef self(suites.EffectSuite2()->AEGP_DisposeEffect);
    AEGP_LayerH layer = nullptr;
    A_long mask_count = 0;
    err = FindOwnLayer(suites, in_data, plugin_id, self, &layer, &mask_count);
    if (!err) {
        const ActionContext action{suites,     in_data, plugin_id,
                                   self.get(), layer,   A_Time{in_data->current_time, in_data->time_scale}};
        err = button.work(action, mask_count, params, out_data);
    }
    KeepFirst(err, self.Release());
    KeepFirst(err, group.End());
    return err;
}

}  // namespace

// The button effects keep nothing in the project that an opening needs.
PF_Err effect::ProjectOpened(PF_InData*, PF_OutData*) { return PF_Err_NONE; }

PF_Err RunButtonAction(SuiteHandler& suites, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       AEGP_PluginID plugin_id, PF_ParamIndex changed, const ActionButton& button, PF_Err err) {
    PF_ParamDef& pressed = *params[button.index];
    if (changed != button.index || pressed.u.pd.value != kActionExecute) return err;
    if (!err) err = RunInUndoGroup(suites, in_data, out_data, params, plugin_id, button);
    // A one-shot button: back on its first item whatever the action met,
    // as no later command would start it again.
    pressed.u.pd.value = kActionIdle;
    pressed.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    return err;
}

}  // namespace knotwell
