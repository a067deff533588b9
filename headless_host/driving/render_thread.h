// The render thread of the releases from CC 2015 on: the render commands
// work on a copy of the project that cannot be changed, and some AEGP calls
// answer an error there. Before that release the same commands came on the
// one main thread and could change the project.
#pragma once

#include <string>
#include <string_view>

#include "frame/host/pf_effect.h"

namespace knotwell::host {

class Host;

// PF_Cmd_RENDER, the smart pre-render and render, the frame setup and setdown.
bool IsRenderCommand(PF_Cmd cmd);

// Why `call` is refused in the command in progress, or "" when it may run:
// a render command of a release from CC 2015 on, and a call that changes the
// project or that the guide names as refused there.
std::string RenderThreadRefusal(const Host& host, std::string_view call);

// Whether `call` changes the project (and not only is refused there).
bool ChangesProject(std::string_view call);

}  // namespace knotwell::host
