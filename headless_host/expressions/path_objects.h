// Paths in an expression: the objects `value` and `thisProperty` give on a
// mask's path, their methods, and createPath().
#pragma once

#include "duktape.h"
#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

// In a fresh environment, before its lock-down: the path objects'
// prototype and the global createPath().
void SetUpPaths(duk_context* ctx);

// [..] -> [.., path]: a path object; `own` when it is the path the
// expression is on, which points(t) reads at other times.
void PushPath(duk_context* ctx, const ExpressionPath& path, bool own);

// The path object at `at` into *path, or throws naming what it is instead.
void TakePath(duk_context* ctx, duk_idx_t at, ExpressionPath* path);

}  // namespace knotwell::expressions
