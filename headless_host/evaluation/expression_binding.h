// Expressions on controls and mask paths, as the host evaluates them: one
// engine for the project, `time` in composition seconds, and
// effect("Name")(control) reading an instance of the same layer by its
// name, a control by its name or index, at the time evaluated and after
// that control's own expression. The project keeps one when it takes
// expressions (Project::UseExpressions).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "headless_host/evaluation/project.h"
#include "headless_host/expressions/expression_engine.h"
#include "headless_host/expressions/stream_expression.h"

namespace knotwell::host {

class ExpressionBinding {
public:
    ExpressionBinding(Host& host, Project& project, expressions::ExpressionLanguage language);
    ExpressionBinding(const ExpressionBinding&) = delete;
    ExpressionBinding& operator=(const ExpressionBinding&) = delete;

    // Puts `source` on the control; an empty source removes its expression.
    void BindControl(EffectInstance& instance, PF_ParamIndex index, const std::string& source);
    // Puts `source` on the mask's path. A failing evaluation is recorded with
    // the layer, mask and time, and gives the shape before the expression, as
    // After Effects shows a broken expression.
    void BindMask(model::Layer& layer, model::Mask& mask, const std::string& source);
    // Either of the above, for the stream a plug-in names through the
    // stream suite; std::runtime_error for a stream that is neither.
    void Bind(const StreamTarget& target, const std::string& source);

private:
    model::Expression Tracked(const model::Stream& stream, model::Expression expression);
    expressions::StreamReaders ReadersOf(model::Layer& layer);
    expressions::ExpressionTiming TimingOf(const model::Layer& layer) const;

    Host& host_;
    Project& project_;
    std::shared_ptr<expressions::ExpressionEngine> engine_;
    // The streams whose expressions are being evaluated, outermost first.
    std::vector<const model::Stream*> evaluating_;
};

}  // namespace knotwell::host
