// The project as it is after a run, in the project file's words: layers
// with their masks (baked ones with keyframes), every effect instance with
// its name, active flag, controls and how the panel shows them; and what
// the run showed the user.
#pragma once

#include "headless_host/application/run.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// The composition as the run's file gave it; layers from the host's
// project; no steps and no report.
project_file::ProjectDescription DescribeProject(const Run& run,
                                                 const project_file::CompositionDescription& composition);

// Per layer, the shapes the user saw at every rendered frame the run kept,
// and how many it left out.
std::vector<project_file::RenderedLayer> DescribeShapes(const Run& run);

// The plug-ins the run loaded, messages, Info panel lines and host calls so
// far, the leaks of the host's ledger (after Host::Shutdown, everything not
// given back) and what the host did not serve.
project_file::RunReport DescribeRun(host::Host& host, const std::vector<host::InstalledEffect>& plugins);

}  // namespace knotwell::application
