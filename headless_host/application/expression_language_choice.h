// The expression engine of a run, chosen as the application chooses it:
// Project Settings ▸ Expressions, where the release has a choice. Before
// CC 2019 (16.0, interface 13.16) there is only the legacy engine; from
// it the JavaScript engine is the default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "headless_host/expressions/expression_language.h"
#include "headless_host/generation.h"

namespace knotwell::application {

// The engine `asked` names ("javascript" or "legacy"; empty: the
// release's default) in `release`; none, with the reason in *error, when
// the release has no such engine.
std::optional<expressions::ExpressionLanguage> ChooseExpressionLanguage(std::string_view asked,
                                                                        host::InterfaceVersion release,
                                                                        std::string* error);

}  // namespace knotwell::application
