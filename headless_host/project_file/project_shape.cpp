/*
 * Builds the shape of a project file as a tree of constant Shape values, from kProject at the top
 * down to kValue, the single value every branch ends in. Each shape names its children by address,
 * through its fields, its any_field or its item, so each shape is defined after the shapes it
 * points at. All of them live for the whole run. ProjectShape hands the top to the parser, while
 * FieldShape and FieldNames tell, for one object, what shape a field has and which names it may
 * take.
 */
#include "headless_host/project_file/project_shape.h"

namespace knotwell::project_file {
namespace {

// A single value, or a point [x, y], or the like: what the project reader
// checks for itself.
const Shape kValue{};
// A list of single values. It is also the shape of fields such as "downsample" and "value", which
// the project reader takes as one value or a list, and of "info_panel" and "leaks", which it reads
// as lists of texts.
const Shape kValues{.fields = {}, .item = &kValue};

// Only the object form of "frame_rate" has fields here; the project reader also takes a plain
// number there.
const Shape kFrameRate{.fields = {{"time_scale", &kValue}, {"time_step", &kValue}}};
const Shape kComposition{.fields = {{"name", &kValue},
                                    {"width", &kValue},
                                    {"height", &kValue},
                                    {"frame_rate", &kFrameRate},
                                    {"duration", &kValue},
                                    {"downsample", &kValues},
                                    {"bit_depth", &kValue}}};

// Vertex "in" and "out" are points, so they take the list shape kValues.
const Shape kVertex{.fields = {{"x", &kValue}, {"y", &kValue}, {"in", &kValues}, {"out", &kValues}}};
const Shape kVertices{.fields = {}, .item = &kVertex};
const Shape kMaskKeyframe{.fields = {{"frame", &kValue}, {"vertices", &kVertices}}};
const Shape kMaskKeyframes{.fields = {}, .item = &kMaskKeyframe};
// The shape lists "vertices" and "keyframes" side by side; the project reader refuses a mask that
// gives both.
const Shape kMask{.fields = {{"name", &kValue},
                             {"open", &kValue},
                             {"roto_bezier", &kValue},
                             {"vertices", &kVertices},
                             {"keyframes", &kMaskKeyframes},
                             {"expression", &kValue}}};
const Shape kMasks{.fields = {}, .item = &kMask};

const Shape kControlKeyframe{.fields = {{"frame", &kValue}, {"value", &kValues}}};
const Shape kControlKeyframes{.fields = {}, .item = &kControlKeyframe};
const Shape kControlUi{.fields = {{"name", &kValue}, {"greyed", &kValue}, {"hidden", &kValue}}};
// A control is its value, or an object of these fields.
const Shape kControl{
    .fields = {{"value", &kValues}, {"keyframes", &kControlKeyframes}, {"expression", &kValue}, {"ui", &kControlUi}},
    .item = &kValue};
// Control keys are names or indices written as digits, so any key is let through here; the project
// reader checks each one.
const Shape kControls{.fields = {}, .any_field = &kControl};
// kEffect serves both a layer's "effects" list and a step's "apply".
const Shape kEffect{.fields = {{"effect", &kValue}, {"name", &kValue}, {"active", &kValue}, {"controls", &kControls}}};
const Shape kEffects{.fields = {}, .item = &kEffect};

const Shape kPixels{.fields = {{"solid", &kValues}, {"pattern", &kValue}, {"png", &kValue}}};
const Shape kLayer{.fields = {{"name", &kValue},
                              {"width", &kValue},
                              {"height", &kValue},
                              {"start", &kValue},
                              {"duration", &kValue},
                              {"pixels", &kPixels},
                              {"masks", &kMasks},
                              {"effects", &kEffects}}};
const Shape kLayers{.fields = {}, .item = &kLayer};

// A "set" step carries the control fields of kControl apart from "ui", plus the effect and control
// it targets.
const Shape kSet{.fields = {{"effect", &kValue},
                            {"control", &kValue},
                            {"value", &kValues},
                            {"keyframes", &kControlKeyframes},
                            {"expression", &kValue}}};
const Shape kRename{.fields = {{"effect", &kValue}, {"name", &kValue}}};
const Shape kRender{.fields = {{"frame", &kValue}, {"from", &kValue}, {"to", &kValue}}};
const Shape kTime{.fields = {{"frame", &kValue}}};
// A step lists "layer" beside its six actions; the project reader requires exactly one action.
const Shape kStep{.fields = {{"apply", &kEffect},
                             {"set", &kSet},
                             {"render", &kRender},
                             {"execute", &kValue},
                             {"rename", &kRename},
                             {"time", &kTime},
                             {"layer", &kValue}}};
const Shape kSteps{.fields = {}, .item = &kStep};

const Shape kMessage{.fields = {{"command", &kValue}, {"text", &kValue}, {"is_error", &kValue}}};
const Shape kMessages{.fields = {}, .item = &kMessage};
// Host call counts are keyed by call name, so any field name is taken, each with a single value.
const Shape kCallCounts{.fields = {}, .any_field = &kValue};
const Shape kHostCalls{.fields = {{"total", &kValue}, {"by_name", &kCallCounts}}};

const Shape kHost{.fields = {{"release", &kValue}, {"expressions", &kValue}}};

const Shape kPlugin{.fields = {{"name", &kValue},
                               {"match_name", &kValue},
                               {"interface", &kValue},
                               {"generation", &kValue},
                               {"release", &kValue}}};
const Shape kPlugins{.fields = {}, .item = &kPlugin};
const Shape kRefusal{.fields = {{"effect", &kValue}, {"command", &kValue}, {"what", &kValue}, {"count", &kValue}}};
const Shape kRefusals{.fields = {}, .item = &kRefusal};

// The report sections after "steps" describe a run; the project reader reads them only when one of
// them is present.
const Shape kProject{.fields = {{"host", &kHost},
                                {"composition", &kComposition},
                                {"layers", &kLayers},
                                {"steps", &kSteps},
                                {"plugins", &kPlugins},
                                {"messages", &kMessages},
                                {"info_panel", &kValues},
                                {"host_calls", &kHostCalls},
                                {"leaks", &kValues},
                                {"refusals", &kRefusals}}};

}  // namespace

// When any_field is set, it answers for every name. Otherwise a linear search by name runs: for a
// repeated name the first entry wins, and a name not listed gives null.
const Shape* Shape::FieldShape(std::string_view name) const {
    if (any_field) return any_field;
    for (const auto& [field, shape] : fields) {
        if (field == name) return shape;
    }
    return nullptr;
}

// Joins the fixed field names in their listed order with ", ". kFrameRate gives "time_scale,
// time_step"; a shape with only any_field or item gives an empty text.
std::string Shape::FieldNames() const {
    std::string names;
    for (const auto& field : fields) names += (names.empty() ? "" : ", ") + std::string(field.first);
    return names;
}

// Returns a reference to a namespace-scope constant, so it stays valid for the whole run.
const Shape& ProjectShape() { return kProject; }

}  // namespace knotwell::project_file
