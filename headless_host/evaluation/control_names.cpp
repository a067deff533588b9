#include "headless_host/evaluation/control_names.h"

#include <cmath>
#include <cstring>

#include "headless_host/driving/effect_type.h"
#include "headless_host/suites/call_arguments.h"

namespace knotwell::host {
namespace {

std::string DeclaredName(const PF_ParamDef& def) { return {def.name, strnlen(def.name, sizeof def.name)}; }

// The name the Effect Controls panel shows: the declared one, or for a
// check box declared without one the label beside the box ("ON").
std::string PanelName(const PF_ParamDef& def) {
    std::string name = DeclaredName(def);
    if (name.empty() && def.param_type == PF_Param_CHECKBOX && def.u.bd.u.nameptr) name = def.u.bd.u.nameptr;
    return name;
}

// The largest magnitude a 16.16 number holds, in the units of a value
// scaled by `ratio` on its way to the plug-in.
double FixedLimit(double ratio) { return 32768.0 / (ratio > 0 ? ratio : 1.0); }

double Ratio(const PF_RationalScale& scale) {
    return scale.den == 0 ? 1.0 : static_cast<double>(scale.num) / static_cast<double>(scale.den);
}

}  // namespace

std::optional<PF_ParamIndex> FindControl(EffectInstance& instance, const model::ControlRef& ref, std::string* error) {
    const PF_ParamIndex count = instance.num_params() - 1;
    const std::string& effect = instance.type().display_name();
    if (const int* index = std::get_if<int>(&ref)) {
        if (*index >= 1 && *index <= count) return *index;
        *error = effect + " has controls 1 to " + std::to_string(count) + ", not " + std::to_string(*index);
        return std::nullopt;
    }
    const std::string& name = std::get<std::string>(ref);
    // The declared names first: a label never hides a control's name.
    for (PF_ParamIndex index = 1; index <= count; ++index) {
        if (DeclaredName(instance.Definition(index)) == name) return index;
    }
    for (PF_ParamIndex index = 1; index <= count; ++index) {
        if (PanelName(instance.Definition(index)) == name) return index;
    }
    std::string known;
    for (PF_ParamIndex index = 1; index <= count; ++index)
        known += (index > 1 ? ", " : "") + ControlLabel(instance, index);
    *error = effect + " has no control named \"" + name + "\"; known: " + known;
    return std::nullopt;
}

std::string ControlLabel(const EffectInstance& instance, PF_ParamIndex index) {
    const std::string name = PanelName(instance.Definition(index));
    return name.empty() ? std::to_string(index) : name;
}

std::optional<std::string> FixedRangeProblem(const PF_ParamDef& def, const model::StreamValue& value,
                                             const model::Composition& comp) {
    if (const auto* point = std::get_if<AEGP_TwoDVal>(&value)) {
        const double x_limit = FixedLimit(Ratio(comp.downsample_x)), y_limit = FixedLimit(Ratio(comp.downsample_y));
        if (std::abs(point->x) < x_limit && std::abs(point->y) < y_limit) return std::nullopt;
        return "the point [" + NumberText(point->x) + ", " + NumberText(point->y) +
               "] lies beyond what a point control holds " + "at this resolution: coordinates within +-" +
               NumberText(x_limit) + (x_limit == y_limit ? std::string() : " (x), +-" + NumberText(y_limit) + " (y)");
    }
    if (def.param_type == PF_Param_ANGLE && std::abs(std::get<double>(value)) >= FixedLimit(1)) {
        return "the angle " + NumberText(std::get<double>(value)) +
               " lies beyond what an angle control holds: within +-" + NumberText(FixedLimit(1)) + " degrees";
    }
    return std::nullopt;
}

}  // namespace knotwell::host
