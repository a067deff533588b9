// Knotwell when a project opens: a project saved by a host without path
// expressions, or with Knotwell instances changed there, gets the
// expressions its switched-on instances need to drive their masks.
#include "frame/effect.h"
#include "frame/frame_records.h"
#include "frame/suite_handler.h"
#include "vertex_editor/expression_sync.h"

namespace knotwell {

// The instance says, as on a change of its controls, when its mask keeps
// the user's own expression or an earlier instance drives its vertex.
PF_Err effect::ProjectOpened(PF_InData* in_data, PF_OutData* out_data) {
    if (!DrivesThroughExpressions(in_data)) return PF_Err_NONE;
    const GlobalRecord* global = FindGlobalRecord(in_data);
    if (!global) return PF_Err_NONE;
    SuiteHandler suites(in_data->pica_basicP);
    OwnSyncOutcome outcome;
    const PF_Err err = SyncOwnLayer(suites, in_data, global->plugin_id, kOwnIndexFromStreams, &outcome);
    if (!err) ShowOwnSyncOutcome(in_data, out_data, outcome);
    return err;
}

}  // namespace knotwell
