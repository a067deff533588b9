#include "headless_host/check/finding_json.h"

namespace knotwell::check {

nlohmann::json ToJson(const std::optional<RenderSettings>& settings) {
    if (!settings) return nullptr;
    return {{"size", settings->size}, {"depth", settings->depth}, {"controls", settings->controls}};
}

std::optional<RenderSettings> SettingsFromJson(const nlohmann::json& record) {
    if (record.is_null()) return std::nullopt;
    return RenderSettings{record.at("size").get<std::string>(), record.at("depth").get<std::string>(),
                          record.at("controls").get<std::string>()};
}

nlohmann::json ToJson(const Finding& finding) {
    return {{"kind", finding.kind},
            {"place", finding.place},
            {"command", finding.command ? nlohmann::json(*finding.command) : nlohmann::json(nullptr)},
            {"what", finding.what},
            {"settings", ToJson(finding.settings)},
            {"hint", HintFor(finding.kind)}};
}

Finding FindingFromJson(const nlohmann::json& record) {
    const nlohmann::json& command = record.at("command");
    return {record.at("kind").get<std::string>(), record.at("place").get<std::string>(),
            command.is_null() ? std::nullopt : std::optional(command.get<std::string>()),
            record.at("what").get<std::string>(), SettingsFromJson(record.at("settings"))};
}

}  // namespace knotwell::check
