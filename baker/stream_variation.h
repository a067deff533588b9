// Whether a stream's value can change over the bake, so that one that
// cannot is read once rather than at every sample.
#pragma once

#include "frame/action_context.h"

namespace knotwell {

// A stream varies when it has keyframes or, when it is read after
// expressions, an enabled expression. *varies stays true when a host call
// fails, whose code is returned.
PF_Err StreamVaries(const ActionContext& action, AEGP_StreamRefH stream, bool after_expressions, bool* varies);

}  // namespace knotwell
