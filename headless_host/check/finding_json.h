// Findings and render settings as JSON, for the report and for the line
// protocol between the check and its child process.
#pragma once

#include <nlohmann/json.hpp>

#include "headless_host/check/finding.h"

namespace knotwell::check {

// {"kind", "place", "command", "what", "settings", "hint"}.
nlohmann::json ToJson(const Finding& finding);
// std::runtime_error (nlohmann's exceptions) on a record that is not one.
Finding FindingFromJson(const nlohmann::json& record);

nlohmann::json ToJson(const std::optional<RenderSettings>& settings);
std::optional<RenderSettings> SettingsFromJson(const nlohmann::json& record);

}  // namespace knotwell::check
