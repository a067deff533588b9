#include "headless_host/check/isolated_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "headless_host/check/check_library.h"
#include "headless_host/check/child_process.h"
#include "headless_host/check/finding_json.h"
#include "headless_host/core/outside_access.h"
#include "headless_host/loading/plugin_library.h"

namespace knotwell::check {
namespace {

// Each line the child tells is one of these, then a JSON record or a text.
constexpr std::string_view kStarted = "started ";
constexpr std::string_view kRefused = "refused ";
constexpr std::string_view kFinding = "finding ";
constexpr std::string_view kNote = "note ";
// The child's last word when a plug-in reached outside an image: the
// finding that stands for its crash.
constexpr std::string_view kFatal = "fatal ";

// A text a plug-in gave may hold line breaks; each told item is one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// JSON on one line; a plug-in's text need not be UTF-8: such bytes become U+FFFD.
std::string Record(const nlohmann::json& record) {
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The command the child started last, what it rendered with, and what
// the host refused during it: the circumstances of a crash.
struct LastCommand {
    std::string command = "load";
    std::string failing;
    std::optional<RenderSettings> settings;
    std::vector<std::string> refused;

    std::string Place() const { return command + failing; }
    Finding Ending(const char* kind, const std::string& what) const {
        return {kind, Place(), command.starts_with("PF_Cmd_") ? std::optional(command) : std::nullopt,
                what + Circumstances(settings, refused), settings};
    }
};

// How the child ended, as a finding on the last command it started; none
// for an ordinary end (exit code 0 or 1).
std::optional<Finding> Ending(const ChildEnd& end, const LastCommand& last, std::chrono::seconds limit) {
    switch (end.kind) {
        case ChildEnd::Kind::kExited:
            if (end.code == 0 || end.code == 1) return std::nullopt;
            return last.Ending(kind::kCrash, "the check ended with exit code " + std::to_string(end.code));
        case ChildEnd::Kind::kSignalled:
            return last.Ending(kind::kCrash, "crashed, " + SignalText(end.code));
        case ChildEnd::Kind::kTimedOut:
            return last.Ending(kind::kHang, "did not finish within " + std::to_string(limit.count()) + " s");
        case ChildEnd::Kind::kNotStarted:
            break;
    }
    return std::nullopt;
}

// Why `library` cannot be read, in the system's words; none when it can.
std::optional<std::string> Unreadable(const std::filesystem::path& library) {
    std::error_code error;
    if (std::filesystem::is_directory(library, error)) return "is a folder, not a library";
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(library.string().c_str(), "rb"), std::fclose);
    if (!file) return std::strerror(errno);
    return std::nullopt;
}

}  // namespace

bool CheckHere(const std::filesystem::path& library, const CheckSettings& settings, std::ostream& out) {
    bool clean = true;
    host::ReportOutsideAccesses(host::FaultStream::kOut, kFatal);
    CheckLibrary(
        library, settings,
        {[&](const std::string& command, const std::string& failing, const std::optional<RenderSettings>& render) {
             host::NameOutsidePlace(OneLine(command + failing) + ": ");
             out << kStarted << Record({{"command", command}, {"failing", failing}, {"settings", ToJson(render)}})
                 << "\n";
             out.flush();
         },
         [&](const Finding& finding) {
             clean = false;
             out << kFinding << Record(ToJson(finding)) << std::endl;
         },
         [&](const Finding& note) { out << kNote << Record(ToJson(note)) << std::endl; },
         [&](const std::string& what) { out << kRefused << OneLine(what) << std::endl; }});
    return clean;
}

PluginReport CheckIsolated(const std::filesystem::path& library, int level,
                           std::optional<host::InterfaceVersion> release, bool trace, std::chrono::seconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PluginReport report{library, release, !release, PluginReport::Outcome::kChecked, {}, {}, {}, 0};
    if (const std::optional<std::string> reason = Unreadable(library)) {
        report.outcome = PluginReport::Outcome::kUnreadable;
        report.problem = *reason;
        return report;
    }
    if (!release) report.release = DeclaredRelease(library);
    std::vector<std::string> args = {"check", "--one", "--level", std::to_string(level)};
    if (release) args.insert(args.end(), {"--release", host::InterfaceText(*release)});
    if (trace) args.push_back("--trace");
    args.push_back(library.string());
    LastCommand last;
    std::string fatal;
    const ChildEnd end = RunChild(CurrentProgram(), args, limit, [&](const std::string& line) {
        const auto rest = [&](std::string_view kind) { return line.substr(kind.size()); };
        if (line.starts_with(kRefused)) last.refused.push_back(rest(kRefused));
        if (line.starts_with(kFatal)) fatal = rest(kFatal);
        const auto record = [&](std::string_view kind) { return nlohmann::json::parse(rest(kind), nullptr, false); };
        try {
            if (line.starts_with(kStarted)) {
                const nlohmann::json started = record(kStarted);
                last = {started.at("command").get<std::string>(),
                        started.at("failing").get<std::string>(),
                        SettingsFromJson(started.at("settings")),
                        {}};
            }
            if (line.starts_with(kFinding)) report.findings.push_back(FindingFromJson(record(kFinding)));
            if (line.starts_with(kNote)) report.notes.push_back(FindingFromJson(record(kNote)));
        } catch (const nlohmann::json::exception&) {
            // Not one of the child's records: the plug-in's own output.
        }
    });
    if (end.kind == ChildEnd::Kind::kNotStarted) {
        report.outcome = PluginReport::Outcome::kToolFailure;
        report.problem = "no process could be started for the check";
    } else if (!fatal.empty()) {
        const std::string place = last.Place() + ": ";
        report.findings.push_back(
            last.Ending(kind::kOutsideImage, fatal.starts_with(place) ? fatal.substr(place.size()) : fatal));
    } else if (std::optional<Finding> ending = Ending(end, last, limit)) {
        report.findings.push_back(std::move(*ending));
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

std::optional<host::InterfaceVersion> DeclaredRelease(const std::filesystem::path& library) {
    std::string error;
    const auto properties = host::ReadPropertyList(library, &error);
    if (!properties) return std::nullopt;
    return host::InterfaceVersion{properties->spec_version_major, properties->spec_version_minor};
}

}  // namespace knotwell::check
