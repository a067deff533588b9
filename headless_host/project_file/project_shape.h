// The shape of a project file: which fields each kind of object has and
// what its lists hold. The JSON reader follows it as it parses, so that a
// field the format does not know is refused at its name, before its value
// is read into memory; the project reader reads the fields it names.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace knotwell::project_file {

// What a value may be at one place of the file. A value whose shape has
// neither fields nor items is a single value (a number, a text, true or
// false); one may be more than one thing (a control: a single value, a
// point [x, y] or an object of fields).
struct Shape {
    // When the value is an object: its fields, each with the shape of its
    // value, in the order the format lists them...
    std::vector<std::pair<std::string_view, const Shape*>> fields;
    // ... or, for an object whose field names are data (controls by name,
    // host calls by name), the shape of every field's value.
    const Shape* any_field = nullptr;
    // When the value is a list: the shape of its items.
    const Shape* item = nullptr;

    // Whether an object here has a fixed set of field names.
    bool HasFixedFields() const { return !fields.empty(); }
    // The shape of the field `name` (null when the object has no such
    // field, or nothing is known of it).
    const Shape* FieldShape(std::string_view name) const;
    // "composition, layers, steps, ...", for a message.
    std::string FieldNames() const;
};

// The top of a project (or result) file.
const Shape& ProjectShape();

}  // namespace knotwell::project_file
