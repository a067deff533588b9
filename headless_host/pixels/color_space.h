// Colour spaces of the colour callbacks ("PF Color Suite" and its 16-bit
// and float kin): HLS and YIQ of an RGB colour, every component a
// fraction (red, green and blue 0 to 1; hue 0 to 1 for 0 to 360 degrees;
// I about +-0.596, Q about +-0.523), so that every depth shares them.
#pragma once

namespace knotwell::host {

struct ColorTriple {
    double first = 0, second = 0, third = 0;
};

// Hue, lightness, saturation of red, green, blue.
ColorTriple HlsOf(const ColorTriple& rgb);
ColorTriple RgbOfHls(const ColorTriple& hls);

// Luminance, in-phase and quadrature chrominance (NTSC).
ColorTriple YiqOf(const ColorTriple& rgb);
ColorTriple RgbOfYiq(const ColorTriple& yiq);

}  // namespace knotwell::host
