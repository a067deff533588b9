// Paths in an expression, as the expression reference has them.
//
// A path value (`value` on a mask's path; what createPath() and
// valueAtTime() give) is the path itself, which an expression returns or
// passes on. The reference documents no method on it, so each of the path
// methods there fails naming the documented form: "value.points() is not
// in the expression reference; use thisProperty.points()".
//
// A path property (thisProperty on a mask's path; mask(name or
// index).maskPath) reads its path at a time t in composition seconds, by
// default the time evaluated: points(t), inTangents(t) and outTangents(t)
// (new arrays, RoundedToFourDecimals), isClosed(), pointOnPath(p, t),
// tangentOnPath(p, t) and normalOnPath(p, t) (SampleByArcLength; p by
// default 0.5), value, valueAtTime(t), and createPath(). The expression's
// own path at the time evaluated is its value; at other times, and another
// mask's path at any, the evaluation's readers serve it.
#pragma once

#include "duktape.h"
#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

// In a fresh environment, before its lock-down: the prototypes of path
// values and properties, and the global createPath().
void SetUpPaths(duk_context* ctx);

// [..] -> [.., value]: a new path value.
void PushPathValue(duk_context* ctx, const ExpressionPath& path);

// [..] -> [.., property]: the path property of the expression's own path,
// or, when `mask` is a valid index, of the layer's mask named (a string)
// or numbered (a whole number from 1) there.
void PushPathProperty(duk_context* ctx, duk_idx_t mask);

// The path an expression gives as its result: the path value at `at`, or
// the path of the path property there at the time evaluated; otherwise
// throws naming what it is instead.
void TakePath(duk_context* ctx, duk_idx_t at, ExpressionPath* path);

}  // namespace knotwell::expressions
