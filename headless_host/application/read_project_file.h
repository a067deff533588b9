// A project file read whole and parsed, as a run opens it.
#pragma once

#include <filesystem>

#include "headless_host/application/run_progress.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// The description, with the file's folder, which the pictures it names are
// read from; RunError led by the file's path when it cannot be read or is
// no project.
project_file::ProjectDescription ReadProjectFile(const std::filesystem::path& path, RunProgress& progress);

}  // namespace knotwell::application
