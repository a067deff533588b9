// Keeps the expressions on a layer's mask paths in step with the Knotwell
// instances that drive them, in hosts with path expressions (CC 2018 on),
// on the UI thread. Every mask that active, switched-on instances address
// gets one expression for all of them (vertex_editor/path_expression); a
// mask none addresses loses the expression Knotwell wrote. A mask carrying
// an expression of the user's is never touched. Compiled into all three
// plug-ins: Knotwell syncs when its controls change or the project opens,
// the maker after a make, the baker after a bake.
#pragma once

#include <string>
#include <vector>

#include "frame/action_context.h"
#include "frame/host_release.h"
#include "frame/interface_generation.h"
#include "vertex_editor/vertex_drivers.h"

namespace knotwell {

// Whether the running host takes a path expression from the plug-ins.
inline bool DrivesThroughExpressions(const PF_InData* in_data) {
    return !kLegacyInterface && HasPathExpressions(in_data->version);
}

struct SyncReport {
    std::vector<A_long> left_alone;  // masks some instance addresses that carry the user's own expression
    // Instances that name a vertex an earlier one drives: the expression
    // passes them over.
    std::vector<LeftVertex> passed_over;
};

// Brings every mask of the action's layer in step with the layer's
// Knotwell instances (effects with key `knotwell`), going by their raw
// "Index", "No", "Coordinate", "Symmetric" and "ON" at the action's time.
// Of two instances that name one vertex, the first in the layer's order
// drives it. Host calls stop at the first failure, whose code is returned.
PF_Err SyncPathExpressions(const ActionContext& action, AEGP_InstalledEffectKey knotwell, SyncReport* report);

// What the sync means to the instance that started it.
struct OwnSyncOutcome {
    bool left_alone = false;  // the mask it addresses carries the user's own expression
    LeftVertex passed;        // with a winner when it leaves its vertex to an earlier instance
};

// `own_index` of an instance that has no parameters at hand (when the
// project opens): its "Index" as its own streams hold it, when "ON" is set.
inline constexpr A_long kOwnIndexFromStreams = -2;

// The sync as a Knotwell instance starts it, from its own effect and layer;
// `own_index` is the "Index" it drives (-1: it drives none).
PF_Err SyncOwnLayer(SuiteHandler& suites, const PF_InData* in_data, AEGP_PluginID plugin_id, A_long own_index,
                    OwnSyncOutcome* outcome);

// What the instance tells the user of it: that its mask carries the user's
// own expression (an error dialog), or which earlier instance drives its
// vertex.
void ShowOwnSyncOutcome(const PF_InData* in_data, PF_OutData* out_data, const OwnSyncOutcome& outcome);

}  // namespace knotwell
