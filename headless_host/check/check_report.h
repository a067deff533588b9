// What a whole check comes to: the totals over its libraries, the verdict
// line that ends its output, and the JSON report (docs/check-report.md,
// docs/check-report.schema.json).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "headless_host/check/isolated_check.h"
#include "headless_host/generation.h"

namespace knotwell::check {

struct CheckRun {
    int level = kDefaultLevel;
    std::vector<host::InterfaceVersion> releases;  // asked for besides each library's own
    std::vector<PluginReport> reports;             // one per library and release
    double seconds = 0;
};

// Libraries counted once over the releases they were checked in.
struct CheckTotals {
    long libraries = 0;
    long with_findings = 0;
    long unreadable = 0;   // missing or unreadable: errors of the input
    long not_checked = 0;  // the tool could not check them
    long findings = 0;
    long notes = 0;
};

CheckTotals Totals(const std::vector<PluginReport>& reports);

// "PASSED: 6 libraries, no findings, 0.3 s" or "FAILED: 2 of 6 libraries
// with findings (3 findings, 1 note), 0.4 s", naming the libraries not
// read or not checked.
std::string Verdict(const CheckTotals& totals, double seconds);

// The report into `out`; the caller opens the file and tells its failures.
void WriteCheckReport(std::ostream& out, const CheckRun& run);

}  // namespace knotwell::check
