// `knotwell-host run`: loads the plug-ins, builds a project file's project,
// plays its steps, and writes result.json, shapes.json, the picture of
// every layer and the rendered frames of the layers with pixels into the
// output folder, all or nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "headless_host/cli/progress.h"
#include "headless_host/cli/run_state.h"
#include "headless_host/host.h"
#include "headless_host/picture/picture.h"
#include "headless_host/project_file/description.h"

namespace knotwell::cli {

struct RunOptions {
    std::filesystem::path project;
    std::filesystem::path plugins;  // a folder of plug-in libraries
    std::filesystem::path out;      // made when missing; its previous results are replaced
    bool progress = false;          // draw progress bars on `err`
    bool trace = false;             // every host call a plug-in makes, with its result, on `err`
    std::string release;            // the release to play, over the project file's; empty: none
    std::string expressions;        // the expression engine, over the project file's; empty: none
};

// The option that asks for an expression engine over the project file's.
inline constexpr std::string_view kExpressionsOption = "--expressions";

// What a run made, before anything is written.
struct RunOutcome {
    project_file::ProjectDescription result;          // with its report
    std::vector<picture::Picture> pictures;           // one per layer
    std::vector<project_file::RenderedLayer> shapes;  // one per layer
    long frames_rendered = 0;
    long unsettled_frames = 0;            // still changing after the host's last pass
    std::vector<std::string> unsettling;  // the instances that changed them in that pass, each once
    long failed_frames = 0;               // an effect answered the frame with an error
    long frames_written = 0;              // given to the frame writer
};

// A look inside a run for the tests that make the host fail: `prepare`
// sees the new host before the plug-ins are loaded (to set its fault plan,
// say), and `inspect` sees it once everything is set down, also when the
// run ends in a RunError.
struct HostProbe {
    std::function<void(host::Host&)> prepare;
    std::function<void(host::Host&)> inspect;
};

// Loads the plug-in libraries of the folder `plugins`, builds the project,
// plays its steps and sets everything down. RunError when it cannot; a
// UsageError when the engine the command line asked for is not in the
// release the host plays.
// Each rendered image of a layer with pixels goes to `write_frame`.
RunOutcome RunProject(const project_file::ProjectDescription& description, const std::filesystem::path& plugins,
                      Progress& progress, const HostProbe& probe = {}, FrameWriter write_frame = {});

// Prints a short summary on `out`, or one line on `err` when the run
// cannot be made; returns the process exit code.
int RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
