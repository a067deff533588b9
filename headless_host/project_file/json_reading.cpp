/*
 * Reads typed values out of parsed JSON; every failed check throws a ReadError carrying the path
 * and a message. The free functions check a single value. ObjectReader holds an object and its
 * path, and builds each field's path with FieldPath. Its required forms fail on a missing field.
 * Its fallback forms return the fallback only when the field is absent; a field that is present
 * but of the wrong kind still fails.
 */
#include "headless_host/project_file/json_reading.h"

#include <cmath>
#include <utility>

#include "headless_host/project_file/json_path.h"

namespace knotwell::project_file {
namespace {

// Describes what was found, for the "got …" half of a message. Lists give their length, texts are
// quoted through dump, and every numeric kind falls to the default.
std::string KindOf(const Json& json) {
    switch (json.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list of " + std::to_string(json.size());
        case Json::value_t::string:
            return "the text " + json.dump();
        case Json::value_t::boolean:
            return json.get<bool>() ? "true" : "false";
        case Json::value_t::null:
            return "null";
        default:
            return "the number " + json.dump();
    }
}

// It is noreturn because Fail always throws, so callers need no value after it.
[[noreturn]] void Expected(const Json& json, const std::string& path, std::string_view what) {
    Fail(path, "expected " + std::string(what) + ", got " + KindOf(json));
}

}  // namespace

void Fail(std::string path, std::string message) { throw ReadError{FileError{std::move(path), std::move(message)}}; }

double Number(const Json& json, const std::string& path) {
    if (!json.is_number()) Expected(json, path, "a number");
    const double value = json.get<double>();
    // Infinities and NaN are rejected, so any value this returns is finite.
    if (!std::isfinite(value)) Fail(path, "the number is out of range");
    return value;
}

int Integer(const Json& json, const std::string& path, int min, int max) {
    const std::string what = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!json.is_number()) Expected(json, path, what);
    // The value is read as a double so that 2.0 passes and 2.5 fails. The range is checked before
    // the cast, so the cast never overflows; 3.0 with min 0 and max 10 gives 3.
    const double value = json.get<double>();
    // The message states the range, and it is the same message as for a value that is not a
    // number.
    if (value != std::floor(value) || value < min || value > max) Expected(json, path, what);
    return static_cast<int>(value);
}

bool Boolean(const Json& json, const std::string& path) {
    if (!json.is_boolean()) Expected(json, path, "true or false");
    return json.get<bool>();
}

std::string String(const Json& json, const std::string& path) {
    if (!json.is_string()) Expected(json, path, "a text in quotes");
    return json.get<std::string>();
}

std::string NonEmptyString(const Json& json, const std::string& path) {
    std::string text = String(json, path);
    if (text.empty()) Fail(path, "the text cannot be empty");
    return text;
}

Point PointValue(const Json& json, const std::string& path) {
    // Each coordinate goes through Number with its own indexed path, so an error names, for
    // example, in[1].
    if (!json.is_array() || json.size() != 2) Expected(json, path, "a point [x, y]");
    return {Number(json[0], ItemPath(path, 0)), Number(json[1], ItemPath(path, 1))};
}

Numbers NumberList(const Json& json, const std::string& path) {
    // Only three or four entries are accepted here; each one is checked as a finite number.
    if (!json.is_array() || json.size() < 3 || json.size() > 4) {
        Expected(json, path, "a point [x, y], a 3-D point [x, y, z] or a colour [r, g, b, a]");
    }
    Numbers numbers;
    for (std::size_t i = 0; i < json.size(); ++i) numbers.push_back(Number(json[i], ItemPath(path, i)));
    return numbers;
}

// The same reference is returned, so a check can wrap the value where it is used.
const Json& Array(const Json& json, const std::string& path) {
    if (!json.is_array()) Expected(json, path, "a list [...]");
    return json;
}

const Json& Object(const Json& json, const std::string& path) {
    if (!json.is_object()) Expected(json, path, "an object {...}");
    return json;
}

// The constructor validates the object at once, so an ObjectReader only ever holds an object. It
// keeps a reference, so the JSON must outlive the reader.
ObjectReader::ObjectReader(const Json& json, std::string path) : json_(json), path_(std::move(path)) {
    Object(json, path_);
}

std::string ObjectReader::PathOf(std::string_view key) const { return FieldPath(path_, key); }

const Json* ObjectReader::Find(std::string_view key) const {
    const auto it = json_.find(key);
    return it == json_.end() ? nullptr : &*it;
}

const Json& ObjectReader::Get(std::string_view key) const {
    const Json* value = Find(key);
    // The error names the object's path, not the field's, because the field does not exist.
    if (value == nullptr) Fail(path_, "missing field \"" + std::string(key) + "\"");
    return *value;
}

int ObjectReader::Integer(std::string_view key, int min, int max) const {
    return project_file::Integer(Get(key), PathOf(key), min, max);
}

// The fallback applies only when the key is absent; a present value is still checked against the
// range.
int ObjectReader::Integer(std::string_view key, int min, int max, int fallback) const {
    const Json* value = Find(key);
    return value == nullptr ? fallback : project_file::Integer(*value, PathOf(key), min, max);
}

bool ObjectReader::Boolean(std::string_view key, bool fallback) const {
    const Json* value = Find(key);
    return value == nullptr ? fallback : project_file::Boolean(*value, PathOf(key));
}

std::string ObjectReader::NonEmptyString(std::string_view key) const {
    return project_file::NonEmptyString(Get(key), PathOf(key));
}

std::string ObjectReader::NonEmptyString(std::string_view key, std::string fallback) const {
    const Json* value = Find(key);
    // The fallback is returned as given and is not checked for emptiness; a present value must be
    // non-empty.
    return value == nullptr ? std::move(fallback) : project_file::NonEmptyString(*value, PathOf(key));
}

}  // namespace knotwell::project_file
