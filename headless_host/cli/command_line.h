// knotwell-host's command line: `run`, `list`, `check` and `help`, each
// with --help, and --version (-V).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "headless_host/cli/exit_code.h"

namespace knotwell::cli {

// Parses `args` (without the program name) and runs the command; returns
// the process exit status: findings, a usage or input error (one line on
// `err`), or a failure of the tool itself (an exception nothing expected).
// Without --plugins, `run` takes the first of `default_plugins`, and `list`
// lists them all.
ExitCode RunCommandLine(const std::vector<std::string>& args, const std::vector<std::filesystem::path>& default_plugins,
                        std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
