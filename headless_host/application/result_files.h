// A run's result as files in its output folder: result.json, shapes.json,
// the picture of every layer and the rendered images of the layers with
// pixels, replacing the folder's previous set.
#pragma once

#include <filesystem>
#include <vector>

#include "headless_host/application/output_folder.h"
#include "headless_host/application/run.h"
#include "headless_host/application/run_progress.h"
#include "headless_host/application/run_project.h"

namespace knotwell::application {

// Each rendered image into the set as a PNG file (see RenderName).
RenderWriter RenderFilesIn(OutputFolder& out);

// Writes the rest one at a time and commits the set; the paths written.
// RunError, with the previous set in place, when any cannot be written.
std::vector<std::filesystem::path> WriteResultFiles(const RunOutcome& outcome, OutputFolder& out,
                                                    RunProgress& progress);

}  // namespace knotwell::application
