// What the functions running inside the engine share: plain errors, the
// description of a value or an error in a message, numbers, points and
// values, native methods and getters, and the prototypes our set-up keeps.
//
// Duktape reports errors by longjmp. Every function here may throw that
// way, so a caller holds no C++ object with a destructor across a call.
#pragma once

#include <string>
#include <vector>

#include "duktape.h"
#include "headless_host/expressions/expression_value.h"

// A property no expression can name or list.
#define KNOTWELL_KEY(name) DUK_HIDDEN_SYMBOL("knotwell." name)

namespace knotwell::expressions {

// "a number", "an array", ...: the kind of the value at `at`, for messages.
const char* Describe(duk_context* ctx, duk_idx_t at);

// Throws an error that the expression may catch, reported as `text` alone:
// the engine's own messages need neither an error name nor a line number
// (which would be ours, not the expression's).
[[noreturn]] void ThrowPlain(duk_context* ctx, duk_errcode_t code, const char* text);
[[noreturn]] __attribute__((format(printf, 3, 4))) void ThrowPlainf(duk_context* ctx, duk_errcode_t code,
                                                                    const char* format, ...);

// Leaves the number at `at` in *out, or throws an error naming `what` and
// what it was instead.
void TakeFinite(duk_context* ctx, duk_idx_t at, const char* what, double* out);

// [..] -> [.., list]: a new array of new [x, y] arrays, their numbers
// RoundedToFourDecimals when `rounded`.
void PushPoints(duk_context* ctx, const std::vector<ExpressionPoint>& points, bool rounded = false);

// [..] -> [.., point]: a new [x, y] array.
void PushPoint(duk_context* ctx, const ExpressionPoint& point);

// The number of points of the list at `at`, each checked to be [x, y] of
// finite numbers; errors name `what`.
duk_size_t CheckPoints(duk_context* ctx, duk_idx_t at, const char* what);

// [..] -> [.., copy]: the checked list at `at` copied, or `count` zero
// points when it is empty or missing.
void PushCopyOfPoints(duk_context* ctx, duk_idx_t at, duk_size_t count);

// [..] -> [.., value]: a number, an [x, y] array or a path value.
void PushValue(duk_context* ctx, const ExpressionValue& value);

// [.., object] -> [.., object]: a native method (`nargs` arguments, or
// DUK_VARARGS; `magic` for it to tell which it is), or a getter.
void PutMethod(duk_context* ctx, const char* name, duk_c_function method, duk_idx_t nargs, duk_int_t magic = 0);
void PutGetter(duk_context* ctx, const char* name, duk_c_function getter);

// [.., prototype] -> [..]: a prototype of the objects our functions make,
// kept under `name` in the environment where no expression can reach it
// but through such an object. The lock-down freezes the holder
// (PushKeptPrototypes) with all it holds.
void KeepPrototype(duk_context* ctx, const char* name);
// [..] -> [.., prototype]: the one kept under `name`.
void PushPrototype(duk_context* ctx, const char* name);
// [..] -> [.., holder]: the object that holds them.
void PushKeptPrototypes(duk_context* ctx);

// The error on top of `ctx` as one line of text, popped: a plain error's
// text, or the error with the line of the expression it came from when the
// engine knows it; cut to a sane length. *syntax tells whether it is a
// SyntaxError. Called from outside the engine: it catches what describing
// the error throws.
std::string TakeErrorMessage(duk_context* ctx, bool* syntax = nullptr);

}  // namespace knotwell::expressions
