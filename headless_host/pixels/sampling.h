// Reading an image between its pixels ("PF Sampling8/16/Float Suite", the
// utils sampling callbacks, and the transforms that use them). Pixel
// centres lie on whole coordinates, so sampling at a pixel's own x, y
// gives that pixel exactly; outside the image is transparent black.
// Colours are weighted by alpha, so a transparent neighbour lends none.
#pragma once

#include "frame/host/pf_effect.h"
#include "headless_host/pixels/channels.h"

namespace knotwell::host {

// Sums of pixels by weight, colours by weight and alpha.
class AlphaWeighted {
public:
    void Add(const Channels& pixel, double weight);
    // The alpha by weight, the colours by weight and alpha (by weight
    // alone when every pixel is transparent); all zero when nothing was
    // added.
    Channels Average() const;

private:
    double weight_ = 0, alpha_ = 0;
    Channels weighted_{}, plain_{};
};

// `src` at x, y in pixels; `src` holds pixels of this depth.
template <class Pixel>
Channels NearestAt(const PF_EffectWorld& src, double x, double y);
template <class Pixel>
Channels BilinearAt(const PF_EffectWorld& src, double x, double y);
// The pixels under the box of half width `x_radius` and half height
// `y_radius` around x, y, each by the part of it the box covers; bilinear
// when a radius is not above zero. Radii beyond 128 pixels count as 128.
template <class Pixel>
Channels AreaAt(const PF_EffectWorld& src, double x, double y, double x_radius, double y_radius);

enum class Sampling {
    kNearest,
    kBilinear,
    kArea
};

// `params->src` sampled at the 16.16 position x, y into `dst`, the area's
// radii from `params`. PF_Err_BAD_CALLBACK_PARAM for no record or
// destination, or a source without pixels or one of the host's of another
// depth.
template <class Pixel>
PF_Err SamplePixel(Sampling sampling, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, Pixel* dst);

}  // namespace knotwell::host
