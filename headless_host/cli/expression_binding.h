// Expressions on controls and mask paths, as the application evaluates
// them: the run's one engine, `time` in composition seconds, and
// effect("Name")(control) reading an instance of the same layer by its
// name, a control by its name or index, at the time evaluated and after
// that control's own expression.
#pragma once

#include <string>

#include "headless_host/application/run_expressions.h"

namespace knotwell::cli {

// Puts `source` on the control; an empty source removes its expression.
void BindExpression(application::RunExpressions& state, host::EffectInstance& instance, PF_ParamIndex index,
                    const std::string& source);

// Puts `source` on the mask's path. A failing evaluation is recorded with
// the layer, mask and time, and gives the shape before the expression, as
// After Effects shows a broken expression.
void BindMaskExpression(application::RunExpressions& state, project::Layer& layer, project::Mask& mask,
                        const std::string& source);

// Either of the above, for the stream a plug-in names (Project's binder).
void BindStreamExpression(application::RunExpressions& state, const host::StreamTarget& target,
                          const std::string& source);

}  // namespace knotwell::cli
