// The instance a step names: by its name on the step's layer (the host's
// project names instances, and finds the topmost of equal names) or by its
// position in the layer's effect order.
#pragma once

#include <string>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// RunError at `path` when there is none.
host::EffectInstance& FindInstance(host::Project& project, model::Layer& layer, const project_file::EffectRef& ref,
                                   const std::string& path);

}  // namespace knotwell::application
