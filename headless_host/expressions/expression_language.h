// The host's two expression engines, as Project Settings ▸ Expressions
// chooses them: the Legacy ExtendScript engine, the only one before CC 2019
// (16.0), and the JavaScript engine, the default for new projects from it.
#pragma once

#include <optional>
#include <string_view>

namespace knotwell::expressions {

enum class ExpressionLanguage {
    kLegacy,
    kJavaScript
};

// The name a project file and the command line give it.
constexpr std::string_view ExpressionLanguageName(ExpressionLanguage language) {
    return language == ExpressionLanguage::kLegacy ? "legacy" : "javascript";
}

// The engine as a user knows it, with the language it reads here.
constexpr std::string_view ExpressionLanguageTitle(ExpressionLanguage language) {
    return language == ExpressionLanguage::kLegacy ? "the legacy ExtendScript engine (ECMAScript 3)"
                                                   : "the JavaScript engine (read here as ECMAScript 5.1)";
}

constexpr std::optional<ExpressionLanguage> ExpressionLanguageNamed(std::string_view name) {
    if (name == "legacy") return ExpressionLanguage::kLegacy;
    if (name == "javascript") return ExpressionLanguage::kJavaScript;
    return std::nullopt;
}

}  // namespace knotwell::expressions
