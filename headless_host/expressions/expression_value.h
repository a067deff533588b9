// What an expression works with: the values of controls, the way it names
// another control, and the error it ends in when it cannot give a value.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "headless_host/model/control_ref.h"

namespace knotwell::expressions {

using ExpressionPoint = std::array<double, 2>;

// A mask's path: its vertices in layer space, each tangent relative to its
// vertex; as many tangents of each side as points.
struct ExpressionPath {
    std::vector<ExpressionPoint> points;
    std::vector<ExpressionPoint> in_tangents;
    std::vector<ExpressionPoint> out_tangents;
    bool closed = true;
    bool operator==(const ExpressionPath&) const = default;
};

// A 1-D control's number, a point control's [x, y], or a mask's path.
using ExpressionValue = std::variant<double, ExpressionPoint, ExpressionPath>;

// Answers effect(effect)(control) with that control's value at the time
// being evaluated, or with nothing and a message in *error.
using ControlReader = std::function<std::optional<ExpressionValue>(
    std::string_view effect, const model::ControlRef& control, std::string* error)>;

// Answers thisProperty.valueAtTime(t), points(t) and the like at another
// time `t` (composition seconds): the value of the property the expression
// is on, before the expression, or nothing and a message in *error.
using OwnValueReader = std::function<std::optional<ExpressionValue>(double t, std::string* error)>;

// A mask of the expression's layer, by its name or by its 1-based index.
using MaskRef = std::variant<int, std::string>;

// Answers mask(mask).maskPath's reads: that mask's path after its own
// expression at time `t` (composition seconds), or nothing and a message in
// *error.
using MaskReader = std::function<std::optional<ExpressionPath>(const MaskRef& mask, double t, std::string* error)>;

// What an evaluation reads besides its own value at its own time; a reader
// left empty fails every read with a message.
struct ExpressionReaders {
    ControlReader control = {};
    OwnValueReader own = {};
    MaskReader mask = {};
};

// An expression that gives no usable value. The message says why; whoever
// knows the layer, effect and control puts them in front.
class ExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace knotwell::expressions
