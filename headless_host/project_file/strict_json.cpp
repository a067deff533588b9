#include "headless_host/project_file/strict_json.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless_host/project_file/json_path.h"

namespace knotwell::project_file {
namespace {

// nlohmann's message without its "[json.exception...] parse error at line
// 2, column 7: " lead, which the caller replaces with its own place.
std::string BareMessage(std::string what) {
    if (const auto end = what.find("] "); what.starts_with("[json.") && end != std::string::npos) {
        what.erase(0, end + 2);
    }
    if (const auto colon = what.find(": "); what.starts_with("parse error") && colon != std::string::npos) {
        what.erase(0, colon + 2);
    }
    return what;
}

std::string LineAndColumn(std::string_view text, std::size_t position) {
    const std::string_view before = text.substr(0, std::min(position, text.size()));
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto line_start = before.rfind('\n');
    const auto column = line_start == std::string_view::npos ? before.size() : before.size() - line_start - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the document as nlohmann's own parser does, keeping track of the
// open containers and their shapes, so that a repeated or unknown key is
// named by its path. Each open container keeps only its own step of the
// path; a whole path is made for a message alone.
class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    StrictBuilder(std::string_view text, const Shape& shape, const JsonProgress& progress)
        : text_(text), shape_(shape), progress_(progress) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t&) override { return Add(value); }
    bool string(string_t& value) override { return Add(value); }
    bool binary(binary_t& value) override { return Add(Json::binary(value)); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& key) override {
        OpenContainer& open = open_.back();
        if (open.shape && open.shape->HasFixedFields() && !open.shape->FieldShape(key)) {
            return Refuse(FieldPath(PathOfOpen(), key), "unknown field; known here: " + open.shape->FieldNames());
        }
        if (!open.keys.insert(key).second) return Refuse(FieldPath(PathOfOpen(), key), "this field is given twice");
        open.key = key;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = FileError{"", LineAndColumn(text_, position) + ": " + BareMessage(ex.what())};
        return false;
    }

    Result<Json, FileError> Take() && {
        if (error_) return *std::move(error_);
        return std::move(root_);
    }

private:
    struct OpenContainer {
        Json* container;
        const Shape* shape;  // null: nothing is known of what it holds
        std::string step;    // how its own container names it: its key, or empty in a list
        std::string key;     // of the value that comes next, in an object
        std::set<std::string, std::less<>> keys;
    };

    bool Refuse(std::string path, std::string message) {
        error_ = FileError{std::move(path), std::move(message)};
        return false;
    }

    // Where the next value goes and its shape.
    std::pair<Json*, const Shape*> Place(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return {&root_, &shape_};
        }
        OpenContainer& open = open_.back();
        if (open.container->is_array()) {
            open.container->push_back(std::move(value));
            return {&open.container->back(), open.shape ? open.shape->item : nullptr};
        }
        Json& slot = (*open.container)[open.key];
        slot = std::move(value);
        return {&slot, open.shape ? open.shape->FieldShape(open.key) : nullptr};
    }

    bool Add(Json value) {
        Place(std::move(value));
        Count();
        return true;
    }

    void Count() {
        constexpr std::size_t kValuesPerTelling = 65536;
        if (++values_ == kValuesPerTelling) {
            if (progress_) progress_(values_);
            values_ = 0;
        }
    }

    bool Open(Json empty) {
        if (open_.size() >= kMaxJsonDepth) {
            return Refuse(PathOfOpen(), "values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        std::string step = open_.empty() || open_.back().container->is_array() ? "" : open_.back().key;
        auto [container, shape] = Place(std::move(empty));
        open_.push_back({container, shape, std::move(step), {}, {}});
        Count();
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // The path of the innermost open container.
    std::string PathOfOpen() const {
        std::string path;
        for (std::size_t i = 1; i < open_.size(); ++i) {
            const OpenContainer& parent = open_[i - 1];
            path = parent.container->is_array() ? ItemPath(path, parent.container->size() - 1)
                                                : FieldPath(path, open_[i].step);
        }
        return path;
    }

    std::string_view text_;
    const Shape& shape_;
    const JsonProgress& progress_;
    std::size_t values_ = 0;
    Json root_;
    std::vector<OpenContainer> open_;
    std::optional<FileError> error_;
};

}  // namespace

Result<Json, FileError> ParseStrictJson(std::string_view text, const Shape& shape, const JsonProgress& progress) {
    // nlohmann takes a zero byte for the end of the text and would accept
    // anything after it; JSON allows none, not even in a text.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        return FileError{"", LineAndColumn(text, zero) + ": a zero byte, which JSON does not allow"};
    }
    StrictBuilder builder(text, shape, progress);
    Json::sax_parse(text, &builder);
    return std::move(builder).Take();
}

}  // namespace knotwell::project_file
