/*
 * Turns the reports of a whole check into totals, a one-line verdict and a JSON document. Totals
 * counts libraries by path in sets, so a library checked in several releases counts once, while
 * findings and notes are summed over every report. Verdict builds its text only from the totals it
 * is given, and WriteCheckReport computes its own totals from the run's reports. OutcomeName and
 * Records turn each plug-in's outcome and findings into their JSON form.
 */
#include "headless_host/check/check_report.h"

#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "frame/version.h"
#include "headless_host/check/finding_json.h"
#include "headless_host/releases.h"

namespace knotwell::check {
namespace {

// The singular is chosen only for exactly one: Counted(1, "note", "notes") gives "1 note", and
// Counted(0, ...) gives "0 notes".
std::string Counted(long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// kChecked breaks out of the switch to the return after it, so that every path, including a value
// outside the three listed, ends as "checked".
const char* OutcomeName(PluginReport::Outcome outcome) {
    switch (outcome) {
        case PluginReport::Outcome::kUnreadable:
            return "unreadable";
        case PluginReport::Outcome::kToolFailure:
            return "not-checked";
        case PluginReport::Outcome::kChecked:
            break;
    }
    return "checked";
}

// Findings keep their order; an empty list gives an empty JSON array, never null.
nlohmann::json Records(const std::vector<Finding>& findings) {
    nlohmann::json records = nlohmann::json::array();
    for (const Finding& finding : findings) records.push_back(ToJson(finding));
    return records;
}

}  // namespace

CheckTotals Totals(const std::vector<PluginReport>& reports) {
    // Sets keyed by path: a library reported twice, once in its own release and once in an
    // asked-for one, adds one to libraries, and one to with_findings if either report has
    // findings.
    std::set<std::filesystem::path> all, with_findings, unreadable, not_checked;
    CheckTotals totals;
    for (const PluginReport& report : reports) {
        all.insert(report.path);
        if (!report.findings.empty()) with_findings.insert(report.path);
        if (report.outcome == PluginReport::Outcome::kUnreadable) unreadable.insert(report.path);
        if (report.outcome == PluginReport::Outcome::kToolFailure) not_checked.insert(report.path);
        // These sums are not deduplicated: two reports of one library with 2 findings each give
        // findings 4 but with_findings 1.
        totals.findings += static_cast<long>(report.findings.size());
        totals.notes += static_cast<long>(report.notes.size());
    }
    totals.libraries = static_cast<long>(all.size());
    totals.with_findings = static_cast<long>(with_findings.size());
    totals.unreadable = static_cast<long>(unreadable.size());
    totals.not_checked = static_cast<long>(not_checked.size());
    return totals;
}

std::string Verdict(const CheckTotals& totals, double seconds) {
    const std::string libraries = Counted(totals.libraries, "library", "libraries");
    const std::string notes = Counted(totals.notes, "note", "notes");
    std::string text;
    // Example: with_findings 2, libraries 6, findings 3 and notes 1 give "2 of 6 libraries with
    // findings (3 findings, 1 note)"; the notes part appears only when notes > 0.
    if (totals.with_findings > 0) {
        text = std::to_string(totals.with_findings) + " of " + libraries + " with findings (" +
               Counted(totals.findings, "finding", "findings") + (totals.notes > 0 ? ", " + notes : "") + ")";
    } else {
        text = libraries + ", no findings" + (totals.notes > 0 ? " (" + notes + ")" : "");
    }
    if (totals.unreadable > 0) text += ", " + std::to_string(totals.unreadable) + " not read";
    if (totals.not_checked > 0) text += ", " + std::to_string(totals.not_checked) + " not checked";
    // Notes never fail a check; findings, unread libraries and unchecked libraries each do.
    const bool passed = totals.with_findings == 0 && totals.unreadable == 0 && totals.not_checked == 0;
    char time[32];
    // %.1f rounds to one decimal, so 0.34 seconds shows as ", 0.3 s".
    std::snprintf(time, sizeof time, ", %.1f s", seconds);
    return (passed ? "PASSED: " : "FAILED: ") + text + time;
}

void WriteCheckReport(std::ostream& out, const CheckRun& run) {
    nlohmann::json plugins = nlohmann::json::array();
    for (const PluginReport& report : run.reports) {
        // release and interface start as null and are filled only when the report has a release;
        // an empty problem string becomes null. nlohmann::json keeps object keys sorted, so the
        // output lists keys alphabetically rather than in this order.
        nlohmann::json plugin = {
            {"path", report.path.string()},
            {"release", nullptr},
            {"interface", nullptr},
            {"declared_release", report.declared},
            {"outcome", OutcomeName(report.outcome)},
            {"problem", report.problem.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.problem)},
            {"findings", Records(report.findings)},
            {"notes", Records(report.notes)},
            {"seconds", report.seconds}};
        if (report.release) {
            plugin["release"] = host::ReleaseText(*report.release);
            plugin["interface"] = host::InterfaceText(*report.release);
        }
        plugins.push_back(plugin);
    }
    nlohmann::json releases = nlohmann::json::array();
    // Only the releases asked for, in the order they are held.
    for (const host::InterfaceVersion release : run.releases) releases.push_back(host::ReleaseText(release));
    const CheckTotals totals = Totals(run.reports);
    const nlohmann::json report = {{"tool", {{"name", "knotwell-host"}, {"version", VersionText()}}},
                                   {"level", run.level},
                                   {"releases", releases},
                                   {"totals",
                                    {{"libraries", totals.libraries},
                                     {"with_findings", totals.with_findings},
                                     {"unreadable", totals.unreadable},
                                     {"not_checked", totals.not_checked},
                                     {"findings", totals.findings},
                                     {"notes", totals.notes},
                                     {"seconds", run.seconds}}},
                                   {"plugins", plugins}};
    // A plug-in's text need not be UTF-8: such bytes become U+FFFD.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace knotwell::check
