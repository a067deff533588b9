// Texts the AEGP suites pass as UTF-16 (A_UTF16Char, NUL-ended), and our
// own, UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace knotwell::host {

// The UTF-8 form of `text`; none when it holds a lone surrogate.
std::optional<std::string> Utf8FromUtf16(std::u16string_view text);

// The UTF-16 form of `text`; none when it is not valid UTF-8.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

}  // namespace knotwell::host
