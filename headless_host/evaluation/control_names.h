// An effect instance's controls as a user and an expression name them: by
// name or by index from 1; and what a value set on one would lose on its
// way to the plug-in.
#pragma once

#include <optional>
#include <string>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/model/control_ref.h"

namespace knotwell::host {

// The index of the control `ref` names, or none with the reason in *error.
std::optional<PF_ParamIndex> FindControl(EffectInstance& instance, const model::ControlRef& ref, std::string* error);

// The control's name as the Effect Controls panel shows it (a check box
// declared without a name by the label beside it, Knotwell's "ON"), or
// its index as digits when it has none: how results and messages name it.
std::string ControlLabel(const EffectInstance& instance, PF_ParamIndex index);

// Points (at the render resolution) and angles reach a plug-in as 16.16
// fixed-point numbers, which end at +-32768: a value beyond would be held
// at that edge without a word. What is wrong with `value`, or nothing.
std::optional<std::string> FixedRangeProblem(const PF_ParamDef& def, const model::StreamValue& value,
                                             const model::Composition& comp);

}  // namespace knotwell::host
