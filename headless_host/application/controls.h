// The controls of an effect instance as project files and expressions name
// them (by name or by index from 1) and as files write their values:
// numbers, points [x, y] and [x, y, z], colours [r, g, b, a] (0 to 255),
// check boxes true/false, popup items, layers and masks by name (0: none),
// arbitrary data as the hex digits of its flattened bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "headless_host/evaluation/control_names.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

using host::ControlLabel;
using host::FindControl;
using host::FixedRangeProblem;

// The index of the control `ref` names (host::FindControl), with RunError
// at `path` when there is none.
PF_ParamIndex ResolveControl(host::EffectInstance& instance, const model::ControlRef& ref, const std::string& path);

// The items of a popup, first item first.
std::vector<std::string> PopupItems(const PF_ParamDef& def);

// Where a control's effect sits: the composition whose layers a layer
// control names, the layer whose masks a path control names.
struct ControlPlace {
    const model::Composition& comp;
    const model::Layer& layer;
};

// A file's value as the control's stream holds it; RunError at `path` when
// its shape or range does not fit the control, at the composition's
// resolution (see FixedRangeProblem).
model::StreamValue StreamValueOf(const PF_ParamDef& def, const project_file::ControlValue& value,
                                 const std::string& path, const ControlPlace& place);
// An arbitrary-data control's value: the bytes its hex digits give;
// RunError at `path` for any other value.
host::FlatBytes ArbitraryBytesOf(const project_file::ControlValue& value, const std::string& path);

// A stream's value as a file writes it (not an arbitrary-data control's:
// its value is the plug-in's to flatten).
project_file::ControlValue FileValueOf(const PF_ParamDef& def, const model::StreamValue& value,
                                       const ControlPlace& place);

}  // namespace knotwell::application
