// Evaluates control expressions with one JavaScript heap, kept for the
// engine's life. Every evaluation is on its own: it sees none of the
// globals another left, and has its own time and memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "headless_host/expressions/expression_language.h"
#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

struct ExpressionLimits {
    // Wall-clock time one evaluation may take, counting the expressions it
    // reads through effect() and the engine's built-ins (regular
    // expressions, sort, join, searching strings) as well as the script.
    double max_seconds = 1.0;
    // Expressions reading controls that have expressions themselves.
    int max_depth = 16;
    // Memory one evaluation may add to the heap, with those it reads.
    std::size_t max_heap_bytes = std::size_t{64} << 20;
};

class ExpressionEngine {
public:
    explicit ExpressionEngine(ExpressionLanguage language = ExpressionLanguage::kJavaScript,
                              ExpressionLimits limits = {});
    ExpressionLanguage language() const;
    ~ExpressionEngine();
    ExpressionEngine(const ExpressionEngine&) = delete;
    ExpressionEngine& operator=(const ExpressionEngine&) = delete;

    // Runs `source` with `time` (seconds), `value` (the property's value
    // before expressions), Math, add/sub/mul/div of points and
    // effect(name)(control), served by `readers.control`. The result has the
    // kind of `value`. Throws ExpressionError for anything else; a reader
    // may call Evaluate again, up to the depth limit.
    //
    // On a path, `value` and `thisProperty` are path objects (points(t),
    // inTangents(t), outTangents(t), isClosed()), `readers.own` serving them
    // at another time t, and createPath(points, inTangents, outTangents,
    // isClosed) makes one; the result is such a path object of at least
    // one point.
    ExpressionValue Evaluate(std::string_view source, double time, const ExpressionValue& value,
                             const ExpressionReaders& readers = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace knotwell::expressions
