#include "headless_host/pixels/color_space.h"

#include <algorithm>
#include <cmath>

namespace knotwell::host {

namespace {

// One channel of HLS back to RGB, `hue` shifted by a third for red and blue.
double HueChannel(double low, double high, double hue) {
    hue -= std::floor(hue);
    if (hue < 1.0 / 6) return low + (high - low) * 6 * hue;
    if (hue < 1.0 / 2) return high;
    if (hue < 2.0 / 3) return low + (high - low) * (2.0 / 3 - hue) * 6;
    return low;
}

}  // namespace

ColorTriple HlsOf(const ColorTriple& rgb) {
    const double r = rgb.first, g = rgb.second, b = rgb.third;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    const double spread = high - low;
    if (spread == 0) return {0, lightness, 0};
    const double saturation = lightness <= 0.5 ? spread / (high + low) : spread / (2 - high - low);
    double hue = high == r ? (g - b) / spread : high == g ? 2 + (b - r) / spread : 4 + (r - g) / spread;
    hue /= 6;
    if (hue < 0) hue += 1;
    return {hue, lightness, saturation};
}

ColorTriple RgbOfHls(const ColorTriple& hls) {
    const double hue = hls.first, lightness = hls.second, saturation = hls.third;
    if (saturation == 0) return {lightness, lightness, lightness};
    const double high = lightness <= 0.5 ? lightness * (1 + saturation)
                                         : lightness + saturation - lightness * saturation;
    const double low = 2 * lightness - high;
    return {HueChannel(low, high, hue + 1.0 / 3), HueChannel(low, high, hue), HueChannel(low, high, hue - 1.0 / 3)};
}

ColorTriple YiqOf(const ColorTriple& rgb) {
    const double r = rgb.first, g = rgb.second, b = rgb.third;
    return {0.299 * r + 0.587 * g + 0.114 * b, 0.596 * r - 0.274 * g - 0.322 * b, 0.211 * r - 0.523 * g + 0.312 * b};
}

ColorTriple RgbOfYiq(const ColorTriple& yiq) {
    const double y = yiq.first, i = yiq.second, q = yiq.third;
    return {y + 0.956 * i + 0.621 * q, y - 0.272 * i - 0.647 * q, y - 1.106 * i + 1.703 * q};
}

}  // namespace knotwell::host
