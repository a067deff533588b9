// Opens a project file's composition, layers, masks and effects in the
// host's project, as the application opens a saved project: values set
// without telling the plug-ins, each instance set up again from its saved
// state (SEQUENCE_RESETUP), then asked to show its controls
// (UPDATE_PARAMS_UI).
#pragma once

#include "headless_host/application/run.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// RunError with the item's path for an effect that is not installed, and
// for controls and values that do not fit their effect.
void OpenProject(Run& run, const project_file::ProjectDescription& description);

// How an effect comes into the project: applied by a user (the "apply"
// steps), or opened with the saved project the file describes.
enum class Arrival {
    kApplied,
    kOpened
};

// Applies the effect after the layer's others, with its name, active flag
// and controls; an opened one is set up again before it shows them.
host::EffectInstance& AddEffect(Run& run, model::Layer& layer, const project_file::EffectDescription& description,
                                Arrival arrival);

}  // namespace knotwell::application
