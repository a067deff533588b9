#include "headless_host/check/isolated_check.h"

#include <cstdio>
#include <string_view>

#include "headless_host/check/check_library.h"
#include "headless_host/check/child_process.h"
#include "headless_host/core/outside_access.h"

namespace knotwell::check {
namespace {

constexpr std::string_view kStarted = "started ";
constexpr std::string_view kFinding = "finding ";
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

bool CheckHere(const std::filesystem::path& library, int level, std::ostream& out) {
    bool clean = true;
    host::ReportOutsideAccesses(host::FaultStream::kOut, kFatal);
    CheckLibrary(library, level,
                 {[&](const std::string& command) {
                      const std::string line = OneLine(command);
                      host::NameOutsidePlace(line + ": ");
                      out << kStarted << line << std::endl;
                  },
                  [&](const std::string& finding) {
                      clean = false;
                      out << kFinding << OneLine(finding) << std::endl;
                  }});
    return clean;
}

PluginReport CheckIsolated(const std::filesystem::path& library, int level, std::chrono::seconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    PluginReport report{library, {}, 0};
    std::string last = "load", fatal;
    const ChildEnd end = RunChild(CurrentProgram(), {"check", "--one", "--level", std::to_string(level), library.string()},
                                  limit, [&](const std::string& line) {
                                      if (line.starts_with(kStarted)) last = line.substr(kStarted.size());
                                      if (line.starts_with(kFinding)) report.findings.push_back(line.substr(kFinding.size()));
                                      if (line.starts_with(kFatal)) fatal = line.substr(kFatal.size());
                                  });
    if (!fatal.empty()) {
        report.findings.push_back(fatal);
    } else if (const std::string ending = Ending(end, last, limit); !ending.empty()) {
        report.findings.push_back(ending);
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

}  // namespace knotwell::check
