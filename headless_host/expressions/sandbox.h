// The global environments expressions run in. Each is a Duktape thread
// with a global environment of its own, set up with the names expressions
// use and locked down once; after every evaluation what the expression
// left there is deleted, and an environment it changed for good is made
// afresh. So no expression sees what another, or an earlier evaluation of
// itself, left behind; making an environment takes a millisecond, which
// the reuse keeps off the common path.
#pragma once

#include <string>

#include "duktape.h"
#include "headless_host/expressions/expression_language.h"

namespace knotwell::expressions {

// Environment number `index` of the heap, made, set up, and locked down at
// the language's level; or null with *error saying why. The heap keeps it
// until DropEnvironment.
duk_context* MakeEnvironment(duk_context* heap, duk_uarridx_t index, ExpressionLanguage language, std::string* error);

// After an evaluation in `environment`: deletes the globals it made and
// tells whether the environment is as it was. When not, drop it.
bool ForgetEvaluation(duk_context* environment);

void DropEnvironment(duk_context* heap, duk_uarridx_t index);

}  // namespace knotwell::expressions
