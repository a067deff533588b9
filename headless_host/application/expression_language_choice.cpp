/*
 * Picks a run's expression engine from the name a user gave and the host's release: no name gives
 * the release's default, and an unknown name or an engine the release lacks gives none, with the
 * reason in *error.
 */
#include "headless_host/application/expression_language_choice.h"

#include "headless_host/releases.h"

namespace knotwell::application {

using expressions::ExpressionLanguage;

std::optional<ExpressionLanguage> ChooseExpressionLanguage(std::string_view asked, host::InterfaceVersion release,
                                                           std::string* error) {
    // Releases from kJavaScriptExpressionsFrom on offer both engines; earlier ones offer only the
    // legacy one.
    const bool has_javascript = release >= host::kJavaScriptExpressionsFrom;
    if (asked.empty()) return has_javascript ? ExpressionLanguage::kJavaScript : ExpressionLanguage::kLegacy;
    const std::optional<ExpressionLanguage> language = expressions::ExpressionLanguageNamed(asked);
    if (!language) {
        *error = "\"" + std::string(asked) + "\" is no expression engine: \"javascript\" or \"legacy\"";
        return std::nullopt;
    }
    // A known name can still be refused: JavaScript on an earlier release fails, while legacy is
    // accepted in every release.
    if (*language == ExpressionLanguage::kJavaScript && !has_javascript) {
        *error = "the JavaScript engine exists only " + host::SinceText(host::kJavaScriptExpressionsFrom) +
                 "; the host plays " + host::ReleaseText(release) + ", which has only the legacy engine";
        return std::nullopt;
    }
    return language;
}

}  // namespace knotwell::application
