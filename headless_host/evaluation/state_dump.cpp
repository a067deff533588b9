/*
 * Builds a text dump of the project's state, one block per layer: its masks, then each effect with
 * its parameters, then, when asked, the masks at each frame step. Each parameter line shows where
 * its UI differs from its definition, then either what the instance resolves it to (a layer, a
 * mask or printed arbitrary data) or its stream at the given time. An effect with no instance is
 * marked set down, and its parameters show their streams only.
 */
#include "headless_host/evaluation/state_dump.h"

#include <optional>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/model/layer_dump.h"

namespace knotwell::host {

namespace {

// " shown \"X\" greyed hidden" for what differs from a plain control.
std::string UiState(const model::EffectParam& param, const ParamUi& ui) {
    std::string out;
    // The name is shown only when the UI gives a different name from the parameter's definition.
    if (ui.name != param.name) out += " shown \"" + ui.name + "\"";
    if (ui.ui_flags & PF_PUI_DISABLED) out += " greyed";
    if (ui.hidden) out += " hidden";
    return out;
}

// A layer parameter's layer, a path parameter's mask and arbitrary data as
// the effect prints it; none for a value its stream shows.
std::optional<std::string> NamedValue(EffectInstance& instance, PF_ParamIndex index, model::Ticks time) {
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    switch (instance.Definition(index).param_type) {
        case PF_Param_LAYER: {
            const model::Layer* layer = instance.ChosenLayer(index, time);
            return layer ? "layer " + quoted(layer->name) : "no layer";
        }
        case PF_Param_PATH: {
            // A path parameter's value is a 1-based mask position stored as a double. With three
            // masks, 2 picks masks[1]; 0, or a value past the last mask, prints "no mask".
            const auto position = static_cast<std::size_t>(std::get<double>(instance.Control(index, time)));
            const std::deque<model::Mask>& masks = instance.layer().masks;
            return position >= 1 && position <= masks.size() ? "mask " + quoted(masks[position - 1].name) : "no mask";
        }
        case PF_Param_ARBITRARY_DATA: {
            const std::optional<std::string> text = instance.PrintArbitrary(index);
            // Covers the case where PrintArbitrary gives no text.
            return text ? "data " + quoted(*text) : "data the effect did not print";
        }
        default:
            return std::nullopt;
    }
}

std::string DumpEffect(const Project& project, const model::Effect& effect, std::size_t index, model::Ticks time) {
    EffectInstance* instance = project.InstanceOf(effect);
    std::string out = "  effect " + std::to_string(index) + " \"" + effect.name + "\"";
    out += (effect.flags & AEGP_EffectFlags_ACTIVE) ? "" : " off";
    out += instance ? "\n" : " (set down)\n";
    for (std::size_t p = 0; p < effect.params.size(); ++p) {
        const model::EffectParam& param = effect.params[p];
        // Parameters are numbered from 1, the PF_ParamIndex the instance is asked with.
        out += "    " + std::to_string(p + 1) + " \"" + param.name + "\"";
        const auto param_index = static_cast<PF_ParamIndex>(p + 1);
        if (instance) out += UiState(param, instance->ui(param_index));
        const std::optional<std::string> named = instance ? NamedValue(*instance, param_index, time) : std::nullopt;
        // A resolved name gets its line end here. Otherwise the stream is dumped at `time`, with
        // the deeper indent passed for it.
        out += ": " + (named ? *named + '\n' : model::DumpStream(param.stream, time, "      "));
    }
    return out;
}

}  // namespace

std::string DumpLayerState(const Project& project, const model::Layer& layer, model::Ticks time,
                           const DumpOptions& options) {
    std::string out = "layer \"" + layer.name + "\" at " + std::to_string(time) + '\n';
    out += model::DumpMasks(layer, time, "  ");
    for (std::size_t i = 0; i < layer.effects.size(); ++i) out += DumpEffect(project, layer.effects[i], i, time);
    const model::Ticks step = project.composition().time_step;
    // A zero or negative step would never pass the duration, so frames are listed only when the
    // step is positive.
    if (options.mask_frames && step > 0) {
        for (model::Ticks frame = 0; frame < layer.duration; frame += step) {
            out += "  frame " + std::to_string(frame) + '\n' + model::DumpMasks(layer, frame, "    ");
        }
    }
    return out;
}

std::string DumpProjectState(const Project& project, const DumpOptions& options) {
    std::string out;
    for (const model::Layer& layer : project.composition().layers) {
        // Each layer is dumped at the current time indicator, converted to that layer's own time.
        out += DumpLayerState(project, layer, project.LayerTimeNow(layer), options);
    }
    return out;
}

}  // namespace knotwell::host
