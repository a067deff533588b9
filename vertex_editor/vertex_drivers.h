// Which vertex each Knotwell instance of a layer drives, read the one way
// the baker, the maker and the link all go by: an active instance with
// "ON" set drives vertex "No" of the mask whose index its "Index" equals,
// the three read before expressions at the action's time. When two drive
// one vertex, the first in the layer's effect order (the order of the
// Effect Controls panel) drives it and the others leave it alone.
#pragma once

#include <functional>
#include <string>

#include "frame/action_context.h"
#include "frame/layer_instances.h"

namespace knotwell {

using VisitDriver = std::function<PF_Err(AEGP_EffectRefH instance, AEGP_EffectIndex index, A_long vertex)>;

// Calls `visit` for each instance that drives a vertex of mask
// `mask_index`, in the layer's order, with the vertex it names (which may
// lie outside the mask). The walk stops at the first failure, whose code
// is returned, and before the next effect once `done` (when given) says so.
PF_Err ForEachVertexDriver(const ActionContext& action, AEGP_InstalledEffectKey knotwell, UnreadableKey unreadable,
                           A_long mask_index, const VisitDriver& visit, const std::function<bool()>& done = {});

// The instance's name as the Effect Controls panel shows it: the name of
// its group of streams, the parent of any of its controls' streams.
PF_Err InstanceName(const ActionContext& action, AEGP_EffectRefH instance, std::u16string* name);

// An instance that names a vertex an earlier instance drives, and so
// leaves it alone.
struct LeftVertex {
    A_long mask = 0;
    A_long vertex = 0;
    std::u16string name;    // the instance's own
    std::u16string winner;  // the earlier one's; empty: the instance drives its vertex
};

// Whether the action's own instance, which drives vertex `vertex` of mask
// `mask_index`, leaves it to an earlier one (left->winner set).
PF_Err FindEarlierDriver(const ActionContext& action, A_long mask_index, A_long vertex, LeftVertex* left);

// The notice such an instance shows, in UTF-8 and cut to fit `return_msg`.
void WriteLeftToNotice(const PF_InData* in_data, PF_OutData* out_data, const LeftVertex& left);

}  // namespace knotwell
