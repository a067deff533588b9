#include "headless_host/cli/check_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "headless_host/check/check_report.h"
#include "headless_host/cli/output_file.h"
#include "headless_host/cli/progress.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/releases.h"

namespace knotwell::cli {

namespace {

// The releases a library is checked in: its own, then those asked for of
// its generation, each once; the others named in `skipped`.
std::vector<std::optional<host::InterfaceVersion>> ReleasesOf(const std::filesystem::path& plugin,
                                                              const std::vector<host::InterfaceVersion>& asked,
                                                              std::vector<host::InterfaceVersion>& skipped) {
    std::vector<std::optional<host::InterfaceVersion>> releases = {std::nullopt};
    const std::optional<host::InterfaceVersion> declared = check::DeclaredRelease(plugin);
    if (!declared) return releases;
    for (const host::InterfaceVersion release : asked) {
        if (host::GenerationOf(release) != host::GenerationOf(*declared)) {
            skipped.push_back(release);
        } else if (release != *declared && std::find(releases.begin(), releases.end(), release) == releases.end()) {
            releases.push_back(release);
        }
    }
    return releases;
}

// "[CC 2015 (interface 13.9)] " before what a release asked for found;
// nothing in the library's own release.
std::string Tag(const check::PluginReport& report) {
    return report.declared || !report.release ? "" : "[" + host::ReleaseText(*report.release) + "] ";
}

void Print(const check::PluginReport& report, int level, std::ostream& out) {
    const std::string name = Printable(report.path.string()) + ": " + Tag(report);
    if (report.outcome != check::PluginReport::Outcome::kChecked) {
        out << name << (report.outcome == check::PluginReport::Outcome::kUnreadable ? "not read: " : "not checked: ")
            << Printable(report.problem) << std::endl;
        return;
    }
    for (const check::Finding& finding : report.findings) out << name << Printable(FindingText(finding)) << "\n";
    for (const check::Finding& note : report.notes) out << name << "note: " << Printable(FindingText(note)) << "\n";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", report.seconds);
    const std::size_t count = report.findings.size();
    out << name << (count == 0 ? "no" : std::to_string(count)) << (count == 1 ? " finding" : " findings")
        << " at level " << level << " in " << seconds;
    if (report.declared && report.release) out << ", in its own release " << host::ReleaseText(*report.release);
    out << std::endl;
}

// The exit code the totals make: a library the tool could not check over
// one not read over findings.
ExitCode ExitCodeOf(const check::CheckTotals& totals) {
    if (totals.not_checked > 0) return kExitToolFailure;
    if (totals.unreadable > 0) return kExitUsage;
    return totals.with_findings > 0 ? kExitFindings : kExitOk;
}

}  // namespace

ExitCode CheckPlugins(const CheckOptions& options, std::ostream& standard_output, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    if (!options.json.empty()) {
        if (const std::optional<std::string> failure = ProbeOutputFile(options.json)) {
            err << "knotwell-host: " << Printable(*failure) << "\n";
            return kExitUsage;
        }
    }
    // With the JSON on standard output, the report's lines go beside it.
    std::ostream& out = options.json == "-" ? err : standard_output;
    std::vector<host::InterfaceVersion> skipped;
    std::vector<std::vector<std::optional<host::InterfaceVersion>>> runs;
    long total = 0;
    for (const std::filesystem::path& plugin : options.plugins) {
        total += static_cast<long>(runs.emplace_back(ReleasesOf(plugin, options.releases, skipped)).size());
    }
    for (const host::InterfaceVersion release : options.releases) {
        if (std::find(skipped.begin(), skipped.end(), release) == skipped.end()) continue;
        out << "skipped " << host::ReleaseText(release) << " for the libraries of the other generation\n";
    }
    Progress progress(err, options.progress);
    progress.Start("check", total);
    check::CheckRun run{options.level, options.releases, {}, 0};
    for (std::size_t i = 0; i < options.plugins.size(); ++i) {
        for (const std::optional<host::InterfaceVersion>& release : runs[i]) {
            const check::PluginReport& report = run.reports.emplace_back(
                check::CheckIsolated(options.plugins[i], options.level, release, options.trace, options.timeout));
            Print(report, options.level, out);
            progress.Advance();
        }
    }
    progress.Finish();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const check::CheckTotals totals = check::Totals(run.reports);
    out << check::Verdict(totals, run.seconds) << std::endl;
    if (!options.json.empty()) {
        if (const std::optional<std::string> failure = WriteOutputFile(
                options.json, standard_output, [&](std::ostream& file) { check::WriteCheckReport(file, run); })) {
            err << "knotwell-host: " << Printable(*failure) << "\n";
            return kExitToolFailure;
        }
    }
    return ExitCodeOf(totals);
}

}  // namespace knotwell::cli
