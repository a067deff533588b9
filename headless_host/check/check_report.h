// The check's report as JSON: {"plugins": [{"path", "release", "interface",
// "declared_release", "findings", "notes", "seconds"}]}, one entry per
// library and release it ran in.
#pragma once

#include <ostream>
#include <vector>

#include "headless_host/check/isolated_check.h"

namespace knotwell::check {

// The report into `out`; the caller opens the file and tells its failures.
void WriteCheckReport(std::ostream& out, const std::vector<PluginReport>& reports);

}  // namespace knotwell::check
