// A whole run of a project file's description: the plug-in libraries of a
// folder loaded into a new host, in the release the description asks for,
// the project opened, its steps played, the Effect Controls panel shown as
// the user looks at the result, and the result, the shapes and the
// pictures described; everything set down before it returns.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "headless_host/application/run.h"
#include "headless_host/application/run_progress.h"
#include "headless_host/host.h"
#include "headless_host/picture/picture.h"
#include "headless_host/project_file/description.h"

namespace knotwell::application {

// Where a description's choice of expression engine came from when the
// command line made it over the project file's: an engine the release
// lacks is then a UsageError.
inline constexpr std::string_view kExpressionsOption = "--expressions";

// What a run made, before anything is written.
struct RunOutcome {
    project_file::ProjectDescription result;          // with its report
    std::vector<picture::Picture> pictures;           // one per layer
    std::vector<project_file::RenderedLayer> shapes;  // one per layer
    RenderTally renders;
    // The release the host played between commands, where the project's
    // expressions ran; and, when the release asked for is of the other
    // generation than every loaded library, what was played instead.
    host::InterfaceVersion release{};
    std::string release_note;
};

// A look inside a run for the tests that make the host fail and for the
// command line's tracing: `prepare` sees the new host before the plug-ins
// are loaded (to set its fault plan, say), and `inspect` sees it once
// everything is set down, also when the run ends in a RunError.
struct HostProbe {
    std::function<void(host::Host&)> prepare;
    std::function<void(host::Host&)> inspect;
};

// Loads the plug-in libraries of the folder `plugins`, opens the project,
// plays its steps and sets everything down. RunError when it cannot; a
// UsageError when the engine kExpressionsOption asked for is not in the
// release the host plays.
// Each rendered image of a layer with pixels goes to `write_render`.
RunOutcome RunProject(const project_file::ProjectDescription& description, const std::filesystem::path& plugins,
                      RunProgress& progress, const HostProbe& probe = {}, RenderWriter write_render = {});

}  // namespace knotwell::application
