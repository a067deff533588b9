#include "headless_host/evaluation/expression_rename.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "frame/utf8.h"

namespace knotwell::host {
namespace {

bool IsIdentifierByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_' || c == '$' || byte >= 0x80;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

// The number the hex digits spell, none when they are not all hex digits.
std::optional<char32_t> Hex(std::string_view digits) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<char32_t>(value);
}

// Code units of a literal into UTF-8, surrogate pairs joined; false at a
// lone surrogate, which no name in UTF-8 can equal.
class Utf16Decoder {
public:
    bool Unit(char32_t c) {
        if (high_ != 0) {
            if (c < 0xDC00 || c > 0xDFFF) return false;
            AppendUtf8(text_, 0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00));
            high_ = 0;
            return true;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            high_ = c;
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        AppendUtf8(text_, c);
        return true;
    }
    bool Byte(char c) {
        if (high_ != 0) return false;
        text_ += c;
        return true;
    }
    bool Complete() const { return high_ == 0; }
    std::string& text() { return text_; }

private:
    std::string text_;
    char32_t high_ = 0;
};

struct Escape {
    std::size_t length = 0;        // after the backslash
    std::optional<char32_t> unit;  // none: a line continuation, which stands for nothing
};

// The escape after a backslash at `at`; none when it is malformed.
std::optional<Escape> ReadEscape(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.empty()) return std::nullopt;
    switch (rest[0]) {
        case 'b':
            return Escape{1, U'\b'};
        case 'f':
            return Escape{1, U'\f'};
        case 'n':
            return Escape{1, U'\n'};
        case 'r':
            return Escape{1, U'\r'};
        case 't':
            return Escape{1, U'\t'};
        case 'v':
            return Escape{1, U'\v'};
        case '\n':
            return Escape{1, std::nullopt};
        case '\r':
            return Escape{rest.substr(1, 1) == "\n" ? 2u : 1u, std::nullopt};
        case 'x': {
            const std::optional<char32_t> value = Hex(rest.substr(1, 2));
            if (!value || rest.size() < 3) return std::nullopt;
            return Escape{3, *value};
        }
        case 'u': {
            if (rest.substr(1, 1) == "{") {
                const std::size_t close = rest.find('}');
                if (close == std::string_view::npos) return std::nullopt;
                const std::optional<char32_t> value = Hex(rest.substr(2, close - 2));
                if (!value || *value > 0x10FFFF) return std::nullopt;
                return Escape{close + 1, *value};
            }
            const std::optional<char32_t> value = Hex(rest.substr(1, 4));
            if (!value || rest.size() < 5) return std::nullopt;
            return Escape{5, *value};
        }
        default:
            break;
    }
    if (rest[0] >= '0' && rest[0] <= '7') {
        // Octal, as engines read it outside strict code: \0 to \377.
        const std::size_t most = rest[0] <= '3' ? 3 : 2;
        std::size_t length = 1;
        char32_t value = static_cast<char32_t>(rest[0] - '0');
        while (length < most && length < rest.size() && rest[length] >= '0' && rest[length] <= '7') {
            value = value * 8 + static_cast<char32_t>(rest[length++] - '0');
        }
        return Escape{length, value};
    }
    if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) return Escape{3, std::nullopt};
    // Any other character stands for itself; one of more than a byte is
    // read on as it is.
    if (static_cast<unsigned char>(rest[0]) >= 0x80) return Escape{0, std::nullopt};
    return Escape{1, static_cast<char32_t>(rest[0])};
}

struct Literal {
    std::string value;
    std::size_t end = 0;  // just past the closing quote
};

// The string literal whose opening quote is at `at`, decoded; none when it
// does not end on its line or holds a malformed escape or a lone surrogate.
std::optional<Literal> ReadLiteral(std::string_view text, std::size_t at) {
    const char quote = text[at];
    Utf16Decoder value;
    for (std::size_t i = at + 1; i < text.size();) {
        const char c = text[i];
        if (c == quote) {
            if (!value.Complete()) return std::nullopt;
            return Literal{std::move(value.text()), i + 1};
        }
        if (c == '\n' || c == '\r') return std::nullopt;
        if (c != '\\') {
            if (!value.Byte(c)) return std::nullopt;
            ++i;
            continue;
        }
        const std::optional<Escape> escape = ReadEscape(text, i);
        if (!escape) return std::nullopt;
        i += 1 + escape->length;
        if (escape->unit && !value.Unit(*escape->unit)) return std::nullopt;
    }
    return std::nullopt;
}

// Past the end of the string or template literal at `at`, or the end of
// the text.
std::size_t PastQuoted(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == text[at]) {
            return i + 1;
        }
    }
    return text.size();
}

// Past a comment at `at`, or `at` when none starts there.
std::size_t PastComment(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) == "//") {
        const std::size_t end = text.find_first_of("\r\n", at);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (text.substr(at, 2) == "/*") {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return at;
}

// The call effect("...") whose name ends at `at`: its literal's place and
// value, and where the call ends.
struct Call {
    std::size_t literal_begin = 0;
    Literal literal;
    std::size_t end = 0;
};

std::optional<Call> DoubleQuotedCall(std::string_view text, std::size_t at) {
    std::size_t i = SkipSpace(text, at);
    if (i >= text.size() || text[i] != '(') return std::nullopt;
    i = SkipSpace(text, i + 1);
    if (i >= text.size() || text[i] != '"') return std::nullopt;
    std::optional<Literal> literal = ReadLiteral(text, i);
    if (!literal) return std::nullopt;
    const std::size_t close = SkipSpace(text, literal->end);
    if (close >= text.size() || text[close] != ')') return std::nullopt;
    return Call{i, std::move(*literal), close + 1};
}

// Whether the name at `at` is called as a method: x.effect(...).
bool AfterDot(std::string_view text, std::size_t at) {
    while (at > 0 && IsSpace(text[at - 1])) --at;
    return at > 0 && text[at - 1] == '.';
}

}  // namespace

std::optional<std::string> RenameEffectInExpression(std::string_view source, std::string_view old_name,
                                                    std::string_view new_name) {
    std::string renamed;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < source.size();) {
        if (const std::size_t past = PastComment(source, i); past != i) {
            i = past;
            continue;
        }
        const char c = source[i];
        if (c == '"' || c == '\'' || c == '`') {
            i = PastQuoted(source, i);
            continue;
        }
        if (!IsIdentifierByte(c)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < source.size() && IsIdentifierByte(source[end])) ++end;
        if (source.substr(i, end - i) == "effect" && !AfterDot(source, i)) {
            if (const std::optional<Call> call = DoubleQuotedCall(source, end)) {
                if (call->literal.value == old_name) {
                    renamed.append(source.substr(copied, call->literal_begin - copied));
                    renamed += DoubleQuotedLiteral(new_name);
                    copied = call->literal.end;
                }
                end = call->end;
            }
        }
        i = end;
    }
    if (copied == 0) return std::nullopt;
    renamed.append(source.substr(copied));
    return renamed;
}

std::string DoubleQuotedLiteral(std::string_view text) {
    std::string literal = "\"";
    const auto code = [&literal](unsigned unit) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
        literal += escaped;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::string_view rest = text.substr(i);
        if (byte == '"' || byte == '\\') {
            literal += '\\';
            literal += text[i];
        } else if (byte == '\n') {
            literal += "\\n";
        } else if (byte == '\r') {
            literal += "\\r";
        } else if (byte == '\t') {
            literal += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            code(byte);
        } else if (byte == 0xC2 && rest.size() > 1 && static_cast<unsigned char>(rest[1]) <= 0x9F) {
            code(static_cast<unsigned char>(rest[1]));  // U+0080 to U+009F, the other control characters
            ++i;
        } else if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) {
            code(rest.starts_with("\u2028") ? 0x2028 : 0x2029);
            i += 2;
        } else {
            literal += text[i];
        }
    }
    return literal + "\"";
}

}  // namespace knotwell::host
