// The maker's and the baker's one-shot buttons in hosts that render on a
// thread of their own (from CC 2015 on): there the project may change only
// on the UI thread, so the action runs in PF_Cmd_USER_CHANGED_PARAM of its
// supervised button, within one undo group, and the button goes back to
// its first item through the parameter array. Older hosts, and always the
// 32-bit build, run it from the pre-render. Compiled into those two
// plug-ins only.
#pragma once

#include "frame/action_context.h"
#include "frame/host_release.h"
#include "frame/interface_generation.h"
#include "frame/param_setup.h"

namespace knotwell {

// Whether the running host wants the action on the UI thread.
inline bool ActsOnUiThread(const PF_InData* in_data) {
    return !kLegacyInterface && RendersOnItsOwnThread(in_data->version);
}

// The button's flags: supervised where it starts the action itself.
inline PF_ParamFlags ButtonFlags(const PF_InData* in_data) {
    return ActsOnUiThread(in_data) ? (kStaticParamFlags | PF_ParamFlag_SUPERVISE) : kStaticParamFlags;
}

// The action on the own layer, which has `mask_count` masks; `params` are
// the controls as the command handed them. Returns the first error.
using ButtonWork = PF_Err (*)(const ActionContext& action, A_long mask_count, PF_ParamDef* params[],
                              PF_OutData* out_data);

struct ActionButton {
    PF_ParamIndex index;
    const A_char* undo_name;  // what Edit > Undo shows
    ButtonWork work;
};

// With parameter `changed` being the button, set to "Execute": opens the
// undo group, finds the own effect and its layer, runs the work, gives the
// effect back and closes the group, then puts the button back. Takes the
// handler's running code: after an error nothing runs, but the button goes
// back all the same. Returns the first error.
PF_Err RunButtonAction(SuiteHandler& suites, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       AEGP_PluginID plugin_id, PF_ParamIndex changed, const ActionButton& button, PF_Err err);

namespace effect {
// The effect's own button, defined by the maker and the baker.
extern const ActionButton kActionButton;
}  // namespace effect

}  // namespace knotwell
