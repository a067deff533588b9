/*
 * Gives each test its own empty folder under the system temporary directory, named from the
 * running test and the process id, cleared and made on construction and removed when the object is
 * destroyed. It also runs the command-line tool in-process with its output captured, and reads
 * back whole files as bytes. RunKnotwellHost hands the tool both plug-in generations, so a test
 * that picks no --plugins folder sees both.
 */
#include "tests/cli/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "headless_host/cli/command_line.h"

namespace knotwell::test {

ScratchFolder::ScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("knotwell-cli-") + test->test_suite_name() + "-" + test->name() + "-" +
                       std::to_string(getpid());
    // Parameterised test names contain '/', which would otherwise turn the folder name into a
    // nested path.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    // Anything left under the same name by an earlier run is removed first, so every test starts
    // from an empty folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path_); }

std::filesystem::path ScratchFolder::Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

CommandResult RunKnotwellHost(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const std::filesystem::path plugins = KNOTWELL_PLUGIN_DIR;
    const int exit_code = cli::RunCommandLine(args, {plugins / "current", plugins / "legacy"}, out, err);
    return {exit_code, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace knotwell::test
