// The names through which an expression reads the time, its property and
// its layer: time, value, thisProperty, effect(name)(control),
// mask(name or index).maskPath and thisLayer (with effect() and mask()).
//
// thisProperty is the property the expression is on: on a mask's path a
// path property (path_objects.h); on a control an object with `value` and
// valueAtTime(t), the control's value before its expression at time t
// (composition seconds).
#pragma once

#include "duktape.h"

namespace knotwell::expressions {

// In a fresh environment, before its lock-down: those names.
void SetUpReferences(duk_context* ctx);

}  // namespace knotwell::expressions
