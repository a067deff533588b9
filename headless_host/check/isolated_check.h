// The check of one library in a process of its own: the tool runs itself
// as `check --one LIBRARY`, which tells each command as it starts (with
// what a render renders with), what the host refused during it, and each
// finding and note as it is made, one line each, so that a crash or a hang
// is named with the last command started and what led to it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "headless_host/check/check_library.h"
#include "headless_host/check/finding.h"
#include "headless_host/generation.h"

namespace knotwell::check {

struct PluginReport {
    // Whether the library was checked: one that cannot be read is an error
    // of the input, no finding; one whose check could not be run at all, a
    // failure of the tool.
    enum class Outcome {
        kChecked,
        kUnreadable,
        kToolFailure
    };
    std::filesystem::path path;
    // The release it ran in; none when its property list could not tell.
    std::optional<host::InterfaceVersion> release;
    bool declared = true;  // the release the library declares, none asked
    Outcome outcome = Outcome::kChecked;
    std::string problem;  // why it was not checked: the system's reason
    std::vector<Finding> findings;
    std::vector<Finding> notes;  // no fault of the library
    double seconds = 0;
};

// `check --one`: checks `library` in this process, telling it on `out`.
// Returns whether there was no finding.
bool CheckHere(const std::filesystem::path& library, const CheckSettings& settings, std::ostream& out);

// Checks `library` in a child process stopped after `limit`, in `release`
// (none: the one it declares); with `trace`, the child prints every host
// call on its standard error, which is this process's. A library that is
// missing or cannot be read is reported so, unchecked.
PluginReport CheckIsolated(const std::filesystem::path& library, int level,
                           std::optional<host::InterfaceVersion> release, bool trace, std::chrono::seconds limit);

// The interface version the library's property list declares, or none.
std::optional<host::InterfaceVersion> DeclaredRelease(const std::filesystem::path& library);

}  // namespace knotwell::check
