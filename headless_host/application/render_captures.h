// The mask shapes the user saw: after each rendered frame has settled, the
// outline of every mask of the layer at that frame and which vertices the
// active Knotwell instances drive. A bake ends the live shapes of its
// layer: what follows is the baked keyframes' business.
//
// Only as many frames are kept as the picture needs to show the shapes
// evenly over time: up to kKeptFrames all of them; past that the first and
// the last, and those at an even step, a power of two that doubles as more
// frames come. So a long render's memory does not grow with its frames.
//
// The shapes alone, six numbers a vertex, are kept for every frame
// (shapes.json) up to kKeptShapeValues numbers a run, 8 MiB: a long render
// of large masks keeps its first frames whole and counts the others
// rather than growing without end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "headless_host/evaluation/project.h"

namespace knotwell::application {

// Per mask in the layer's order, six numbers per vertex: x, y, the in
// tangent's x and y, the out tangent's.
using RenderShapes = std::vector<std::vector<double>>;

struct MaskShot {
    model::MaskOutline outline;
    std::vector<bool> driven;  // per vertex
};

class RenderCaptures {
public:
    static constexpr std::size_t kKeptFrames = 30;
    static constexpr std::size_t kKeptShapeValues = std::size_t{1} << 20;

    // The layer's masks at layer frame `frame` as they are now, unless the
    // layer has been baked; a frame rendered again replaces its shapes.
    // With the rendered image, a small copy of it is kept for the picture.
    void Capture(const host::Project& project, const model::Layer& layer, int frame,
                 const host::RenderedImage* image = nullptr);
    void MarkBaked(const model::Layer& layer) { layers_[&layer].baked = true; }
    bool Baked(const model::Layer& layer) const;
    // The frames kept, each with the shots of every mask in mask order.
    const std::map<int, std::vector<MaskShot>>& Frames(const model::Layer& layer) const;
    // The small copy of a kept frame's image as PNG bytes; empty for none.
    std::string Thumbnail(const model::Layer& layer, int frame) const;
    // How many frames were captured (each once, however often rendered).
    std::size_t FrameCount(const model::Layer& layer) const;
    // Every captured frame's shapes that fit in kKeptShapeValues, by frame;
    // FrameCount less their number were left out.
    const std::map<int, RenderShapes>& Shapes(const model::Layer& layer) const;

private:
    struct LayerCaptures {
        bool baked = false;
        std::map<int, std::vector<MaskShot>> frames;
        std::map<int, std::string> thumbnails;
        std::map<int, RenderShapes> shapes;
        int step = 1;  // between kept frames, first and last aside
        int first = 0;
        int last = -1;
        std::vector<bool> seen;  // by frame
        std::size_t count = 0;

        bool Keeps(int frame) const { return frame % step == 0 || frame == first || frame == last; }
        void Thin();
    };
    void KeepShapes(LayerCaptures& captures, int frame, const std::vector<model::MaskOutline>& outlines);

    std::map<const model::Layer*, LayerCaptures> layers_;
    std::size_t shape_values_ = 0;  // kept in every layer's shapes
    bool shapes_full_ = false;      // a frame's shapes did not fit
};

// The mask's shape as the user sees it at layer time `time`: after its
// path's expression.
model::MaskOutline ShapeAt(const model::Mask& mask, model::Ticks time);

// Per mask of the layer, per vertex: whether an active Knotwell instance
// with "ON" set links it at layer time `time` and the vertex shown stands
// at the instance's "Point": driven as the renders show it.
std::vector<std::vector<bool>> DrivenVertices(const host::Project& project, const model::Layer& layer,
                                              model::Ticks time);

}  // namespace knotwell::application
