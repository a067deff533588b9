#include "headless_host/cli/step_player.h"

#include <algorithm>
#include <optional>
#include <string>

#include "headless_host/cli/control_setting.h"
#include "headless_host/cli/controls.h"
#include "headless_host/cli/instance_ref.h"
#include "headless_host/cli/project_builder.h"
#include "headless_host/cli/run_error.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/project_file/json_path.h"

namespace knotwell::cli {
namespace {

using project_file::FieldPath;

constexpr std::string_view kBaker = "Knotwell Baker";
constexpr std::string_view kExecute = "Execute";

// What had gone wrong before a step began.
struct Failures {
    std::size_t expressions;
    std::size_t host;
};

Failures FailuresSoFar(const RunState& state) {
    return {state.host.expression_errors().size(), state.host.host_failures().size()};
}

// A failing expression, or the host failing to serve a plug-in (out of
// memory for an image), ends the step with the first error, once the
// command or frame it happened in is done.
void EndIfStepFailed(const RunState& state, const Failures& before, const std::string& step_path) {
    if (state.host.host_failures().size() > before.host) {
        throw RunError(step_path, state.host.host_failures()[before.host]);
    }
    if (state.host.expression_errors().size() > before.expressions) {
        throw RunError(step_path, state.host.expression_errors()[before.expressions]);
    }
}

// One frame, rendered until it settles, then its shapes and image captured
// and the image written.
void RenderFrame(RunState& state, project::Layer& layer, int frame) {
    const host::RenderResult result = state.project.RenderFrame(layer, frame * state.project.composition().time_step);
    ++state.frames_rendered;
    if (!result.settled) ++state.unsettled_frames;
    for (const std::size_t effect : result.unsettling) {
        const std::string name = state.project.InstanceName(layer, layer.effects[effect]);
        if (std::ranges::find(state.unsettling, name) == state.unsettling.end()) state.unsettling.push_back(name);
    }
    // An effect that answered a frame's commands with an error, as the
    // host would show it in an error dialog.
    for (const host::EffectFrame& effect : result.effects) {
        if (effect.pass == result.passes && effect.frame.err() != PF_Err_NONE) {
            ++state.failed_frames;
            break;
        }
    }
    const host::FrameImage* image = result.image ? &*result.image : nullptr;
    state.captures.Capture(state.project, layer, frame, image);
    if (image && state.write_frame) {
        state.write_frame(project::LayerIndex(state.project.composition(), layer), frame, *image);
        ++state.frames_written;
    }
}

void Render(RunState& state, project::Layer& layer, const project_file::RenderStep& render, const Failures& before,
            const std::string& step_path) {
    const int first = render.all ? 0 : render.first;
    const int last = render.all ? layer.duration / state.project.composition().time_step - 1 : render.last;
    state.progress.Start("rendering frames " + std::to_string(first) + " to " + std::to_string(last), last - first + 1);
    for (int frame = first; frame <= last; ++frame) {
        RenderFrame(state, layer, frame);
        EndIfStepFailed(state, before, step_path);
        state.progress.Advance();
    }
    state.progress.Finish();
}

struct OneShot {
    PF_ParamIndex index;
    double execute_item;
};

// The popup used as a push button: the one with an "Execute" item.
std::optional<OneShot> FindOneShot(const host::EffectInstance& instance) {
    for (PF_ParamIndex index = 1; index < instance.num_params(); ++index) {
        const PF_ParamDef& def = instance.Definition(index);
        if (def.param_type != PF_Param_POPUP) continue;
        const std::vector<std::string> items = PopupItems(def);
        const auto found = std::find(items.begin(), items.end(), kExecute);
        if (found != items.end()) return OneShot{index, static_cast<double>(found - items.begin() + 1)};
    }
    return std::nullopt;
}

// The user picks "Execute"; the effect acts on it at its next render,
// which the host makes at once, as after any change.
void Execute(RunState& state, project::Layer& layer, const project_file::ExecuteStep& execute,
             const std::string& path) {
    host::EffectInstance& instance = FindInstance(state.project, layer, execute.effect, path);
    const std::optional<OneShot> one_shot = FindOneShot(instance);
    if (!one_shot) {
        throw RunError(path, "\"" + state.project.InstanceName(layer, instance.effect()) +
                                 "\" has no control with an \"Execute\" item");
    }
    const bool bake = instance.type().display_name() == kBaker;
    state.progress.Start(bake ? "baking" : "executing", 1);
    instance.SetControl(one_shot->index, one_shot->execute_item);
    // The live shapes end where the bake begins.
    if (bake) state.captures.MarkBaked(layer);
    const project::Ticks step = state.project.composition().time_step;
    const int frames = layer.duration / step;
    RenderFrame(state, layer, std::clamp(state.project.LayerTimeNow(layer) / step, 0, frames - 1));
    state.progress.Advance();
    state.progress.Finish();
}

// The user renames the instance in the Effect Controls panel; the host
// rewrites the expressions that name it and tells the effect nothing.
void Rename(RunState& state, project::Layer& layer, const project_file::RenameStep& rename, const std::string& path) {
    host::EffectInstance& instance = FindInstance(state.project, layer, rename.effect, FieldPath(path, "effect"));
    if (const std::optional<std::string> problem = host::InstanceNameProblem(rename.name)) {
        throw RunError(FieldPath(path, "name"), *problem);
    }
    state.project.RenameInstance(layer, instance.effect(), rename.name);
}

void Play(RunState& state, const project_file::Step& step, const Failures& before) {
    project::Layer& layer = state.project.composition().layers.at(static_cast<std::size_t>(step.layer));
    const std::string& path = step.path.text;
    if (const auto* apply = std::get_if<project_file::ApplyStep>(&step.action)) {
        AddEffect(state, layer, apply->effect, Arrival::kApplied);
    } else if (const auto* set = std::get_if<project_file::SetStep>(&step.action)) {
        const std::string set_path = FieldPath(path, "set");
        host::EffectInstance& instance = FindInstance(state.project, layer, set->effect, FieldPath(set_path, "effect"));
        ApplySetting(state, instance, set->setting, {FieldPath(set_path, "control"), FieldPath(set_path, "value")},
                     Change::kAsUser);
    } else if (const auto* render = std::get_if<project_file::RenderStep>(&step.action)) {
        Render(state, layer, *render, before, path);
    } else if (const auto* execute = std::get_if<project_file::ExecuteStep>(&step.action)) {
        Execute(state, layer, *execute, FieldPath(path, "execute"));
    } else {
        Rename(state, layer, std::get<project_file::RenameStep>(step.action), FieldPath(path, "rename"));
    }
}

}  // namespace

void PlaySteps(RunState& state, const std::vector<project_file::Step>& steps) {
    for (const project_file::Step& step : steps) {
        const Failures before = FailuresSoFar(state);
        Play(state, step, before);
        EndIfStepFailed(state, before, step.path.text);
    }
}

}  // namespace knotwell::cli
