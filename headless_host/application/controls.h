// The controls of an effect instance as project files and expressions name
// them (by name or by index from 1) and as files write their values:
// numbers, points [x, y] and [x, y, z], colours [r, g, b, a] (0 to 255),
// check boxes true/false, popup items, layers and masks by name (0: none),
// arbitrary data as the hex digits of its flattened bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/project/control_ref.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// The index of the control `ref` names, or none with the reason in *error.
std::optional<PF_ParamIndex> FindControl(host::EffectInstance& instance, const project::ControlRef& ref,
                                         std::string* error);
// The same, with RunError at `path` when there is none.
PF_ParamIndex ResolveControl(host::EffectInstance& instance, const project::ControlRef& ref, const std::string& path);

// The control's name, or its index as digits when it has none (the "ON"
// box of Knotwell): how results and messages name it.
std::string ControlLabel(const host::EffectInstance& instance, PF_ParamIndex index);

// The items of a popup, first item first.
std::vector<std::string> PopupItems(const PF_ParamDef& def);

// Where a control's effect sits: the composition whose layers a layer
// control names, the layer whose masks a path control names.
struct ControlPlace {
    const project::Composition& comp;
    const project::Layer& layer;
};

// A file's value as the control's stream holds it; RunError at `path` when
// its shape or range does not fit the control, at the composition's
// resolution (see FixedRangeProblem).
project::StreamValue StreamValueOf(const PF_ParamDef& def, const project_file::ControlValue& value,
                                   const std::string& path, const ControlPlace& place);
// An arbitrary-data control's value: the bytes its hex digits give;
// RunError at `path` for any other value.
host::FlatBytes ArbitraryBytesOf(const project_file::ControlValue& value, const std::string& path);

// Points (at the render resolution) and angles reach a plug-in as 16.16
// fixed-point numbers, which end at +-32768: a value beyond would be held
// at that edge without a word. What is wrong with `value`, or nothing.
std::optional<std::string> FixedRangeProblem(const PF_ParamDef& def, const project::StreamValue& value,
                                             const project::Composition& comp);
// A stream's value as a file writes it (not an arbitrary-data control's:
// its value is the plug-in's to flatten).
project_file::ControlValue FileValueOf(const PF_ParamDef& def, const project::StreamValue& value,
                                       const ControlPlace& place);

}  // namespace knotwell::application
