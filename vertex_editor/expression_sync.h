// Keeps the expressions on a layer's mask paths in step with the Knotwell
// instances that drive them, in hosts with path expressions (CC 2018 on),
// on the UI thread. Every mask that active, switched-on instances address
// gets one expression for all of them (vertex_editor/path_expression); a
// mask none addresses loses the expression Knotwell wrote. A mask carrying
// an expression of the user's is never touched. Compiled into all three
// plug-ins: Knotwell syncs when its controls change or the project opens,
// the maker after a make, the baker after a bake.
#pragma once

#include <vector>

#include "frame/action_context.h"
#include "frame/host_release.h"
#include "frame/interface_generation.h"

namespace knotwell {

// Whether the running host takes a path expression from the plug-ins.
inline bool DrivesThroughExpressions(const PF_InData* in_data) {
    return !kLegacyInterface && HasPathExpressions(in_data->version);
}

// Brings every mask of the action's layer in step with the layer's
// Knotwell instances (effects with key `knotwell`), going by their raw
// "Index", "No", "Coordinate", "Symmetric" and "ON" at the action's time.
// *left_alone receives the masks some instance addresses that carry the
// user's own expression. Host calls stop at the first failure, whose code
// is returned.
PF_Err SyncPathExpressions(const ActionContext& action, AEGP_InstalledEffectKey knotwell,
                           std::vector<A_long>* left_alone);

// The sync as a Knotwell instance starts it, from its own effect and layer.
// *own_left_alone tells whether the mask "Index" `own_index` addresses (-1:
// none) carries the user's own expression.
PF_Err SyncOwnLayer(SuiteHandler& suites, const PF_InData* in_data, AEGP_PluginID plugin_id, A_long own_index,
                    bool* own_left_alone);

}  // namespace knotwell
