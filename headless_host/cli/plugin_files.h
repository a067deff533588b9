// What knotwell-host is given as plug-ins, told apart from what it cannot
// use before anything is read: a folder of libraries (list, run) or library
// files (check), of this tool's platform (.so for the native tool, .aex
// for the Windows one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace knotwell::cli {

// "Linux libraries (.so)" or "Windows libraries (.aex)", as this tool runs.
std::string LibrariesThisToolRuns();

// Why `folder` cannot be a folder of plug-ins, or nothing: it cannot be
// read (with the system's reason), it is a file, or it holds the other
// platform's libraries and none of this one's.
std::optional<std::string> PluginFolderProblem(const std::filesystem::path& folder);

// Why `file` cannot be checked as a plug-in library, or nothing: it cannot
// be read, it is a folder, or it is the other platform's library.
std::optional<std::string> PluginFileProblem(const std::filesystem::path& file);

}  // namespace knotwell::cli
