// A file read whole, for the project file and the pictures it names.
#pragma once

#include <filesystem>
#include <string>

#include "headless_host/application/run_progress.h"

namespace knotwell::application {

// The whole file, or RunError saying why it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path, RunProgress& progress);

}  // namespace knotwell::application
