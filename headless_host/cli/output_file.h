// A file knotwell-host writes when asked (check --json FILE): the file, or
// standard output for "-".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace knotwell::cli {

// Has `write` write into `path`, or into `standard_output` when `path` is
// "-". Returns the failure, "cannot write PATH: REASON", with the
// system's reason, or nothing.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& path, std::ostream& standard_output,
                                           const std::function<void(std::ostream&)>& write);

}  // namespace knotwell::cli
