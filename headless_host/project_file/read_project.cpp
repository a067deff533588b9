/*
 * Turns a parsed project file into a ProjectDescription, checking each value's type and range and
 * the rules that join fields, which the shape cannot express. ReadProject parses against
 * ProjectShape first, so the readers here meet only fields the format knows. ReadDescription then
 * reads the host, the composition, the layers, the steps and an optional run report, in that
 * order. Every reader builds the path of each value it reads and reports a problem through Fail,
 * which throws ReadError; ReadProject turns the first one into its result. Steps come after layers
 * because they find layers by name, take a layer's duration as their frame range and share the
 * per-layer sets of effect instance names.
 */
#include "headless_host/project_file/read_project.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "headless_host/expressions/expression_language.h"
#include "headless_host/project_file/json_path.h"
#include "headless_host/project_file/json_reading.h"
#include "headless_host/project_file/strict_json.h"

namespace knotwell::project_file {
namespace {

// Upper bounds of what the reader accepts: pixel sizes, frame counts (durations and layer starts),
// a whole-number frame rate, downsample factors, control indices from 1 and effect positions from
// 0.
constexpr int kMaxPixels = 30000;
constexpr int kMaxFrames = 1000000;
constexpr int kMaxFps = 1000;
constexpr int kMaxDownsample = 100;
constexpr int kMaxControlIndex = 1000;
constexpr int kMaxEffectIndex = 10000;

// The host counts time in ticks of a 32-bit number.
void CheckTicks(long long frames, int time_step, const std::string& path) {
    // frames is 64-bit, so the product cannot overflow for the counts passed here, which are at
    // most 2,000,000 frames times INT_MAX. Example: 1,000,000 frames at a time_step of 3000 make
    // 3,000,000,000 ticks, above INT_MAX, and fail. With a plain-number frame rate, time_step is 1
    // and this never fails.
    if (frames * time_step > INT_MAX) {
        Fail(path, std::to_string(frames) + " frames of " + std::to_string(time_step) +
                       " ticks go past the host's time range");
    }
}

// The place a frame number must fall in: the layer's frames.
struct Frames {
    // Every reader gives duration at least 1, so the range 0 to duration - 1 is never empty; with
    // a duration of 30, frames 0 to 29 are taken.
    int duration = 0;

    int Read(const Json& json, const std::string& path) const { return Integer(json, path, 0, duration - 1); }
};

// Reads a non-empty list of keyframes with `read_one(item, item_path)`,
// refusing frames out of order.
template <typename Keyframe, typename ReadOne>
std::vector<Keyframe> ReadKeyframes(const Json& json, const std::string& path, ReadOne read_one) {
    // Array fails unless the value is a list, so json.size() and json[i] below only ever meet a
    // list.
    if (Array(json, path).empty()) Fail(path, "a list of keyframes cannot be empty");
    std::vector<Keyframe> keys;
    for (std::size_t i = 0; i < json.size(); ++i) {
        keys.push_back(read_one(json[i], ItemPath(path, i)));
        // Frames must rise strictly: 0, 10, 10 fails at the third keyframe's "frame", naming frame
        // 10.
        if (i > 0 && keys[i].frame <= keys[i - 1].frame) {
            Fail(FieldPath(ItemPath(path, i), "frame"),
                 "keyframes go in increasing frame order; this one follows frame " + std::to_string(keys[i - 1].frame));
        }
    }
    return keys;
}

// ---- composition ----

CompositionDescription ReadComposition(const Json& json) {
    const ObjectReader comp(json, "composition");
    CompositionDescription result;
    // Only "name" has a default; width, height, frame_rate and duration are required.
    result.name = comp.NonEmptyString("name", "Comp 1");
    result.width = comp.Integer("width", 1, kMaxPixels);
    result.height = comp.Integer("height", 1, kMaxPixels);

    // The object form gives an exact time_scale and time_step, each up to INT_MAX. A plain number
    // is a whole frame rate up to kMaxFps, with a time_step of 1.
    const Json& rate = comp.Get("frame_rate");
    if (rate.is_object()) {
        const ObjectReader fraction(rate, comp.PathOf("frame_rate"));
        result.time_scale = fraction.Integer("time_scale", 1, INT_MAX);
        result.time_step = fraction.Integer("time_step", 1, INT_MAX);
    } else {
        result.time_scale = Integer(rate, comp.PathOf("frame_rate"), 1, kMaxFps);
        result.time_step = 1;
    }

    // Read after the frame rate, since CheckTicks needs the time_step.
    result.duration = comp.Integer("duration", 1, kMaxFrames);
    CheckTicks(result.duration, result.time_step, comp.PathOf("duration"));

    if (const Json* downsample = comp.Find("downsample")) {
        const std::string path = comp.PathOf("downsample");
        // A two-item list sets x and y apart. Anything else must be one integer for both, so a
        // list of another length fails in Integer. Without the field, the description's defaults
        // stay.
        if (downsample->is_array() && downsample->size() == 2) {
            result.downsample_x = Integer((*downsample)[0], ItemPath(path, 0), 1, kMaxDownsample);
            result.downsample_y = Integer((*downsample)[1], ItemPath(path, 1), 1, kMaxDownsample);
        } else {
            result.downsample_x = result.downsample_y = Integer(*downsample, path, 1, kMaxDownsample);
        }
    }
    if (const Json* depth = comp.Find("bit_depth")) {
        result.bit_depth = Integer(*depth, comp.PathOf("bit_depth"), 8, 32);
        // The range check lets 12 through; this one refuses every depth but 8, 16 and 32.
        if (result.bit_depth != 8 && result.bit_depth != 16 && result.bit_depth != 32) {
            Fail(comp.PathOf("bit_depth"),
                 "expected 8, 16 or 32 bits a channel, got " + std::to_string(result.bit_depth));
        }
    }
    return result;
}

// ---- masks ----

Vertex ReadVertex(const Json& json, const std::string& path) {
    const ObjectReader vertex(json, path);
    Vertex result;
    // x and y are required finite numbers; "in" and "out" are optional points that keep the Vertex
    // defaults when absent.
    result.position = {Number(vertex.Get("x"), vertex.PathOf("x")), Number(vertex.Get("y"), vertex.PathOf("y"))};
    if (const Json* in = vertex.Find("in")) result.in = PointValue(*in, vertex.PathOf("in"));
    if (const Json* out = vertex.Find("out")) result.out = PointValue(*out, vertex.PathOf("out"));
    return result;
}

std::vector<Vertex> ReadVertices(const Json& json, const std::string& path) {
    std::vector<Vertex> vertices;
    // An empty vertex list is taken, unlike an empty keyframe list; Array refuses a non-list at
    // the first loop check.
    for (std::size_t i = 0; i < Array(json, path).size(); ++i) {
        vertices.push_back(ReadVertex(json[i], ItemPath(path, i)));
    }
    return vertices;
}

MaskDescription ReadMask(const Json& json, const std::string& path, std::size_t index, const Frames& frames) {
    const ObjectReader mask(json, path);
    MaskDescription result;
    result.path.text = path;
    // index counts from 0, so the first mask is named "Mask 1" by default.
    result.name = mask.NonEmptyString("name", "Mask " + std::to_string(index + 1));
    result.open = mask.Boolean("open", false);
    result.roto_bezier = mask.Boolean("roto_bezier", false);

    const Json* vertices = mask.Find("vertices");
    const Json* keyframes = mask.Find("keyframes");
    // Exactly one of "vertices" and "keyframes" must be there; "expression" is optional beside
    // either and may be an empty text.
    if (vertices != nullptr && keyframes != nullptr) {
        Fail(mask.PathOf("keyframes"), "a mask has either \"vertices\" or \"keyframes\", not both");
    }
    if (vertices != nullptr) {
        result.vertices = ReadVertices(*vertices, mask.PathOf("vertices"));
    } else if (keyframes != nullptr) {
        result.keyframes = ReadKeyframes<MaskKeyframe>(
            *keyframes, mask.PathOf("keyframes"), [&](const Json& item, const std::string& item_path) {
                const ObjectReader key(item, item_path);
                // Keyframe frames are checked against the layer's duration, not the composition's.
                return MaskKeyframe{frames.Read(key.Get("frame"), key.PathOf("frame")),
                                    ReadVertices(key.Get("vertices"), key.PathOf("vertices"))};
            });
    } else {
        Fail(path, "missing field \"vertices\" (or \"keyframes\")");
    }
    if (const Json* expression = mask.Find("expression")) {
        result.expression = String(*expression, mask.PathOf("expression"));
    }
    return result;
}

// ---- controls ----

// A control index is written as digits, in a key as in a value.
model::ControlRef ControlRefFromText(const std::string& text, const std::string& path) {
    if (text.empty()) Fail(path, "a control is named by its name or its index from 1");
    // Any text with a non-digit, such as "Opacity", "1a" or "-1", is a control name. Texts of more
    // than 9 digits become 0 before std::stoll could overflow, and the range check then refuses
    // them. So "0007" gives index 7, while "1001" and "12345678901" fail.
    if (text.find_first_not_of("0123456789") != std::string::npos) return text;
    const long long index = text.size() > 9 ? 0 : std::stoll(text);
    if (index < 1 || index > kMaxControlIndex) {
        Fail(path, "control indices go from 1 to " + std::to_string(kMaxControlIndex));
    }
    return static_cast<int>(index);
}

model::ControlRef ReadControlRef(const Json& json, const std::string& path) {
    // A number and its digits name the same control: 3 and "3" both give index 3.
    if (json.is_number()) return Integer(json, path, 1, kMaxControlIndex);
    return ControlRefFromText(String(json, path), path);
}

// Checked in this order. A list of two is a point, and other lengths go to NumberList, which takes
// three or four. Empty texts, objects and null are refused.
ControlValue ReadControlValue(const Json& json, const std::string& path) {
    if (json.is_number()) return Number(json, path);
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_string()) return NonEmptyString(json, path);
    if (json.is_array()) return json.size() == 2 ? ControlValue(PointValue(json, path)) : NumberList(json, path);
    Fail(path, "expected a number, a point [x, y], [x, y, z] or [r, g, b, a], true or false, or a text");
}

ControlUi ReadControlUi(const Json& json, const std::string& path) {
    const ObjectReader ui(json, path);
    const Json* name = ui.Find("name");
    // A missing "name" gives an empty text; a given one may also be empty.
    return {name == nullptr ? "" : String(*name, ui.PathOf("name")), ui.Boolean("greyed", false),
            ui.Boolean("hidden", false)};
}

// The value, keyframes, expression and UI fields of a control or a "set".
void ReadSettingFields(const ObjectReader& fields, const Frames& frames, ControlSetting& setting) {
    const Json* value = fields.Find("value");
    const Json* keyframes = fields.Find("keyframes");
    const Json* expression = fields.Find("expression");
    // A value and keyframes exclude each other. An expression may come alone or with either, but
    // at least one of the three is needed.
    if (value != nullptr && keyframes != nullptr) {
        Fail(fields.PathOf("keyframes"), "a control is given either a \"value\" or \"keyframes\", not both");
    }
    if (value == nullptr && keyframes == nullptr && expression == nullptr) {
        Fail(fields.path(), "give a \"value\", \"keyframes\" or an \"expression\"");
    }
    if (value != nullptr) setting.value = ReadControlValue(*value, fields.PathOf("value"));
    if (keyframes != nullptr) {
        setting.keyframes = ReadKeyframes<ControlKeyframe>(
            *keyframes, fields.PathOf("keyframes"), [&](const Json& item, const std::string& item_path) {
                const ObjectReader key(item, item_path);
                // Each keyframe also records its own path.
                return ControlKeyframe{frames.Read(key.Get("frame"), key.PathOf("frame")),
                                       ReadControlValue(key.Get("value"), key.PathOf("value")),
                                       {item_path}};
            });
    }
    if (expression != nullptr) setting.expression = String(*expression, fields.PathOf("expression"));
    if (const Json* ui = fields.Find("ui")) setting.ui = ReadControlUi(*ui, fields.PathOf("ui"));
}

ControlSetting ReadControl(const std::string& key, const Json& json, const std::string& path, const Frames& frames) {
    ControlSetting setting;
    // The key is checked as a control name or index. A value that is not an object, such as
    // "Opacity": 50, is read as the control's value directly.
    setting.control = ControlRefFromText(key, path);
    setting.path.text = path;
    if (json.is_object()) {
        ReadSettingFields(ObjectReader(json, path), frames, setting);
    } else {
        setting.value = ReadControlValue(json, path);
    }
    return setting;
}

// ---- effects ----

// Instance names given so far, per layer: each names one instance.
using InstanceNames = std::vector<std::set<std::string, std::less<>>>;

EffectDescription ReadEffect(const Json& json, const std::string& path, const Frames& frames,
                             std::set<std::string, std::less<>>& instance_names) {
    const ObjectReader effect(json, path);
    EffectDescription result;
    result.path.text = path;
    // The display name is required. An empty or missing instance name means none and is not
    // recorded, so several unnamed effects may share a layer.
    result.display_name = effect.NonEmptyString("effect");
    result.instance_name = effect.NonEmptyString("name", "");
    if (!result.instance_name.empty() && !instance_names.insert(result.instance_name).second) {
        Fail(effect.PathOf("name"), "another effect on this layer is named \"" + result.instance_name + "\"");
    }
    result.active = effect.Boolean("active", true);
    // One ControlSetting per key of "controls", in the order the JSON object yields them.
    if (const Json* controls = effect.Find("controls")) {
        const std::string path = effect.PathOf("controls");
        for (const auto& [key, value] : Object(*controls, path).items()) {
            result.controls.push_back(ReadControl(key, value, FieldPath(path, key), frames));
        }
    }
    return result;
}

EffectRef ReadEffectRef(const Json& json, const std::string& path) {
    // Effects count from 0 by position on the layer, while controls count from 1; a text is an
    // instance name.
    if (json.is_number()) return Integer(json, path, 0, kMaxEffectIndex);
    if (json.is_string()) return NonEmptyString(json, path);
    Fail(path, "expected an instance name or a position on the layer from 0");
}

// ---- layers ----

// {"solid": [r, g, b(, a)]}, {"pattern": "bars"} or {"png": file}: one of them.
LayerPixelsDescription ReadPixels(const Json& json, const std::string& path) {
    const ObjectReader pixels(json, path);
    // Exactly one of the three pixel sources must be given.
    const std::size_t given = (pixels.Find("solid") ? 1 : 0) + (pixels.Find("pattern") ? 1 : 0) +
                              (pixels.Find("png") ? 1 : 0);
    if (given != 1) Fail(path, "give one of \"solid\", \"pattern\" or \"png\"");
    if (const Json* solid = pixels.Find("solid")) {
        const std::string solid_path = pixels.PathOf("solid");
        // Array first refuses a non-list; then three or four channels are needed, each 0 to 255.
        // With three, the fourth rgba entry keeps the SolidColour default.
        if (Array(*solid, solid_path).size() != 3 && solid->size() != 4) {
            Fail(solid_path, "expected a colour [red, green, blue] or [red, green, blue, alpha], each 0 to 255");
        }
        SolidColour colour;
        for (std::size_t c = 0; c < solid->size(); ++c)
            colour.rgba[c] = Integer((*solid)[c], ItemPath(solid_path, c), 0, 255);
        return colour;
    }
    if (const Json* pattern = pixels.Find("pattern")) {
        // The value must be a text, and only "bars" is taken.
        if (String(*pattern, pixels.PathOf("pattern")) != "bars") {
            Fail(pixels.PathOf("pattern"), "the one test pattern is \"bars\"");
        }
        return TestPattern{};
    }
    return PictureFile{pixels.NonEmptyString("png")};
}

LayerDescription ReadLayer(const Json& json, const std::string& path, std::size_t index,
                           const CompositionDescription& comp, std::set<std::string, std::less<>>& instance_names) {
    const ObjectReader layer(json, path);
    LayerDescription result;
    result.path.text = path;
    // Width, height and duration default to the composition's, and start defaults to 0. A layer
    // may start up to kMaxFrames before or after frame 0.
    result.name = layer.NonEmptyString("name", "Layer " + std::to_string(index + 1));
    result.width = layer.Integer("width", 1, kMaxPixels, comp.width);
    result.height = layer.Integer("height", 1, kMaxPixels, comp.height);
    result.start = layer.Integer("start", -kMaxFrames, kMaxFrames, 0);
    result.duration = layer.Integer("duration", 1, kMaxFrames, comp.duration);
    // The far end of the layer in either direction is checked: a start of -500000 with a duration
    // of 1,000,000 counts 1,500,000 frames.
    CheckTicks(std::llabs(result.start) + result.duration, comp.time_step, path);
    if (const Json* pixels = layer.Find("pixels")) result.pixels = ReadPixels(*pixels, layer.PathOf("pixels"));

    // Masks and effects on this layer take frames within its own duration.
    const Frames frames{result.duration};
    if (const Json* masks = layer.Find("masks")) {
        const std::string masks_path = layer.PathOf("masks");
        for (std::size_t i = 0; i < Array(*masks, masks_path).size(); ++i) {
            result.masks.push_back(ReadMask((*masks)[i], ItemPath(masks_path, i), i, frames));
        }
    }
    if (const Json* effects = layer.Find("effects")) {
        const std::string effects_path = layer.PathOf("effects");
        for (std::size_t i = 0; i < Array(*effects, effects_path).size(); ++i) {
            result.effects.push_back(ReadEffect((*effects)[i], ItemPath(effects_path, i), frames, instance_names));
        }
    }
    return result;
}

// ---- steps ----

int ReadStepLayer(const ObjectReader& step, const std::vector<LayerDescription>& layers) {
    // With no "layer", the step goes to layer 0, which is allowed only when the project has
    // exactly one layer.
    const Json* layer = step.Find("layer");
    if (layer == nullptr) {
        if (layers.size() != 1) {
            Fail(step.path(),
                 "name the step's \"layer\": the project has " + std::to_string(layers.size()) + " layers");
        }
        return 0;
    }
    const std::string path = step.PathOf("layer");
    // ReadDescription refuses an empty layer list, so the upper bound is at least 0. A text is
    // looked up by name; layer names are unique, so at most one matches.
    if (layer->is_number()) return Integer(*layer, path, 0, static_cast<int>(layers.size()) - 1);
    const std::string name = NonEmptyString(*layer, path);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) return static_cast<int>(i);
    }
    Fail(path, "no layer is named \"" + name + "\"");
}

RenderStep ReadRender(const Json& json, const std::string& path, const Frames& frames) {
    // The text "all" renders every frame; any other text or non-object fails.
    if (json.is_string() && json.get<std::string>() == "all") return {.all = true};
    if (!json.is_object()) {
        Fail(path, "expected \"all\", {\"frame\": n} or {\"from\": a, \"to\": b}");
    }
    const ObjectReader render(json, path);
    // Either "frame" alone, giving a range of one, or both "from" and "to", which Get requires.
    // Equal ends are taken; "to" before "from" is not.
    if (const Json* frame = render.Find("frame")) {
        if (render.Find("from") != nullptr || render.Find("to") != nullptr) {
            Fail(path, "give either \"frame\" or \"from\" and \"to\"");
        }
        const int first = frames.Read(*frame, render.PathOf("frame"));
        return {.first = first, .last = first};
    }
    const int first = frames.Read(render.Get("from"), render.PathOf("from"));
    const int last = frames.Read(render.Get("to"), render.PathOf("to"));
    if (last < first) Fail(render.PathOf("to"), "comes before \"from\"");
    return {.first = first, .last = last};
}

SetStep ReadSet(const Json& json, const std::string& path, const Frames& frames) {
    const ObjectReader set(json, path);
    SetStep result;
    result.effect = ReadEffectRef(set.Get("effect"), set.PathOf("effect"));
    result.setting.control = ReadControlRef(set.Get("control"), set.PathOf("control"));
    // The setting's path is the "set" step's own; its value, keyframes and expression follow the
    // same rules as a control's.
    result.setting.path.text = path;
    ReadSettingFields(set, frames, result.setting);
    return result;
}

Step ReadStep(const Json& json, const std::string& path, const std::vector<LayerDescription>& layers,
              InstanceNames& instance_names) {
    const ObjectReader step(json, path);
    Step result;
    result.path.text = path;
    // The layer is read first, since its duration bounds every frame the action names.
    result.layer = ReadStepLayer(step, layers);
    const Frames frames{layers[result.layer].duration};

    std::optional<std::string> action;
    // Exactly one of the six action names must be present, and "layer" is not among them. The
    // first two found name the conflict.
    for (const char* name : {"apply", "set", "render", "execute", "rename", "time"}) {
        if (step.Find(name) == nullptr) continue;
        if (action) Fail(path, "a step does one thing, not both \"" + *action + "\" and \"" + name + "\"");
        action = name;
    }
    if (!action) {
        Fail(path, "a step needs one of \"apply\", \"set\", \"render\", \"execute\", \"rename\" or \"time\"");
    }

    const Json& body = step.Get(*action);
    const std::string body_path = step.PathOf(*action);
    if (*action == "apply") {
        // Adds the new instance name to the set for the step's layer, so later steps on that layer
        // cannot reuse it.
        result.action = ApplyStep{ReadEffect(body, body_path, frames, instance_names[result.layer])};
    } else if (*action == "set") {
        result.action = ReadSet(body, body_path, frames);
    } else if (*action == "render") {
        result.action = ReadRender(body, body_path, frames);
    } else if (*action == "execute") {
        result.action = ExecuteStep{ReadEffectRef(body, body_path)};
    } else if (*action == "time") {
        const ObjectReader time(body, body_path);
        result.action = TimeStep{frames.Read(time.Get("frame"), time.PathOf("frame"))};
    } else {
        // The name is the panel's to take or refuse, when the step is played.
        const ObjectReader rename(body, body_path);
        result.action = RenameStep{ReadEffectRef(rename.Get("effect"), rename.PathOf("effect")),
                                   String(rename.Get("name"), rename.PathOf("name"))};
    }
    return result;
}

// ---- what a run showed ----

std::vector<std::string> ReadStrings(const Json& json, const std::string& path) {
    std::vector<std::string> strings;
    // Each item must be a text; empty texts are taken.
    for (std::size_t i = 0; i < Array(json, path).size(); ++i) {
        strings.push_back(String(json[i], ItemPath(path, i)));
    }
    return strings;
}

RunReport ReadReport(const ObjectReader& top) {
    RunReport report;
    if (const Json* plugins = top.Find("plugins")) {
        const std::string path = top.PathOf("plugins");
        for (std::size_t i = 0; i < Array(*plugins, path).size(); ++i) {
            const ObjectReader plugin((*plugins)[i], ItemPath(path, i));
            // Plugin name, match_name, interface and generation are required and non-empty;
            // release defaults to an empty text.
            report.plugins.push_back({plugin.NonEmptyString("name"), plugin.NonEmptyString("match_name"),
                                      plugin.NonEmptyString("interface"), plugin.NonEmptyString("generation"),
                                      plugin.NonEmptyString("release", "")});
        }
    }
    if (const Json* messages = top.Find("messages")) {
        const std::string path = top.PathOf("messages");
        for (std::size_t i = 0; i < Array(*messages, path).size(); ++i) {
            const ObjectReader message((*messages)[i], ItemPath(path, i));
            // A message needs a non-empty command; its text may be empty, and is_error defaults to
            // false.
            report.messages.push_back({message.NonEmptyString("command"),
                                       String(message.Get("text"), message.PathOf("text")),
                                       message.Boolean("is_error", false)});
        }
    }
    if (const Json* info = top.Find("info_panel")) {
        report.info_panel = ReadStrings(*info, top.PathOf("info_panel"));
    }
    if (const Json* calls = top.Find("host_calls")) {
        const ObjectReader host_calls(*calls, top.PathOf("host_calls"));
        // total is required once host_calls is given. by_name is optional, and each of its counts
        // is 0 or more.
        report.host_calls.total = host_calls.Integer("total", 0, INT_MAX);
        if (const Json* by_name = host_calls.Find("by_name")) {
            const std::string path = host_calls.PathOf("by_name");
            for (const auto& [name, count] : Object(*by_name, path).items()) {
                report.host_calls.by_name[name] = Integer(count, FieldPath(path, name), 0, INT_MAX);
            }
        }
    }
    if (const Json* leaks = top.Find("leaks")) report.leaks = ReadStrings(*leaks, top.PathOf("leaks"));
    if (const Json* refusals = top.Find("refusals")) {
        const std::string path = top.PathOf("refusals");
        for (std::size_t i = 0; i < Array(*refusals, path).size(); ++i) {
            const ObjectReader refusal((*refusals)[i], ItemPath(path, i));
            // A refusal's effect and command may be empty texts, but "what" may not, and count
            // starts at 1.
            report.refusals.push_back({String(refusal.Get("effect"), refusal.PathOf("effect")),
                                       String(refusal.Get("command"), refusal.PathOf("command")),
                                       refusal.NonEmptyString("what"), refusal.Integer("count", 1, INT_MAX)});
        }
    }
    return report;
}

// ---- the host ----

void ReadHost(const ObjectReader& host, ProjectDescription& project) {
    // At least one of the two fields is required; release defaults to an empty text.
    if (host.Find("release") == nullptr && host.Find("expressions") == nullptr) {
        Fail(host.path(), "give a \"release\", \"expressions\" or both");
    }
    project.release = host.NonEmptyString("release", "");
    if (const Json* expressions = host.Find("expressions")) {
        const std::string path = host.PathOf("expressions");
        project.expressions = String(*expressions, path);
        // The name must be one that ExpressionLanguageNamed accepts; its path is kept in
        // expressions_path.
        if (!expressions::ExpressionLanguageNamed(project.expressions)) {
            Fail(path, "expected \"javascript\" or \"legacy\", got \"" + project.expressions + "\"");
        }
        project.expressions_path.text = path;
    }
}

ProjectDescription ReadDescription(const Json& json) {
    // The top object's path is empty, so top-level paths are the bare field names.
    const ObjectReader top(json, "");
    ProjectDescription project;
    if (const Json* host = top.Find("host")) ReadHost(ObjectReader(*host, "host"), project);
    // composition and layers are required; host and steps are optional.
    project.composition = ReadComposition(top.Get("composition"));

    const Json& layers = top.Get("layers");
    if (Array(layers, "layers").empty()) Fail("layers", "a project needs at least one layer");
    // One name set per layer, made before any layer is read so that effects and steps can index it
    // by layer.
    InstanceNames instance_names(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string path = ItemPath("layers", i);
        project.layers.push_back(ReadLayer(layers[i], path, i, project.composition, instance_names[i]));
        // Each layer is compared with the ones before it, so a duplicate fails at the later
        // layer's "name".
        for (std::size_t j = 0; j < i; ++j) {
            if (project.layers[j].name == project.layers[i].name) {
                Fail(FieldPath(path, "name"), "another layer is named \"" + project.layers[i].name + "\"");
            }
        }
    }

    if (const Json* steps = top.Find("steps")) {
        for (std::size_t i = 0; i < Array(*steps, "steps").size(); ++i) {
            project.steps.push_back(ReadStep((*steps)[i], ItemPath("steps", i), project.layers, instance_names));
        }
    }

    bool has_report = false;
    // The report is read only when at least one of its sections is present; otherwise
    // project.report keeps its default.
    for (const char* section : {"plugins", "messages", "info_panel", "host_calls", "leaks", "refusals"}) {
        has_report = has_report || top.Find(section) != nullptr;
    }
    if (has_report) project.report = ReadReport(top);
    return project;
}

}  // namespace

Result<ProjectDescription, FileError> ReadProject(std::string_view json_text, const JsonProgress& progress) {
    // Parse failures, including fields the shape does not know, are returned as they are.
    auto json = ParseStrictJson(json_text, ProjectShape(), progress);
    if (!json.ok()) return json.error();
    try {
        return ReadDescription(json.value());
    } catch (const ReadError& error) {
        return error.error;
    }
}

}  // namespace knotwell::project_file
