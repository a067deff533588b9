/*
 * Reads and runs projects for the tests, turning a failure to read or run into a recorded test
 * failure rather than an exception. RunFile runs knotwell-host's "run" command into a subfolder of
 * the scratch folder, expects exit code 0 and a picture.svg, then reads result.json back through
 * ReadProjectFile. PlayProjectText skips the command line: it parses the text, may replace its
 * release, and hands it to application::RunProject with the "current" plug-in folder.
 */
#include "tests/cli/example_runs.h"

#include <gtest/gtest.h>

#include <iostream>

#include "headless_host/cli/progress.h"
#include "headless_host/project_file/read_project.h"

namespace knotwell::test {

namespace pf = project_file;

pf::ProjectDescription ReadProjectFile(const std::filesystem::path& path) {
    pf::Result<pf::ProjectDescription, pf::FileError> project = pf::ReadProject(ReadFile(path));
    // ADD_FAILURE does not stop the test, so an unreadable file yields an empty ProjectDescription
    // that the caller's later checks fail on.
    if (!project.ok()) ADD_FAILURE() << path << ": " << pf::ToString(project.error());
    return project.ok() ? std::move(project).value() : pf::ProjectDescription{};
}

pf::ProjectDescription RunFile(const ScratchFolder& folder, const std::filesystem::path& project,
                               const std::string& out, const std::vector<std::string>& options) {
    std::vector<std::string> args{"run", project.string(), "--out", (folder.path() / out).string()};
    args.insert(args.end(), options.begin(), options.end());
    const CommandResult run = RunKnotwellHost(args);
    // EXPECT rather than ASSERT, so result.json is still read after a failed exit.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / out / "picture.svg"));
    return ReadProjectFile(folder.path() / out / "result.json");
}

application::RunOutcome PlayProjectText(const std::string& project, const std::string& release,
                                        const application::HostProbe& probe) {
    pf::Result<pf::ProjectDescription, pf::FileError> read = pf::ReadProject(project);
    if (!read.ok()) {
        ADD_FAILURE() << pf::ToString(read.error());
        return {};
    }
    pf::ProjectDescription description = std::move(read).value();
    // An empty release keeps whatever release the project text itself gives.
    if (!release.empty()) description.release = release;
    cli::Progress quiet(std::cerr, false);
    return application::RunProject(description, std::string(KNOTWELL_PLUGIN_DIR) + "/current", quiet, probe);
}

}  // namespace knotwell::test
