#include "headless_host/application/step_player.h"

#include <algorithm>
#include <optional>
#include <string>

#include "headless_host/application/control_setting.h"
#include "headless_host/application/controls.h"
#include "headless_host/application/instance_ref.h"
#include "headless_host/application/open_project.h"
#include "headless_host/application/run_error.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/project_file/json_path.h"

namespace knotwell::application {
namespace {

using project_file::FieldPath;

constexpr std::string_view kBaker = "Knotwell Baker";
constexpr std::string_view kExecute = "Execute";

// What had gone wrong before a step began.
struct Failures {
    std::size_t expressions;
    std::size_t host;
};

Failures FailuresSoFar(const Run& run) {
    return {run.host().expression_errors().size(), run.host().host_failures().size()};
}

// A failing expression, or the host failing to serve a plug-in (out of
// memory for an image), ends the step with the first error, once the
// command or frame it happened in is done.
void EndIfStepFailed(const Run& run, const Failures& before, const std::string& step_path) {
    if (run.host().host_failures().size() > before.host) {
        throw RunError(step_path, run.host().host_failures()[before.host]);
    }
    if (run.host().expression_errors().size() > before.expressions) {
        throw RunError(step_path, run.host().expression_errors()[before.expressions]);
    }
}

void Render(Run& run, model::Layer& layer, const project_file::RenderStep& render, const Failures& before,
            const std::string& step_path) {
    const int first = render.all ? 0 : render.first;
    const int last = render.all ? layer.duration / run.project().composition().time_step - 1 : render.last;
    run.progress().Start("rendering frames " + std::to_string(first) + " to " + std::to_string(last), last - first + 1);
    for (int frame = first; frame <= last; ++frame) {
        run.Render(layer, frame);
        EndIfStepFailed(run, before, step_path);
        run.progress().Advance();
    }
    run.progress().Finish();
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
void Execute(Run& run, model::Layer& layer, const project_file::ExecuteStep& execute, const std::string& path) {
    host::EffectInstance& instance = FindInstance(run.project(), layer, execute.effect, path);
    const std::optional<OneShot> one_shot = FindOneShot(instance);
    if (!one_shot) {
        throw RunError(path, "\"" + run.project().InstanceName(layer, instance.effect()) +
                                 "\" has no control with an \"Execute\" item");
    }
    const bool bake = instance.type().display_name() == kBaker;
    run.progress().Start(bake ? "baking" : "executing", 1);
    instance.SetControl(one_shot->index, one_shot->execute_item);
    // The live shapes end where the bake begins.
    if (bake) run.MarkBaked(layer);
    const model::Ticks step = run.project().composition().time_step;
    const int frames = layer.duration / step;
    run.Render(layer, std::clamp(run.project().LayerTimeNow(layer) / step, 0, frames - 1));
    run.progress().Advance();
    run.progress().Finish();
}

// The user renames the instance in the Effect Controls panel; the host
// rewrites the expressions that name it and tells the effect nothing.
void Rename(Run& run, model::Layer& layer, const project_file::RenameStep& rename, const std::string& path) {
    host::EffectInstance& instance = FindInstance(run.project(), layer, rename.effect, FieldPath(path, "effect"));
    if (const std::optional<std::string> problem = host::InstanceNameProblem(rename.name)) {
        throw RunError(FieldPath(path, "name"), *problem);
    }
    run.project().RenameInstance(layer, instance.effect(), rename.name);
}

void Play(Run& run, const project_file::Step& step, const Failures& before) {
    model::Layer& layer = run.project().composition().layers.at(static_cast<std::size_t>(step.layer));
    const std::string& path = step.path.text;
    if (const auto* apply = std::get_if<project_file::ApplyStep>(&step.action)) {
        AddEffect(run, layer, apply->effect, Arrival::kApplied);
    } else if (const auto* set = std::get_if<project_file::SetStep>(&step.action)) {
        const std::string set_path = FieldPath(path, "set");
        host::EffectInstance& instance = FindInstance(run.project(), layer, set->effect, FieldPath(set_path, "effect"));
        ApplySetting(run, instance, set->setting, {FieldPath(set_path, "control"), FieldPath(set_path, "value")},
                     Change::kAsUser);
    } else if (const auto* render = std::get_if<project_file::RenderStep>(&step.action)) {
        Render(run, layer, *render, before, path);
    } else if (const auto* execute = std::get_if<project_file::ExecuteStep>(&step.action)) {
        Execute(run, layer, *execute, FieldPath(path, "execute"));
    } else if (const auto* time = std::get_if<project_file::TimeStep>(&step.action)) {
        run.project().SetCurrentTime(layer.start + time->frame * run.project().composition().time_step);
    } else {
        Rename(run, layer, std::get<project_file::RenameStep>(step.action), FieldPath(path, "rename"));
    }
}

}  // namespace

void PlaySteps(Run& run, const std::vector<project_file::Step>& steps) {
    for (const project_file::Step& step : steps) {
        const Failures before = FailuresSoFar(run);
        Play(run, step, before);
        EndIfStepFailed(run, before, step.path.text);
    }
}

}  // namespace knotwell::application
