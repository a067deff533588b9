// knotwell-host: the headless host as a command-line tool.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "headless_host/cli/command_line.h"

namespace {

// Where the plug-ins are without --plugins. The Windows tool lies in the
// release's tools folder, beside the libraries of its word size (..\win64,
// ..\win32); the Linux tool is the build's, beside its plug-ins.
std::vector<std::filesystem::path> DefaultPluginFolders() {
#ifdef _WIN32
    std::wstring program(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    program.resize(length);
    const std::filesystem::path tools = std::filesystem::path(program).parent_path();
    return {(tools.parent_path() / (sizeof(void*) == 8 ? "win64" : "win32")).lexically_normal()};
#else
    const std::filesystem::path plugins = KNOTWELL_PLUGIN_DIR;
    return {plugins / "current", plugins / "legacy"};
#endif
}

}  // namespace

int main(int argc, char** argv) {
    return knotwell::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), DefaultPluginFolders(),
                                         std::cout, std::cerr);
}
