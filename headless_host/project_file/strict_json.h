// JSON text parsed with the keys kept in the order written, refusing what
// nlohmann would let through silently (a key given twice in one object, a
// zero byte ending the text early) and what a reader should not build: a
// field that the file's Shape does not know, refused at its name before
// its value is read, and values nested deeper than any file needs. Memory
// grows with the text, not with the square of its depth.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "headless_host/project_file/description.h"
#include "headless_host/project_file/project_shape.h"
#include "headless_host/project_file/result.h"

namespace knotwell::project_file {

using Json = nlohmann::ordered_json;

// Values may nest this deep (a project file needs ten levels).
inline constexpr std::size_t kMaxJsonDepth = 100;

// Told of the number of values read since it was last told, every 65,536.
using JsonProgress = std::function<void(std::size_t values)>;

// Malformed text is reported by line and column, a repeated or unknown key
// and nesting too deep by the path.
Result<Json, FileError> ParseStrictJson(std::string_view text, const Shape& shape, const JsonProgress& progress = {});

}  // namespace knotwell::project_file
