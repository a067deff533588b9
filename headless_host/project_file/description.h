// A project as a file describes it: the composition, its layers with masks
// and effects, the steps a user takes, and after a run what the user saw.
// Plain data, independent of the host; knotwell-host maps it onto the host
// and resolves effect and control names against the installed effects.
//
// Frames count in the composition's frame duration: a layer's start is a
// composition frame, every other frame is a layer frame (0 is the layer's
// first frame).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "headless_host/model/control_ref.h"

namespace knotwell::project_file {

// Where an item was read ("layers[0].effects[1]"), so that errors found
// after reading name the place. Not part of the item's value: two paths
// always compare equal, and a description made in code has none.
struct SourcePath {
    std::string text;
    friend bool operator==(const SourcePath&, const SourcePath&) { return true; }
};

struct FileError {
    std::string path;  // empty when the text is not JSON at all
    std::string message;

    bool operator==(const FileError&) const = default;
};

// "path: message", or the message alone.
inline std::string ToString(const FileError& error) {
    return error.path.empty() ? error.message : error.path + ": " + error.message;
}

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Tangents are relative to the position, in layer pixels.
struct Vertex {
    Point position;
    Point in;
    Point out;
    bool operator==(const Vertex&) const = default;
};

struct MaskKeyframe {
    int frame = 0;
    std::vector<Vertex> vertices;
    bool operator==(const MaskKeyframe&) const = default;
};

// A mask holds either a still outline (vertices) or keyframes, and
// optionally an expression on its path (from CC 2018).
struct MaskDescription {
    std::string name;
    bool open = false;
    bool roto_bezier = false;
    std::vector<Vertex> vertices;
    std::vector<MaskKeyframe> keyframes;
    std::optional<std::string> expression;
    SourcePath path;
    bool operator==(const MaskDescription&) const = default;
};

// A 3-D point [x, y, z] or a colour [r, g, b, a].
using Numbers = std::vector<double>;

// A number (sliders, angles, a popup item, layer or mask by number), a
// point, a check box, a text (a popup item, layer or mask by name, the hex
// digits of arbitrary data), or a 3-D point or colour.
using ControlValue = std::variant<double, Point, bool, std::string, Numbers>;

struct ControlKeyframe {
    int frame = 0;
    ControlValue value;
    SourcePath path;
    bool operator==(const ControlKeyframe&) const = default;
};

// How the Effect Controls panel shows a control after a run.
struct ControlUi {
    std::string shown_name;
    bool greyed = false;
    bool hidden = false;
    bool operator==(const ControlUi&) const = default;
};

// What is given for one control: a value or keyframes, and/or an
// expression (an empty one removes the control's expression).
struct ControlSetting {
    model::ControlRef control;
    std::optional<ControlValue> value;
    std::vector<ControlKeyframe> keyframes;
    std::optional<std::string> expression;
    std::optional<ControlUi> ui;  // results only
    SourcePath path;
    bool operator==(const ControlSetting&) const = default;
};

struct EffectDescription {
    std::string display_name;   // the installed effect's name
    std::string instance_name;  // empty: none given
    bool active = true;
    std::vector<ControlSetting> controls;  // in the order given
    SourcePath path;
    bool operator==(const EffectDescription&) const = default;
};

// What a layer shows before its effects, besides nothing.
struct SolidColour {
    std::array<int, 4> rgba{0, 0, 0, 255};  // straight, 0 to 255
    bool operator==(const SolidColour&) const = default;
};
struct TestPattern {
    bool operator==(const TestPattern&) const = default;
};
// A PNG file, named as the project gives it: relative to the project
// file's folder unless absolute.
struct PictureFile {
    std::string name;
    bool operator==(const PictureFile&) const = default;
};
using LayerPixelsDescription = std::variant<SolidColour, TestPattern, PictureFile>;

struct LayerDescription {
    std::string name;
    int width = 0;
    int height = 0;
    int start = 0;  // composition frame of the layer's frame 0
    int duration = 0;
    std::optional<LayerPixelsDescription> pixels;  // none: transparent
    std::vector<MaskDescription> masks;
    std::vector<EffectDescription> effects;
    SourcePath path;
    bool operator==(const LayerDescription&) const = default;
};

struct CompositionDescription {
    std::string name;
    int width = 0;
    int height = 0;
    // Frame rate time_scale / time_step; one frame lasts time_step ticks.
    int time_scale = 30;
    int time_step = 1;
    int duration = 0;  // frames
    // Render resolution: 1/downsample_x of the width, 1/downsample_y of the
    // height.
    int downsample_x = 1;
    int downsample_y = 1;
    // Bits a channel of the images the effects render: 8, 16 or 32 (float);
    // an effect that handles no more gets the most it handles.
    int bit_depth = 8;
    bool operator==(const CompositionDescription&) const = default;
};

// An effect instance on the step's layer: its instance name or its 0-based
// position in the layer's effect order.
using EffectRef = std::variant<int, std::string>;

struct ApplyStep {
    EffectDescription effect;
    bool operator==(const ApplyStep&) const = default;
};

// Changes one control of an existing instance, as the user does.
struct SetStep {
    EffectRef effect;
    ControlSetting setting;
    bool operator==(const SetStep&) const = default;
};

// Frames first to last, both included; `all` renders every frame of the
// layer.
struct RenderStep {
    bool all = false;
    int first = 0;
    int last = 0;
    bool operator==(const RenderStep&) const = default;
};

// Picks "Execute" on the instance's one-shot popup ("Make" or "Bake").
struct ExecuteStep {
    EffectRef effect;
    bool operator==(const ExecuteStep&) const = default;
};

// Renames an instance as the user does in the Effect Controls panel.
struct RenameStep {
    EffectRef effect;
    std::string name;
    bool operator==(const RenameStep&) const = default;
};

// Moves the current time to a frame of the layer without rendering, as
// the user moves the time indicator: later steps act at that time.
struct TimeStep {
    int frame = 0;
    bool operator==(const TimeStep&) const = default;
};

struct Step {
    int layer = 0;  // index into ProjectDescription::layers
    std::variant<ApplyStep, SetStep, RenderStep, ExecuteStep, RenameStep, TimeStep> action;
    SourcePath path;
    bool operator==(const Step&) const = default;
};

struct Message {
    std::string command;
    std::string text;
    bool is_error = false;
    bool operator==(const Message&) const = default;
};

struct HostCalls {
    long long total = 0;
    std::map<std::string, long long> by_name;
    bool operator==(const HostCalls&) const = default;
};

// A plug-in library the run loaded, as its property list declares it.
struct PluginDescription {
    std::string name;
    std::string match_name;
    std::string interface_version;  // "13.28"
    std::string generation;         // "current" or "legacy"
    std::string release;            // the release it ran in: "CC 2015 (interface 13.9)"
    bool operator==(const PluginDescription&) const = default;
};

// A host call the host did not serve, who made it and how often.
struct Refusal {
    std::string effect;   // empty outside a command
    std::string command;  // empty outside a command
    std::string what;
    long long count = 1;
    bool operator==(const Refusal&) const = default;
};

// What a run showed the user and how it treated the host.
struct RunReport {
    std::vector<PluginDescription> plugins;
    std::vector<Message> messages;
    std::vector<std::string> info_panel;
    HostCalls host_calls;
    std::vector<std::string> leaks;
    std::vector<Refusal> refusals;
    bool operator==(const RunReport&) const = default;
};

// The mask shapes the user saw at one rendered frame of a layer, as
// shapes.json holds them: per mask in the layer's order, six numbers per
// vertex (x, y, the in tangent's x and y, the out tangent's).
struct RenderedFrame {
    int frame = 0;
    std::vector<std::vector<double>> masks;
    bool operator==(const RenderedFrame&) const = default;
};

struct RenderedLayer {
    std::string name;
    std::vector<RenderedFrame> frames;  // by frame
    long long frames_left_out = 0;      // rendered, but past what a run keeps
    bool operator==(const RenderedLayer&) const = default;
};

struct ProjectDescription {
    // The folder the project's relative file names start from; not part
    // of the project's value.
    SourcePath folder;
    // The release the host plays ("host": {"release": ...}) as the file
    // names it; empty: each plug-in runs in the release it declares.
    std::string release;
    // The expression engine ("host": {"expressions": ...}, Project Settings
    // ▸ Expressions): "javascript" or "legacy"; empty: the release's
    // default. A result names the engine the run used.
    std::string expressions;
    // Where the engine was asked for: "host.expressions", or the command
    // line's option; not part of the project's value.
    SourcePath expressions_path;
    CompositionDescription composition;
    std::vector<LayerDescription> layers;
    std::vector<Step> steps;
    std::optional<RunReport> report;  // results only
    bool operator==(const ProjectDescription&) const = default;
};

}  // namespace knotwell::project_file
