// A layer's image on its way through the effect chain: the layer's own
// pixels painted into an effect's input, one effect's output carried into
// the next one's input at that effect's depth, and the end of the chain
// taken out as 8-bit straight RGBA for a picture file.
#pragma once

#include <cstdint>
#include <vector>

#include "headless_host/core/world.h"
#include "headless_host/model/layer_pixels.h"

namespace knotwell::host {

// Straight (not premultiplied) RGBA, 8 bits a channel, row by row.
struct RenderedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool operator==(const RenderedImage&) const = default;
};

// Paints the layer's pixels (of a layer `layer_width` x `layer_height`
// at full resolution) over the whole of `into`, which has its pixels: a
// downsampled image takes the pixel at the centre of each of its pixels.
void PaintLayerPixels(const model::LayerPixels& pixels, A_long layer_width, A_long layer_height, PF_EffectWorld& into);

// `from` into `into`, both this host's images with their pixels, at
// `into`'s depth; stretched when their sizes differ.
void CopyConverted(const PF_EffectWorld& from, PF_EffectWorld& into);

// The image as 8-bit straight RGBA; 16-bit and float channels are
// rounded, float ones clipped to 0 to 1 first.
RenderedImage ToFrameImage(const PF_EffectWorld& world);

// At most max_width x max_height, the proportions kept, each pixel the
// average of those it covers; the image itself when it fits.
RenderedImage Shrunk(const RenderedImage& image, int max_width, int max_height);

}  // namespace knotwell::host
