// Evaluates expressions on controls and mask paths with one JavaScript
// heap, kept for the engine's life. Every evaluation is on its own: it
// sees none of the globals another left, and has its own time and memory.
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

    // Runs `source` at the engine's language level (language_level.h)
    // with `time` (seconds), `value` (the property's value before
    // expressions), thisProperty, effect(name)(control), mask(name or
    // index), thisLayer (references.h), createPath() (path_objects.h),
    // Math, and add/sub/mul/div of points. `readers` serve what it reads
    // besides `value`; a reader may call Evaluate again, up to the depth
    // limit. The result has the kind of `value`: a number, [x, y], or on a
    // path a path value (or a path property, giving its path). Throws
    // ExpressionError for anything else.
    ExpressionValue Evaluate(std::string_view source, double time, const ExpressionValue& value,
                             const ExpressionReaders& readers = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace knotwell::expressions
