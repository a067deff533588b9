// The evaluations in progress on one engine, as the functions running
// inside it find them: the time, the value and the readers of each, and
// what a reader last gave. The reads are the only C++ work those functions
// do, so they happen here, where nothing longjmps.
#pragma once

#include <string>
#include <vector>

#include "duktape.h"
#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

struct EvaluationContext {
    double time;
    const ExpressionValue* value;
    const ExpressionReaders* readers;
};

// A control or a mask as an expression named it: by name (not null) or by
// 1-based index; raw, since the functions inside the engine may hold no
// string.
struct NameOrIndex {
    const char* name;
    std::size_t name_size;
    int index;
};

struct Evaluations {
    std::vector<EvaluationContext> frames;  // innermost last
    ExpressionValue read;                   // what the last read gave
    std::string error;                      // or why it failed

    // Each asks a reader of the innermost evaluation and answers what it
    // gave, valid until the next read, or null with `error` saying why.
    const ExpressionValue* ReadControl(const char* effect, std::size_t effect_size,
                                       const NameOrIndex& control) noexcept;
    // The property's own value before its expression at time t, of the
    // kind the evaluation's value is: that value itself at its own time.
    const ExpressionValue* OwnValueAt(double t) noexcept;
    const ExpressionPath* MaskPathAt(const NameOrIndex& mask, double t) noexcept;
};

// The engine keeps its Evaluations where the functions inside it find them.
void KeepEvaluations(duk_context* heap, Evaluations* evaluations);
// The evaluations of the engine running `ctx`; throws into the expression
// when none is in progress.
Evaluations& EvaluationsOf(duk_context* ctx);

// The time argument at `at`: the time evaluated when it is left out, or a
// finite number.
double TimeArgument(duk_context* ctx, duk_idx_t at, const Evaluations& evaluations);

}  // namespace knotwell::expressions
