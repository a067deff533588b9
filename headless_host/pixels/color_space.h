// Colour spaces of the utils colour callbacks ("PF Color Suite"): HLS and
// YIQ of an 8-bit RGB colour, each component a fraction (hue 0 to 1 for 0
// to 360 degrees; I about +-0.596, Q about +-0.523).
#pragma once

#include "frame/host/ae_types.h"

namespace knotwell::host {

struct ColorTriple {
    double first = 0, second = 0, third = 0;
};

// Hue, lightness, saturation.
ColorTriple HlsOf(const PF_Pixel& rgb);
// Red, green and blue of `hls` into `rgb`, rounded; alpha is left alone.
void RgbOfHls(const ColorTriple& hls, PF_Pixel& rgb);

// Luminance, in-phase and quadrature chrominance (NTSC).
ColorTriple YiqOf(const PF_Pixel& rgb);
void RgbOfYiq(const ColorTriple& yiq, PF_Pixel& rgb);

}  // namespace knotwell::host
