// The evaluations in progress on one engine, as the functions running
// inside it find them: the time, the value and the readers of each, and
// what a reader last gave. The reads are the only C++ work those functions
// do, so they happen here, where nothing longjmps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "duktape.h"
#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

struct EvaluationFrame {
    double time;
    const ExpressionValue* value;
    const ExpressionReaders* readers;
};

// A control as an expression named it, by name (not null) or by 1-based
// index: raw, since the functions inside the engine may hold no string.
struct ControlQuery {
    const char* effect;
    std::size_t effect_size;
    const char* name;
    std::size_t name_size;
    int index;
};

struct Evaluations {
    std::vector<EvaluationFrame> frames;  // innermost last
    ExpressionValue read;                 // what the last read gave
    std::string error;                    // or why it failed

    // Each asks a reader of the innermost evaluation: true with the answer
    // in `read`, or false with `error` saying why.
    bool ReadControl(const ControlQuery& query) noexcept;
    // The property's own value at time t, of the kind the evaluation's is.
    bool ReadOwn(double t) noexcept;
};

// The engine keeps its Evaluations where the functions inside it find them.
void KeepEvaluations(duk_context* heap, Evaluations* evaluations);
// The evaluations of the engine running `ctx`; throws into the expression
// when none is in progress.
Evaluations& EvaluationsOf(duk_context* ctx);

}  // namespace knotwell::expressions
