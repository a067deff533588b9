// Puts an expression on a project stream: the engine evaluates the source
// on every read after expressions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "headless_host/expressions/expression_engine.h"
#include "headless_host/model/stream.h"

namespace knotwell::expressions {

// Where the stream's layer sits: streams count layer time, while `time` in
// an expression is composition time in seconds.
struct ExpressionTiming {
    A_u_long time_scale = 1;
    model::Ticks layer_start = 0;
};

// Layer time `time` as an expression's `time`.
inline double CompositionSeconds(const ExpressionTiming& timing, model::Ticks time) {
    return (static_cast<double>(time) + timing.layer_start) / timing.time_scale;
}

// Answers effect(effect)(control) for a stream's expression: that control's
// value at layer time `time`, after its own expression, or nothing and a
// message in *error. It may throw ExpressionError.
using StreamControlReader = std::function<std::optional<model::StreamValue>(
    model::Ticks time, std::string_view effect, const model::ControlRef& control, std::string* error)>;

// Answers mask(mask).maskPath for a stream's expression: the path of that
// mask of the layer at layer time `time`, after its own expression, or
// nothing and a message in *error. It may throw ExpressionError.
using StreamMaskReader =
    std::function<std::optional<model::MaskOutline>(model::Ticks time, const MaskRef& mask, std::string* error)>;

// What a stream's expression reads besides its own stream.
struct StreamReaders {
    StreamControlReader control = {};
    StreamMaskReader mask = {};
};

// The Expression of `stream` (which serves thisProperty at other times).
// It throws ExpressionError, its message led by `where` (such as the
// layer, effect and control names), when the source fails or the stream
// holds 3-D points or colours.
model::Expression MakeStreamExpression(std::shared_ptr<ExpressionEngine> engine, std::string source,
                                       ExpressionTiming timing, const model::Stream& stream, StreamReaders readers,
                                       const std::string& where);

}  // namespace knotwell::expressions
