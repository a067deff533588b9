// One run of a project in a host whose plug-ins are loaded. The plain
// functions around it open the project file's description into the host
// (open_project), play its steps (step_player), set controls
// (control_setting) and describe the result (result_description); the Run
// renders the frames they ask for and keeps what the picture, the result
// and the summary need: the shapes the user saw at each rendered frame and
// the counts of the renders.
//
//   Run run(host, progress, language, write_render);
//   OpenProject(run, description);
//   PlaySteps(run, description.steps);
//   ... DescribeProject(run, description.composition), DescribeShapes(run)
//   host.Shutdown();
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "headless_host/application/render_captures.h"
#include "headless_host/application/run_progress.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/host.h"

namespace knotwell::application {

// Where the rendered image of a frame of a layer with pixels goes: the
// layer's position (from 0), its frame, the image.
using RenderWriter = std::function<void(std::size_t layer, int frame, const host::RenderedImage& image)>;

// What the renders of a run came to, as its summary tells.
struct RenderTally {
    long frames_rendered = 0;
    long unsettled_frames = 0;  // still changing after the host's last pass
    // The instances that changed them in that pass, each once, by the names
    // the panel shows.
    std::vector<std::string> unsettling;
    long failed_frames = 0;    // an effect answered the frame with an error
    long renders_written = 0;  // images given to the render writer
    // Files it wrote: a frame rendered again replaces its file.
    std::set<std::pair<std::size_t, int>> frames_written;  // layer, frame
};

class Run {
public:
    // Expressions are evaluated in `language`; each rendered image of a
    // layer with pixels goes to `write_render` (none: the images are not
    // kept).
    Run(host::Host& host, RunProgress& progress,
        expressions::ExpressionLanguage language = expressions::ExpressionLanguage::kJavaScript,
        RenderWriter write_render = {});
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Layer frame `frame` rendered until it settles, counted, its shapes
    // and image captured and the image written.
    void Render(model::Layer& layer, int frame);
    // The live shapes of the layer end: what follows is the baked
    // keyframes' business.
    void MarkBaked(const model::Layer& layer) { captures_.MarkBaked(layer); }

    host::Host& host() const { return host_; }
    host::Project& project() const { return project_; }
    RunProgress& progress() const { return progress_; }
    const RenderCaptures& captures() const { return captures_; }
    const RenderTally& tally() const { return tally_; }

private:
    host::Host& host_;
    host::Project& project_;
    RunProgress& progress_;
    RenderCaptures captures_;
    RenderTally tally_;
    RenderWriter write_render_;
};

}  // namespace knotwell::application
