// Writing a project file, as knotwell-host writes its result.json, and the
// shapes.json beside it.
#pragma once

#include <string>

#include "headless_host/project_file/description.h"

namespace knotwell::project_file {

// Pretty JSON with the fields in a fixed order and the report sections
// when there is a report; ReadProject gives back an equal description.
std::string WriteProject(const ProjectDescription& project);

// {"layers": [{"name", "frames": [{"frame", "masks": [[vertex, ...], ...]}],
// "frames_left_out"}]}, each vertex as a project file writes one.
std::string WriteShapes(const std::vector<RenderedLayer>& layers);

}  // namespace knotwell::project_file
