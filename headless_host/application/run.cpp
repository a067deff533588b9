/*
 * Run::Render is the single path for rendering a frame. It marks the trace, renders the frame at
 * its tick offset within the layer, and folds the result into the tally. It then captures the
 * shapes and hands any image to the render writer. The constructor sets the project's expression
 * language once, before anything renders.
 */
#include "headless_host/application/run.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

namespace knotwell::application {

Run::Run(host::Host& host, RunProgress& progress, expressions::ExpressionLanguage language, RenderWriter write_render)
    : host_(host), project_(host.project()), progress_(progress), write_render_(std::move(write_render)) {
    project_.UseExpressions(language);
}

namespace {

// "-- frame 3 (0.125 s) of layer "Solid" --": where a trace's renders begin.
std::string FrameMarker(const model::Composition& comp, const model::Layer& layer, int frame) {
    std::ostringstream seconds;
    // The cast applies to the tick sum, so the division is in floating point: start 0, step 100,
    // scale 2400, frame 3 gives 300/2400 = 0.125.
    seconds << static_cast<double>(layer.start + frame * comp.time_step) / comp.time_scale;
    return "-- frame " + std::to_string(frame) + " (" + seconds.str() + " s) of layer \"" + layer.name + "\" --";
}

}  // namespace

void Run::Render(model::Layer& layer, int frame) {
    if (host_.tracing()) host_.TraceNote(FrameMarker(project_.composition(), layer, frame));
    const host::RenderResult result = project_.RenderFrame(layer, frame * project_.composition().time_step);
    ++tally_.frames_rendered;
    if (!result.settled) ++tally_.unsettled_frames;
    for (const std::size_t effect : result.unsettling) {
        const std::string name = project_.InstanceName(layer, layer.effects[effect]);
        if (std::ranges::find(tally_.unsettling, name) == tally_.unsettling.end()) tally_.unsettling.push_back(name);
    }
    // An effect that answered a frame's commands with an error, as the
    // host would show it in an error dialog.
    for (const host::EffectFrame& effect : result.effects) {
        // Only errors from the final pass count, and the break counts a frame once however many
        // effects failed.
        if (effect.pass == result.passes && effect.frame.err() != PF_Err_NONE) {
            ++tally_.failed_frames;
            break;
        }
    }
    const host::RenderedImage* image = result.image ? &*result.image : nullptr;
    captures_.Capture(project_, layer, frame, image);
    if (image && write_render_) {
        const std::size_t index = model::LayerIndex(project_.composition(), layer);
        write_render_(index, frame, *image);
        ++tally_.renders_written;
        // Rendering the same frame again raises renders_written, but the set still holds the one
        // (layer, frame) pair for its file.
        tally_.frames_written.emplace(index, frame);
    }
}

}  // namespace knotwell::application
