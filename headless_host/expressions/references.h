// The names through which an expression reads the time, its property and
// its layer: time, value, thisProperty and effect(name)(control).
#pragma once

#include "duktape.h"

namespace knotwell::expressions {

// In a fresh environment, before its lock-down: those names.
void SetUpReferences(duk_context* ctx);

}  // namespace knotwell::expressions
