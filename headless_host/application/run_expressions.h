// What the expressions of one run share: one engine for every expression,
// of the language the project uses, and the streams whose expressions are
// being evaluated, outermost first (a cycle is found among them).
#pragma once

#include <memory>
#include <vector>

#include "headless_host/evaluation/project.h"
#include "headless_host/expressions/expression_engine.h"
#include "headless_host/host.h"

namespace knotwell::application {

struct RunExpressions {
    RunExpressions(host::Host& run_host, expressions::ExpressionLanguage language)
        : host(run_host),
          project(run_host.project()),
          engine(std::make_shared<expressions::ExpressionEngine>(language)) {}

    host::Host& host;
    host::Project& project;
    std::shared_ptr<expressions::ExpressionEngine> engine;
    std::vector<const project::Stream*> evaluating;
};

}  // namespace knotwell::application
