// `knotwell-host check`: a validator pass per plug-in library, each in a
// process of its own (headless_host/check/).
#pragma once

#include <chrono>
#include <filesystem>
#include <ostream>
#include <vector>

#include "headless_host/check/check_library.h"
#include "headless_host/check/isolated_check.h"
#include "headless_host/cli/exit_code.h"
#include "headless_host/generation.h"

namespace knotwell::cli {

struct CheckOptions {
    std::vector<std::filesystem::path> plugins;  // library files
    int level = check::kDefaultLevel;
    std::chrono::seconds timeout{60};  // per library
    std::filesystem::path json;        // the report, when given; "-": standard output
    bool progress = false;             // draw a progress bar on `err`
    // Releases to check in besides each library's own; one of the other
    // generation than a library's is skipped for it, and said so once.
    std::vector<host::InterfaceVersion> releases;
    bool trace = false;  // every host call on stderr
};

// One line per finding ("PLUGIN: COMMAND: what", with "[RELEASE] " after
// the plug-in in a release asked for) and per note ("PLUGIN: note: ...",
// not counted), a summary line per library and release, and the verdict
// with the totals, on `standard_output`, or on `err` when the JSON goes
// there. Returns the exit code (exit_code.h): findings; a library not
// read, or a report file that cannot be written, which is found before
// the check runs; a library the tool could not check.
// Each library's check runs this process's program again (`check --one`),
// so only knotwell-host itself calls this.
ExitCode CheckPlugins(const CheckOptions& options, std::ostream& standard_output, std::ostream& err);

}  // namespace knotwell::cli
