// A control of an effect as a project file, an expression and a run name
// it: by its 1-based parameter index or by its name.
#pragma once

#include <string>
#include <variant>

namespace knotwell::model {

using ControlRef = std::variant<int, std::string>;

}  // namespace knotwell::model
