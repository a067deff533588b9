/*
 * Records, per layer, the mask shapes at each rendered frame and which vertices active Knotwell
 * instances drive there. Capture evaluates the outlines once and passes them to KeepShapes, which
 * stores their numbers under a single budget for the run, and to the layer's frames map, which
 * Thin prunes to an even sample. The read accessors look a layer up without creating it and return
 * shared empty values for a layer never captured. ShapeAt and DrivenVertices also serve the
 * picture builder to evaluate the project directly.
 */
#include "headless_host/application/render_captures.h"

#include <algorithm>
#include <cmath>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/picture/png_file.h"
#include "vertex_editor/params.h"

namespace knotwell::application {
namespace {

constexpr std::string_view kKnotwell = "Knotwell";
// Twice a picture cell's size, for screens of a high resolution.
constexpr int kThumbnailWidth = 400;
constexpr int kThumbnailHeight = 640;

// Shared empty maps let Frames and Shapes return a reference for a layer with no captures.
const std::map<int, std::vector<MaskShot>> kNoFrames;
const std::map<int, RenderShapes> kNoShapes;

long Whole(const host::EffectInstance& instance, PF_ParamIndex index, model::Ticks time) {
    // Rounds to the nearest whole number, so 0.6 reads as 1; a control value that is not a double
    // throws bad_variant_access.
    return std::lround(std::get<double>(instance.Control(index, time)));
}

// A vertex within this of its instance's "Point", in layer pixels, is
// where the instance puts it: the 16.16 numbers the plug-in reads at a
// lower resolution are this coarse.
constexpr double kPointTolerance = 0.01;

// Whether the shown vertex stands at the instance's "Point", after its
// expression (one that fails stands at the value before it): a release
// whose render may not change the project shows an instance's vertex
// unmoved until a user's change drives it.
bool AtPoint(const host::EffectInstance& instance, const AEGP_MaskVertex& vertex, model::Ticks time) {
    const model::Stream& stream = instance.Stream(kKnotwellPoint);
    model::StreamValue value;
    try {
        value = stream.ValueAfterExpressionAt(time);
    } catch (const std::exception&) {
        value = stream.ValueAt(time);
    }
    // A value that is not a two-dimensional point counts as not at the point.
    const auto* point = std::get_if<AEGP_TwoDVal>(&value);
    return point && std::abs(point->x - vertex.x) <= kPointTolerance &&
           std::abs(point->y - vertex.y) <= kPointTolerance;
}

}  // namespace

void RenderCaptures::Capture(const host::Project& project, const model::Layer& layer, int frame,
                             const host::RenderedImage* image) {
    // Creates the layer's entry on first sight, keyed by the layer's address, which later lookups
    // must match.
    LayerCaptures& captures = layers_[&layer];
    if (captures.baked || frame < 0) return;
    if (captures.seen.size() <= static_cast<std::size_t>(frame))
        captures.seen.resize(static_cast<std::size_t>(frame) + 1);
    // count, first and last change only the first time a frame is seen: rendering 5, then 2, then
    // 5 again gives count 2, first 2, last 5.
    if (!captures.seen[static_cast<std::size_t>(frame)]) {
        captures.seen[static_cast<std::size_t>(frame)] = true;
        const bool first_frame = captures.count++ == 0;
        captures.first = first_frame ? frame : std::min(captures.first, frame);
        captures.last = first_frame ? frame : std::max(captures.last, frame);
    }
    // A frame's shapes kept already are replaced; new ones are kept until
    // the first that does not fit.
    const bool shapes = captures.shapes.contains(frame) || !shapes_full_;
    // Thin still runs, because a new first or last frame may release a previous end frame.
    if (!captures.Keeps(frame) && !shapes) return captures.Thin();
    const model::Ticks time = frame * project.composition().time_step;
    std::vector<model::MaskOutline> outlines;
    // Evaluated once and shared by the stored shapes and the kept shots.
    for (const model::Mask& mask : layer.masks) outlines.push_back(ShapeAt(mask, time));
    if (shapes) KeepShapes(captures, frame, outlines);
    // first and last were updated above, before this check, so a new end frame always passes it.
    if (!captures.Keeps(frame)) return captures.Thin();
    const std::vector<std::vector<bool>> driven = DrivenVertices(project, layer, time);
    std::vector<MaskShot>& shots = captures.frames[frame];
    // A frame rendered again replaces its shots rather than adding to them.
    shots.clear();
    for (std::size_t m = 0; m < outlines.size(); ++m) shots.push_back({std::move(outlines[m]), driven[m]});
    // Without an image, a thumbnail kept from an earlier render of this frame stays.
    if (image) {
        const host::RenderedImage small = host::Shrunk(*image, kThumbnailWidth, kThumbnailHeight);
        captures.thumbnails[frame] = picture::EncodePng(small.width, small.height, small.rgba.data());
    }
    captures.Thin();
}

void RenderCaptures::KeepShapes(LayerCaptures& captures, int frame, const std::vector<model::MaskOutline>& outlines) {
    const auto values = [](const RenderShapes& shapes) {
        std::size_t count = 0;
        for (const std::vector<double>& mask : shapes) count += mask.size();
        return count;
    };
    // The frame's old shapes come off the count first, so a replacement is measured against the
    // budget without them.
    if (const auto kept = captures.shapes.find(frame); kept != captures.shapes.end()) {
        shape_values_ -= values(kept->second);
        captures.shapes.erase(kept);
    }
    RenderShapes shapes;
    for (const model::MaskOutline& outline : outlines) {
        std::vector<double>& numbers = shapes.emplace_back();
        numbers.reserve(outline.vertices.size() * 6);
        for (const AEGP_MaskVertex& v : outline.vertices) {
            numbers.insert(numbers.end(), {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y});
        }
    }
    // Example: one mask of 100 vertices is 600 numbers a frame, so 1,747 frames fit in 1,048,576;
    // the 1,748th sets shapes_full_ and is not stored.
    if (shape_values_ + values(shapes) > kKeptShapeValues) {
        shapes_full_ = true;
        return;
    }
    shape_values_ += values(shapes);
    captures.shapes.emplace(frame, std::move(shapes));
}

// Drops what the step and the ends no longer keep, doubling the step while
// too many frames are left.
void RenderCaptures::LayerCaptures::Thin() {
    // With kKeptFrames 30, frames 0 to 30 at step 1 are 31, so step becomes 2 and 0, 2, ..., 30
    // remain, 16 frames; first and last always stay, so the loop ends.
    for (;;) {
        std::erase_if(frames, [this](const auto& entry) { return !Keeps(entry.first); });
        std::erase_if(thumbnails, [this](const auto& entry) { return !Keeps(entry.first); });
        if (frames.size() <= kKeptFrames) return;
        step *= 2;
    }
}

std::size_t RenderCaptures::FrameCount(const model::Layer& layer) const {
    // Lookups use find rather than operator[], so asking about an unknown layer adds no entry.
    const auto found = layers_.find(&layer);
    return found == layers_.end() ? 0 : found->second.count;
}

bool RenderCaptures::Baked(const model::Layer& layer) const {
    const auto found = layers_.find(&layer);
    return found != layers_.end() && found->second.baked;
}

const std::map<int, std::vector<MaskShot>>& RenderCaptures::Frames(const model::Layer& layer) const {
    const auto found = layers_.find(&layer);
    return found == layers_.end() ? kNoFrames : found->second.frames;
}

const std::map<int, RenderShapes>& RenderCaptures::Shapes(const model::Layer& layer) const {
    const auto found = layers_.find(&layer);
    return found == layers_.end() ? kNoShapes : found->second.shapes;
}

std::string RenderCaptures::Thumbnail(const model::Layer& layer, int frame) const {
    const auto found = layers_.find(&layer);
    if (found == layers_.end()) return {};
    const auto thumbnail = found->second.thumbnails.find(frame);
    return thumbnail == found->second.thumbnails.end() ? std::string() : thumbnail->second;
}

model::MaskOutline ShapeAt(const model::Mask& mask, model::Ticks time) {
    // Throws bad_variant_access if the path's value is not an outline.
    return std::get<model::MaskOutline>(mask.outline.ValueAfterExpressionAt(time));
}

std::vector<std::vector<bool>> DrivenVertices(const host::Project& project, const model::Layer& layer,
                                              model::Ticks time) {
    std::vector<std::vector<bool>> driven;
    std::vector<model::MaskOutline> shown;
    for (const model::Mask& mask : layer.masks) {
        shown.push_back(ShapeAt(mask, time));
        driven.emplace_back(shown.back().vertices.size(), false);
    }
    for (const model::Effect& effect : layer.effects) {
        const host::EffectInstance* instance = project.InstanceOf(effect);
        // num_params is checked before ON is read, so an instance without that parameter is
        // skipped rather than queried.
        if (effect.name != kKnotwell || (effect.flags & AEGP_EffectFlags_ACTIVE) == 0 || instance == nullptr ||
            instance->num_params() <= kKnotwellOn || Whole(*instance, kKnotwellOn, time) == 0) {
            continue;
        }
        const long mask = Whole(*instance, kKnotwellIndex, time);
        const long vertex = Whole(*instance, kKnotwellNo, time);
        // A mask index or vertex number out of range, negative included, is ignored.
        if (mask >= 0 && mask < static_cast<long>(driven.size()) && vertex >= 0 &&
            vertex < static_cast<long>(driven[static_cast<std::size_t>(mask)].size())) {
            const auto m = static_cast<std::size_t>(mask), v = static_cast<std::size_t>(vertex);
            // Several instances may name one vertex; it counts as driven if any one of them holds
            // it at its point.
            driven[m][v] = driven[m][v] || AtPoint(*instance, shown[m].vertices[v], time);
        }
    }
    return driven;
}

}  // namespace knotwell::application
