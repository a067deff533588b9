// Plays a project file's steps as a user takes them: apply an effect,
// change a control, render frames, pick "Execute", rename an instance.
#pragma once

#include <vector>

#include "headless_host/application/run.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// In order. RunError at the step's path when it names what is not there,
// gives a value that does not fit, or an expression failed during it.
void PlaySteps(Run& run, const std::vector<project_file::Step>& steps);

}  // namespace knotwell::application
