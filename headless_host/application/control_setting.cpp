#include "headless_host/application/control_setting.h"

#include "headless_host/application/controls.h"
#include "headless_host/application/run_error.h"
#include "headless_host/evaluation/expression_binding.h"
#include "headless_host/project_file/json_path.h"

namespace knotwell::application {
namespace {

void SetValue(host::Project& project, host::EffectInstance& instance, PF_ParamIndex index,
              const model::StreamValue& value, Change change) {
    if (change == Change::kQuiet) {
        project.SetValue(instance.Target(index), project.LayerTimeNow(instance.layer()), value);
    } else {
        instance.SetControl(index, value);
    }
}

// Through the plug-in's unflatten; a user's change is told only when the
// plug-in's compare finds the value changed.
void SetArbitrary(host::EffectInstance& instance, PF_ParamIndex index, const host::FlatBytes& bytes,
                  const std::string& path, Change change) {
    bool changed = false;
    try {
        changed = instance.SetArbitrary(index, bytes);
    } catch (const std::invalid_argument& refused) {
        throw RunError(path, refused.what());
    }
    if (changed && change == Change::kAsUser) instance.TellUserChanged(index);
}

}  // namespace

void ApplySetting(Run& run, host::EffectInstance& instance, const project_file::ControlSetting& setting,
                  const SettingPaths& paths, Change change) {
    const PF_ParamIndex index = ResolveControl(instance, setting.control, paths.control);
    const PF_ParamDef& def = instance.Definition(index);
    const ControlPlace place{run.project().composition(), instance.layer()};
    if (setting.value && def.param_type == PF_Param_ARBITRARY_DATA) {
        SetArbitrary(instance, index, ArbitraryBytesOf(*setting.value, paths.value), paths.value, change);
    } else if (setting.value) {
        SetValue(run.project(), instance, index, StreamValueOf(def, *setting.value, paths.value, place), change);
    }

    if (!setting.keyframes.empty() && !host::CanVaryInTime(def)) {
        throw RunError(
            project_file::FieldPath(setting.path.text, "keyframes"),
            "\"" + ControlLabel(instance, index) + "\" holds one value for the whole layer and cannot have keyframes");
    }
    const model::Ticks step = run.project().composition().time_step;
    for (const project_file::ControlKeyframe& key : setting.keyframes) {
        instance.SetKeyframe(index, key.frame * step,
                             StreamValueOf(def, key.value, project_file::FieldPath(key.path.text, "value"), place));
    }
    if (setting.expression && host::IsChosenWhole(def.param_type)) {
        throw RunError(project_file::FieldPath(setting.path.text, "expression"),
                       "\"" + ControlLabel(instance, index) + "\" is chosen, not computed, and takes no expression");
    }
    if (setting.expression) run.project().expressions().BindControl(instance, index, *setting.expression);

    if (change == Change::kAsUser && (!setting.keyframes.empty() || setting.expression)) {
        instance.TellUserChanged(index);
    }
}

}  // namespace knotwell::application
