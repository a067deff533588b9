// A file read whole, for the project file and the pictures it names.
#pragma once

#include <filesystem>
#include <string>

#include "headless_host/cli/progress.h"

namespace knotwell::cli {

// The whole file, or RunError saying why it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path, Progress& progress);

}  // namespace knotwell::cli
