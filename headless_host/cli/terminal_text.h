// Text from a project file, a plug-in, an expression or the command line as
// knotwell-host prints it: whatever a terminal would act on instead of
// showing (escape sequences that retitle or clear it, carriage returns,
// line breaks, C1 controls, marks that reverse the text's direction) is
// shown as an escape such as \x1b or \u202e, as is a byte that is not
// UTF-8; and a text too long for a line is cut, saying how long it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace knotwell::cli {

// A whole message line.
inline constexpr std::size_t kMaxLineText = 2000;
// A name within a line (of a layer, a mask, an effect).
inline constexpr std::size_t kMaxNameText = 200;

std::string Printable(std::string_view text, std::size_t max_length = kMaxLineText);

}  // namespace knotwell::cli
