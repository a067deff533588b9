// The check's report as JSON: {"plugins": [{"path", "release", "interface",
// "declared_release", "findings", "notes", "seconds"}]}, one entry per
// library and release it ran in.
#pragma once

#include <filesystem>
#include <vector>

#include "headless_host/check/isolated_check.h"

namespace knotwell::check {

// std::runtime_error when the file cannot be written.
void WriteCheckReport(const std::filesystem::path& file, const std::vector<PluginReport>& reports);

}  // namespace knotwell::check
