// A file the tool is asked to write: "-" is standard output, and a file
// that cannot be written is named with the system's reason; check --json
// run as the tool, whose report then goes to standard output alone.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "headless_host/check/child_process.h"
#include "headless_host/cli/exit_code.h"
#include "headless_host/cli/output_file.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

TEST(OutputFile, WritesTheFileOrStandardOutputOrSaysWhyNot) {
    const ScratchFolder folder;
    const std::string dir = folder.path().string();
    folder.Write("p.json", "{}");
    const struct {
        std::string path;
        std::string standard_output;  // what reaches it
        std::string failure;          // "" when written
    } cases[] = {
        {"-", "text\n", ""},
        {dir + "/report.json", "", ""},
        {dir + "/p.json/report.json", "", "cannot write " + dir + "/p.json/report.json: Not a directory"},
        {dir, "", "cannot write " + dir + ": Is a directory"},
        {dir + "/none/report.json", "", "cannot write " + dir + "/none/report.json: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::ostringstream standard_output;
        const std::optional<std::string> failure = cli::WriteOutputFile(c.path, standard_output,
                                                                        [](std::ostream& out) { out << "text\n"; });
        EXPECT_EQ(failure.value_or(""), c.failure) << c.path;
        EXPECT_EQ(standard_output.str(), c.standard_output) << c.path;
        if (c.failure.empty() && c.path != "-") {
            EXPECT_EQ(ReadFile(c.path), "text\n");
        }
    }
}

struct ToolRun {
    int exit_code = -1;
    std::string out;
};

ToolRun RunTool(const std::vector<std::string>& args) {
    ToolRun run;
    const check::ChildEnd end = check::RunChild(KNOTWELL_HOST_PATH, args, std::chrono::minutes(5),
                                                [&](const std::string& line) { run.out += line + "\n"; });
    EXPECT_EQ(end.kind, check::ChildEnd::Kind::kExited);
    run.exit_code = end.code;
    return run;
}

TEST(OutputFile, CheckWritesItsJsonReportToStandardOutputOrTellsWhyItCannot) {
    const std::string library = std::string(KNOTWELL_PLUGIN_DIR) + "/current/Knotwell.so";
    const ToolRun piped = RunTool({"check", "--json", "-", library});
    EXPECT_EQ(piped.exit_code, cli::kExitOk);
    const nlohmann::json report = nlohmann::json::parse(piped.out);  // nothing but the report
    ASSERT_EQ(report["plugins"].size(), 1u);
    EXPECT_EQ(report["plugins"][0]["path"], library);

    const ScratchFolder folder;
    folder.Write("p.json", "{}");
    // Found before anything is checked: an input error.
    const ToolRun unwritable = RunTool({"check", "--json", (folder.path() / "p.json" / "r.json").string(), library});
    EXPECT_EQ(unwritable.exit_code, cli::kExitUsage);
    EXPECT_EQ(unwritable.out, "");
    // Opened, but the writing fails after the check: the tool's failure.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(RunTool({"check", "--json", "/dev/full", library}).exit_code, cli::kExitToolFailure);
    }
}

}  // namespace
}  // namespace knotwell::test
