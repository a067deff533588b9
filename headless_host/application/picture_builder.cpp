/*
 * Builds a layer's picture::Picture from mask shapes, one panel entry per mask holding its
 * vertices at each shown frame and marks for vertices driven at any of those frames. BuildPicture
 * chooses the frames. They are the ones RenderCaptures kept when the layer was rendered, or a
 * choice over its whole duration when it was not. LivePanel reads only the captures, while
 * ProjectPanel evaluates the project's masks again at the same frame numbers.
 */
#include "headless_host/application/picture_builder.h"

namespace knotwell::application {
namespace {

// Vertex count and openness come from the shape at time 0; the driven marks start all false at
// that count, and AddDriven widens them if a later frame has more vertices.
picture::PictureMask EmptyMask(const model::Mask& mask) {
    const model::MaskOutline outline = ShapeAt(mask, 0);
    return {mask.name, outline.open, {}, std::vector<bool>(outline.vertices.size(), false)};
}

// Marks the vertices driven at any of the frames.
void AddDriven(std::vector<bool>& marks, const std::vector<bool>& driven) {
    // Growing first lets a frame with more vertices add marks; a shorter frame leaves the extra
    // marks as they were.
    if (marks.size() < driven.size()) marks.resize(driven.size(), false);
    for (std::size_t v = 0; v < driven.size(); ++v) marks[v] = marks[v] || driven[v];
}

picture::PicturePanel LivePanel(const model::Layer& layer, const RenderCaptures& captures) {
    const std::map<int, std::vector<MaskShot>>& frames = captures.Frames(layer);
    picture::PicturePanel panel{"Live (as rendered)", {}, {}};
    // One image per kept frame, in frame order; a frame without a thumbnail still gets an entry,
    // so images line up with frames.
    for (const auto& entry : frames) panel.images.push_back(captures.Thumbnail(layer, entry.first));
    for (std::size_t m = 0; m < layer.masks.size(); ++m) {
        picture::PictureMask mask = EmptyMask(layer.masks[m]);
        for (const auto& [frame, shots] : frames) {
            // at() relies on every kept frame holding a shot for each mask, in the layer's mask
            // order.
            mask.frames.push_back(shots.at(m).outline.vertices);
            AddDriven(mask.driven, shots.at(m).driven);
        }
        panel.masks.push_back(std::move(mask));
    }
    return panel;
}

// The masks as the project holds them now, at each of the frames.
picture::PicturePanel ProjectPanel(const host::Project& project, const model::Layer& layer,
                                   const std::vector<int>& frames, std::string title) {
    picture::PicturePanel panel{std::move(title), {}, {}};
    for (const model::Mask& mask : layer.masks) panel.masks.push_back(EmptyMask(mask));
    const model::Ticks step = project.composition().time_step;
    for (const int frame : frames) {
        // Evaluated once per frame for all masks, with one entry per mask of the layer in the same
        // order.
        const std::vector<std::vector<bool>> driven = DrivenVertices(project, layer, frame * step);
        for (std::size_t m = 0; m < layer.masks.size(); ++m) {
            panel.masks[m].frames.push_back(ShapeAt(layer.masks[m], frame * step).vertices);
            AddDriven(panel.masks[m].driven, driven[m]);
        }
    }
    return panel;
}

}  // namespace

picture::Picture BuildPicture(const host::Project& project, const model::Layer& layer, const RenderCaptures& captures,
                              const std::string& title) {
    picture::Picture picture{title, static_cast<double>(layer.width), static_cast<double>(layer.height), {}, {}};
    const std::map<int, std::vector<MaskShot>>& live = captures.Frames(layer);
    if (live.empty()) {
        // Only the frames the picture shows.
        const std::size_t frames = static_cast<std::size_t>(layer.duration / project.composition().time_step);
        for (const std::size_t frame : picture::ChooseFrames(frames))
            picture.frame_numbers.push_back(static_cast<int>(frame));
        picture.frame_count = frames;
        picture.panels.push_back(ProjectPanel(project, layer, picture.frame_numbers, "Masks (not rendered)"));
        return picture;
    }
    for (const auto& entry : live) picture.frame_numbers.push_back(entry.first);
    // This is how many distinct frames were rendered, not how many the picture shows.
    picture.frame_count = captures.FrameCount(layer);
    picture.panels.push_back(LivePanel(layer, captures));
    if (captures.Baked(layer)) {
        picture.panels.push_back(ProjectPanel(project, layer, picture.frame_numbers, "Baked (mask keyframes)"));
    }
    return picture;
}

}  // namespace knotwell::application
