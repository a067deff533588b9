/*
 * Converts the run's evaluated project into project-file descriptions, covering each layer's masks
 * and each effect's value-holding controls. It also produces the shapes kept from renders and a
 * report of plug-ins, host messages, calls, leaks and refusals. Times become frame numbers by
 * dividing by the composition's time step. A keyframed stream is written as its keyframes,
 * otherwise as its value at time 0, and its expression only when the source is non-empty.
 */
#include "headless_host/application/result_description.h"

#include <sstream>

#include "headless_host/application/controls.h"
#include "headless_host/driving/effect_instance.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/releases.h"

namespace knotwell::application {
namespace {

namespace pf = project_file;

std::vector<pf::Vertex> Vertices(const model::MaskOutline& outline) {
    std::vector<pf::Vertex> vertices;
    for (const AEGP_MaskVertex& v : outline.vertices) {
        vertices.push_back({{v.x, v.y}, {v.tan_in_x, v.tan_in_y}, {v.tan_out_x, v.tan_out_y}});
    }
    return vertices;
}

// Truncating division: time 25 at step 10 is frame 2.
int Frame(model::Ticks time, model::Ticks step) { return static_cast<int>(time / step); }

pf::MaskDescription DescribeMask(const model::Mask& mask, model::Ticks step) {
    const model::Stream& stream = mask.outline;
    pf::MaskDescription description;
    description.name = mask.name;
    // Whether the outline is open is read at time 0 alone, even for a keyframed path.
    description.open = std::get<model::MaskOutline>(stream.ValueAt(0)).open;
    description.roto_bezier = mask.roto_bezier;
    if (!stream.IsKeyframed()) description.vertices = Vertices(std::get<model::MaskOutline>(stream.ValueAt(0)));
    for (const auto& [time, value] : stream.Keys()) {
        description.keyframes.push_back({Frame(time, step), Vertices(std::get<model::MaskOutline>(value))});
    }
    if (stream.HasExpression() && !stream.ExpressionSource().empty())
        description.expression = stream.ExpressionSource();
    return description;
}

// An arbitrary-data control's value is what the plug-in flattens it to,
// as a saved project holds it, and reads back through its unflatten; none
// when the plug-in fails to flatten it.
std::optional<pf::ControlValue> ArbitraryValue(host::EffectInstance& instance, PF_ParamIndex index) {
    const std::optional<host::FlatBytes> bytes = instance.FlatArbitrary(index);
    if (!bytes) return std::nullopt;
    return host::HexText(*bytes);
}

pf::ControlSetting DescribeControl(const Run& run, host::EffectInstance& instance, PF_ParamIndex index) {
    const PF_ParamDef& def = instance.Definition(index);
    const model::Stream& stream = instance.Stream(index);
    const model::Ticks step = run.project().composition().time_step;
    const ControlPlace place{run.project().composition(), instance.layer()};
    pf::ControlSetting setting;
    const std::string label = ControlLabel(instance, index);
    // A control whose label is just its index, such as "3" for index 3, is referred to by number;
    // any other label names it.
    setting.control = label == std::to_string(index) ? model::ControlRef{index} : model::ControlRef{label};
    // An arbitrary-data control's value comes from flattening even when its stream is keyframed,
    // unlike every other type.
    if (def.param_type == PF_Param_ARBITRARY_DATA) {
        setting.value = ArbitraryValue(instance, index);
    } else if (!stream.IsKeyframed()) {
        setting.value = FileValueOf(def, stream.ValueAt(0), place);
    }
    for (const auto& [time, value] : stream.Keys()) {
        setting.keyframes.push_back({Frame(time, step), FileValueOf(def, value, place), {}});
    }
    if (stream.HasExpression() && !stream.ExpressionSource().empty()) setting.expression = stream.ExpressionSource();
    const host::ParamUi& ui = instance.ui(index);
    // Records the shown name, whether the disabled flag is set, and whether the control is hidden.
    setting.ui = pf::ControlUi{ui.name, (ui.ui_flags & PF_PUI_DISABLED) != 0, ui.hidden};
    return setting;
}

pf::EffectDescription DescribeEffect(const Run& run, const model::Layer& layer, const model::Effect& effect) {
    pf::EffectDescription description;
    description.display_name = effect.name;
    description.instance_name = run.project().InstanceName(layer, effect);
    description.active = (effect.flags & AEGP_EffectFlags_ACTIVE) != 0;
    // Without a live instance, the effect is described with no controls.
    if (host::EffectInstance* instance = run.project().InstanceOf(effect)) {
        // Index 0 is skipped: in the effects SDK it is the layer input, not a control.
        for (PF_ParamIndex index = 1; index < instance->num_params(); ++index) {
            if (!host::HoldsValue(instance->Definition(index).param_type)) continue;
            description.controls.push_back(DescribeControl(run, *instance, index));
        }
    }
    return description;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each newline, so text ending in one gives no empty last line, and empty text
    // gives no lines.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

pf::ProjectDescription DescribeProject(const Run& run, const pf::CompositionDescription& composition) {
    pf::ProjectDescription description;
    description.composition = composition;
    const model::Ticks step = run.project().composition().time_step;
    for (const model::Layer& layer : run.project().composition().layers) {
        pf::LayerDescription& out = description.layers.emplace_back();
        out.name = layer.name;
        out.width = layer.width;
        out.height = layer.height;
        // Start and duration are truncated to whole frames, like keyframe times.
        out.start = Frame(layer.start, step);
        out.duration = Frame(layer.duration, step);
        for (const model::Mask& mask : layer.masks) out.masks.push_back(DescribeMask(mask, step));
        for (const model::Effect& effect : layer.effects) out.effects.push_back(DescribeEffect(run, layer, effect));
    }
    return description;
}

std::vector<pf::RenderedLayer> DescribeShapes(const Run& run) {
    std::vector<pf::RenderedLayer> layers;
    for (const model::Layer& layer : run.project().composition().layers) {
        pf::RenderedLayer& out = layers.emplace_back();
        out.name = layer.name;
        const std::map<int, RenderShapes>& shapes = run.captures().Shapes(layer);
        for (const auto& [frame, masks] : shapes) out.frames.push_back({frame, masks});
        // Frames captured less frames whose shapes were kept: 2,000 captured with 1,747 kept gives
        // 253; a layer never captured gives 0.
        out.frames_left_out = static_cast<long long>(run.captures().FrameCount(layer) - shapes.size());
    }
    return layers;
}

pf::RunReport DescribeRun(host::Host& host, const std::vector<host::InstalledEffect>& plugins) {
    pf::RunReport report;
    for (const host::InstalledEffect& plugin : plugins) {
        // The release shown is chosen from the plug-in's interface version together with the
        // release the host was asked for.
        report.plugins.push_back({plugin.display_name, plugin.match_name, host::InterfaceText(plugin.interface_version),
                                  std::string(host::NameOf(plugin.generation)),
                                  host::ReleaseText(host::ReleaseFor(plugin.interface_version, host.asked_release()))});
    }
    for (const host::Message& message : host.messages()) {
        report.messages.push_back({host::CommandName(message.cmd), message.text, message.is_error});
    }
    for (const host::InfoText& text : host.info_panel()) {
        // Each info-panel entry gives up to two lines; empty ones are dropped.
        for (const std::string* line : {&text.line1, &text.line2}) {
            if (!line->empty()) report.info_panel.push_back(*line);
        }
    }
    report.host_calls.total = host.calls().total();
    for (const auto& [name, count] : host.calls().per_name()) report.host_calls.by_name[name] = count;
    report.leaks = Lines(host.LeakReport());
    for (const host::Refusal& refusal : host.refusals()) {
        // A refusal with a negative command is reported with an empty command name.
        report.refusals.push_back(
            {refusal.effect, refusal.cmd < 0 ? "" : host::CommandName(refusal.cmd), refusal.what, refusal.count});
    }
    return report;
}

}  // namespace knotwell::application
