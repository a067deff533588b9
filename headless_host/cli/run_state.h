// What one run of a project keeps besides the host's project, which it
// makes take expressions in the language the project uses: the shapes the
// user saw at each rendered frame, and the counts the summary reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "headless_host/cli/frame_captures.h"
#include "headless_host/cli/progress.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/host.h"

namespace knotwell::cli {

// Where the rendered image of a frame of a layer with pixels goes: the
// layer's position (from 0), its frame, the image.
using FrameWriter = std::function<void(std::size_t layer, int frame, const host::FrameImage& image)>;

struct RunState {
    RunState(host::Host& run_host, Progress& run_progress,
             expressions::ExpressionLanguage language = expressions::ExpressionLanguage::kJavaScript)
        : host(run_host), project(run_host.project()), progress(run_progress) {
        project.UseExpressions(language);
    }

    host::Host& host;
    host::Project& project;
    Progress& progress;
    FrameCaptures captures;
    long frames_rendered = 0;
    long unsettled_frames = 0;
    // The instances that still changed the project when a frame did not
    // settle, each once, by the names the panel shows.
    std::vector<std::string> unsettling;
    long failed_frames = 0;   // an effect answered with an error
    FrameWriter write_frame;  // none: the images are not kept
    long frames_written = 0;
};

}  // namespace knotwell::cli
