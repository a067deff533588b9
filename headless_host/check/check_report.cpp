#include "headless_host/check/check_report.h"

#include <nlohmann/json.hpp>

#include "headless_host/releases.h"

namespace knotwell::check {

void WriteCheckReport(std::ostream& out, const std::vector<PluginReport>& reports) {
    nlohmann::json plugins = nlohmann::json::array();
    for (const PluginReport& report : reports) {
        nlohmann::json plugin = {{"path", report.path.string()},
                                 {"declared_release", report.declared},
                                 {"findings", report.findings},
                                 {"notes", report.notes},
                                 {"seconds", report.seconds}};
        if (report.release) {
            plugin["release"] = host::ReleaseText(*report.release);
            plugin["interface"] = host::InterfaceText(*report.release);
        }
        plugins.push_back(plugin);
    }
    // A plug-in's text need not be UTF-8: such bytes become U+FFFD.
    out << nlohmann::json{{"plugins", plugins}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace knotwell::check
