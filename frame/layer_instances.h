// The walk over a layer's effects that finds the instances of one
// installed effect, shared by everything that looks for Knotwell instances.
#pragma once

#include <functional>

#include "frame/action_context.h"

namespace knotwell {

// What a failed read of an effect's installed key means to the walk.
enum class UnreadableKey {
    kFails,        // the walk ends with the host's code
    kOtherEffect,  // the effect is taken for some other effect
};

using VisitInstance = std::function<PF_Err(AEGP_EffectRefH instance, AEGP_EffectIndex index)>;

// Calls `visit` for each active effect of the action's layer whose installed
// key is `key`, in the layer's order, with a reference held for the call.
// Every reference is given back; the walk stops at the first failure, whose
// code is returned, and before the next effect once `done` (when given)
// says so.
PF_Err ForEachActiveInstance(const ActionContext& action, AEGP_InstalledEffectKey key, UnreadableKey unreadable,
                             const VisitInstance& visit, const std::function<bool()>& done = {});

}  // namespace knotwell
