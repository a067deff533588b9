#include "headless_host/cli/terminal_text.h"

#include <cstdio>
#include <utility>

namespace knotwell::cli {
namespace {

// The code point of the well-formed UTF-8 sequence at the start of `text`
// and its length, or length 0.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return {0, 0};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
    return {code, length};
}

// What a terminal acts on rather than shows.
bool Acts(char32_t code) {
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) ||             // C0, DEL, C1
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||  // direction marks
           code == 0x2028 || code == 0x2029;                                            // line and paragraph separators
}

std::string Escape(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t max_length) {
    std::string out;
    std::size_t used = 0;
    while (used < text.size() && out.size() < max_length) {
        const auto [code, length] = DecodeUtf8(text.substr(used));
        if (length == 0) {
            out += Escape("\\x%02x", static_cast<unsigned char>(text[used]));
            ++used;
            continue;
        }
        if (Acts(code)) {
            out += code < 0x80 ? Escape("\\x%02x", static_cast<unsigned>(code))
                               : Escape("\\u%04x", static_cast<unsigned>(code));
        } else {
            out.append(text.substr(used, length));
        }
        used += length;
    }
    if (used < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace knotwell::cli
