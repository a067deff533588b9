#include "headless_host/check/isolated_check.h"

#include <cstdio>
#include <string_view>

#include "headless_host/check/check_library.h"
#include "headless_host/check/child_process.h"
#include "headless_host/core/outside_access.h"
#include "headless_host/loading/plugin_library.h"

namespace knotwell::check {
namespace {

constexpr std::string_view kStarted = "started ";
// After a started line: what the render renders with.
constexpr std::string_view kDuring = "during ";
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

// What ended a crashed child: a signal, or on Windows an exception.
#ifdef _WIN32
std::string Crash(int code) {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(code));
    return text;
}
#else
std::string Crash(int code) { return "signal " + std::to_string(code); }
#endif

// How the child ended, as a finding on the last command it started; none
// for an ordinary end (exit code 0 or 1).
std::string Ending(const ChildEnd& end, const std::string& last, std::chrono::seconds limit) {
    switch (end.kind) {
        case ChildEnd::Kind::kExited:
            if (end.code == 0 || end.code == 1) return {};
            return last + ": the check ended with exit code " + std::to_string(end.code);
        case ChildEnd::Kind::kSignalled:
            return last + ": crashed (" + Crash(end.code) + ")";
        case ChildEnd::Kind::kTimedOut:
            return last + ": did not finish within " + std::to_string(limit.count()) + " s";
        case ChildEnd::Kind::kNotStarted:
            break;
    }
    return "load: no process could be started for the check";
}

}  // namespace

bool CheckHere(const std::filesystem::path& library, const CheckSettings& settings, std::ostream& out) {
    bool clean = true;
    host::ReportOutsideAccesses(host::FaultStream::kOut, kFatal);
    CheckLibrary(library, settings,
                 {[&](const std::string& command, const std::string& context) {
                      const std::string line = OneLine(command);
                      host::NameOutsidePlace(line + ": ");
                      out << kStarted << line << "\n";
                      if (!context.empty()) out << kDuring << OneLine(context) << "\n";
                      out.flush();
                  },
                  [&](const std::string& finding) {
                      clean = false;
                      out << kFinding << OneLine(finding) << std::endl;
                  },
                  [&](const std::string& note) { out << kNote << OneLine(note) << std::endl; },
                  [&](const std::string& what) { out << kRefused << OneLine(what) << std::endl; }});
    return clean;
}

PluginReport CheckIsolated(const std::filesystem::path& library, int level,
                           std::optional<host::InterfaceVersion> release, bool trace, std::chrono::seconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::optional<host::InterfaceVersion> declared = DeclaredRelease(library);
    PluginReport report{library, release ? release : declared, !release, {}, {}, 0};
    std::vector<std::string> args = {"check", "--one", "--level", std::to_string(level)};
    if (release) args.insert(args.end(), {"--release", host::InterfaceText(*release)});
    if (trace) args.push_back("--trace");
    args.push_back(library.string());
    // The last command started, what it rendered with and what the host
    // refused during it: the circumstances of a crash.
    std::string last = "load", during, fatal;
    std::vector<std::string> refused;
    const ChildEnd end = RunChild(CurrentProgram(), args, limit, [&](const std::string& line) {
        const auto rest = [&](std::string_view kind) { return line.substr(kind.size()); };
        if (line.starts_with(kStarted)) {
            last = rest(kStarted);
            during.clear();
            refused.clear();
        }
        if (line.starts_with(kDuring)) during = rest(kDuring);
        if (line.starts_with(kRefused)) refused.push_back(rest(kRefused));
        if (line.starts_with(kFinding)) report.findings.push_back(rest(kFinding));
        if (line.starts_with(kNote)) report.notes.push_back(rest(kNote));
        if (line.starts_with(kFatal)) fatal = rest(kFatal);
    });
    const std::string ending = fatal.empty() ? Ending(end, last, limit) : fatal;
    if (!ending.empty()) report.findings.push_back(ending + Circumstances(during, refused));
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
