#include "headless_host/project_file/pretty_json.h"

namespace knotwell::project_file {
namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kIndent = 2;

// Text a plug-in hands out may not be UTF-8: replaced, not refused.
std::string Scalar(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Key(const std::string& key) { return Scalar(Json(key)) + ": "; }

// Appends `json` on one line while `text` stays within `limit`
// characters; false as soon as it would not, so that a large value is not
// written out once per level above it.
bool AppendOneLine(const Json& json, std::size_t limit, std::string& text) {
    if (!json.is_structured()) {
        text += Scalar(json);
        return text.size() <= limit;
    }
    text += json.is_object() ? "{" : "[";
    bool first = true;
    for (const auto& [key, value] : json.items()) {
        text += first ? "" : ", ";
        if (json.is_object()) text += Key(key);
        if (text.size() > limit || !AppendOneLine(value, limit, text)) return false;
        first = false;
    }
    text += json.is_object() ? "}" : "]";
    return text.size() <= limit;
}

void Write(const Json& json, std::size_t indent, std::string& out) {
    std::string line;
    if (!json.is_structured() || (indent <= kLineWidth && AppendOneLine(json, kLineWidth - indent, line))) {
        out += json.is_structured() ? line : Scalar(json);
        return;
    }
    const std::string inner(indent + kIndent, ' ');
    out += json.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (const auto& [key, value] : json.items()) {
        out += first ? "" : ",\n";
        out += inner;
        if (json.is_object()) out += Key(key);
        Write(value, indent + kIndent, out);
        first = false;
    }
    out += "\n" + std::string(indent, ' ') + (json.is_object() ? "}" : "]");
}

}  // namespace

std::string PrettyJson(const Json& json) {
    std::string out;
    Write(json, 0, out);
    return out + "\n";
}

}  // namespace knotwell::project_file
