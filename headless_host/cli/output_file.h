// A file knotwell-host writes when asked (check --json FILE): the file, or
// standard output for "-".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace knotwell::cli {

// Whether `path` can be written, asked before the work that fills it: it
// is opened for appending, so an existing file is kept until the output
// replaces it. Returns the failure as WriteOutputFile does, or nothing;
// "-" always can.
std::optional<std::string> ProbeOutputFile(const std::filesystem::path& path);

// Has `write` write into `path`, or into `standard_output` when `path` is
// "-". Returns the failure, "cannot write PATH: REASON", with the
// system's reason, or nothing.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& path, std::ostream& standard_output,
                                           const std::function<void(std::ostream&)>& write);

}  // namespace knotwell::cli
