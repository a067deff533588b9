// The example projects run through knotwell-host's command line, and the
// files a run writes read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "headless_host/application/run_project.h"
#include "headless_host/project_file/description.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {

inline const std::filesystem::path kExamples = KNOTWELL_EXAMPLES_DIR;

// A project file read; a failure of the test when it cannot be.
project_file::ProjectDescription ReadProjectFile(const std::filesystem::path& path);

// Runs the project file through the command line, with `options` after
// its --out; its result.json read.
project_file::ProjectDescription RunFile(const ScratchFolder& folder, const std::filesystem::path& project,
                                         const std::string& out = "out", const std::vector<std::string>& options = {});

// Plays a project given as text with the native plug-ins of the current
// generation, in `release` (empty: the project's own, or the declared one).
// A text that is not a project is a failure of the test.
application::RunOutcome PlayProjectText(const std::string& project, const std::string& release = "",
                                        const application::HostProbe& probe = {});

}  // namespace knotwell::test
