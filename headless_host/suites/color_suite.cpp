// The colour conversions: the utils block colorCB and "PF Color Suite" 1
// at 8 bits, "PF Color16 Suite" 1 and "PF ColorFloat Suite" 1 at theirs;
// one implementation, the depth only in how a colour is read and written.
// HLS and YIQ components are 16.16 fixed point (floats at 32 bits);
// luminance is a hundred times the 0 to 255 value, hue, lightness and
// saturation 0 to 255, whole numbers but at 32 bits.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "headless_host/host.h"
#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/color_space.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

constexpr double kFixedOne = 65536.0;

// The numbers a depth's suite writes: fixed-point components and whole
// measures, or floats for float pixels.
template <class Pixel>
using Component = std::conditional_t<std::is_same_v<Pixel, PF_PixelFloat>, PF_FpShort, PF_Fixed>;
template <class Pixel>
using Measure = std::conditional_t<std::is_same_v<Pixel, PF_PixelFloat>, PF_FpShort, A_long>;

template <class Number>
Number Written(double value, double fixed_scale) {
    if constexpr (std::is_floating_point_v<Number>) {
        return static_cast<Number>(value);
    } else {
        return static_cast<Number>(std::lround(value * fixed_scale));
    }
}

template <class Number>
double Read(Number value) {
    if constexpr (std::is_floating_point_v<Number>) {
        return value;
    } else {
        return value / kFixedOne;
    }
}

template <class Pixel>
ColorTriple RgbFractions(const Pixel& rgb) {
    const Channels channels = ChannelsOf(rgb);
    return {channels[1] / kChannelMax<Pixel>, channels[2] / kChannelMax<Pixel>, channels[3] / kChannelMax<Pixel>};
}

// Red, green and blue, rounded to the depth's steps; alpha is left alone.
template <class Pixel>
void SetRgb(const ColorTriple& rgb, Pixel& pixel) {
    const auto channel = [](double fraction) {
        return ChannelFrom<Pixel>((std::is_same_v<Pixel, PF_PixelFloat> ? fraction : std::clamp(fraction, 0.0, 1.0)) *
                                  kChannelMax<Pixel>);
    };
    pixel.red = channel(rgb.first);
    pixel.green = channel(rgb.second);
    pixel.blue = channel(rgb.third);
}

template <CallName Name, class In, class Out, class Conversion>
PF_Err Convert(const In* in, Out* out, Conversion convert) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!in || !out) return PF_Err_BAD_CALLBACK_PARAM;
    convert(*in, *out);
    return PF_Err_NONE;
}

template <CallName Name, class Pixel, ColorTriple (*Of)(const ColorTriple&)>
PF_Err RgbTo(PF_ProgPtr, Pixel* rgb, Component<Pixel>* triple) {
    return Convert<Name>(rgb, triple, [](const Pixel& in, Component<Pixel>& first) {
        const ColorTriple out = Of(RgbFractions(in));
        Component<Pixel>* components = &first;
        components[0] = Written<Component<Pixel>>(out.first, kFixedOne);
        components[1] = Written<Component<Pixel>>(out.second, kFixedOne);
        components[2] = Written<Component<Pixel>>(out.third, kFixedOne);
    });
}

template <CallName Name, class Pixel, ColorTriple (*RgbOf)(const ColorTriple&)>
PF_Err ToRgb(PF_ProgPtr, Component<Pixel>* triple, Pixel* rgb) {
    return Convert<Name>(triple, rgb, [](const Component<Pixel>& first, Pixel& out) {
        const Component<Pixel>* components = &first;
        SetRgb(RgbOf({Read(components[0]), Read(components[1]), Read(components[2])}), out);
    });
}

// One number of a colour: `Fraction` of it on the scale of the 8-bit suite.
template <CallName Name, class Pixel, double (*Fraction)(const ColorTriple&), int Scale>
PF_Err Measured(PF_ProgPtr, Pixel* rgb, Measure<Pixel>* value) {
    return Convert<Name>(rgb, value, [](const Pixel& in, Measure<Pixel>& out) {
        out = Written<Measure<Pixel>>(Fraction(RgbFractions(in)) * Scale, 1.0);
    });
}

double Luminance(const ColorTriple& rgb) { return YiqOf(rgb).first; }
double Hue(const ColorTriple& rgb) { return HlsOf(rgb).first; }
double Lightness(const ColorTriple& rgb) { return HlsOf(rgb).second; }
double Saturation(const ColorTriple& rgb) { return HlsOf(rgb).third; }

template <class Table, class Pixel>
Table ColorTable() {
    return Table{
        KNOTWELL_HOST_FUNCTION(RGBtoHLS, (RgbTo<"RGBtoHLS", Pixel, HlsOf>)),
        KNOTWELL_HOST_FUNCTION(HLStoRGB, (ToRgb<"HLStoRGB", Pixel, RgbOfHls>)),
        KNOTWELL_HOST_FUNCTION(RGBtoYIQ, (RgbTo<"RGBtoYIQ", Pixel, YiqOf>)),
        KNOTWELL_HOST_FUNCTION(YIQtoRGB, (ToRgb<"YIQtoRGB", Pixel, RgbOfYiq>)),
        KNOTWELL_HOST_FUNCTION(Luminance, (Measured<"Luminance", Pixel, Luminance, 25500>)),
        KNOTWELL_HOST_FUNCTION(Hue, (Measured<"Hue", Pixel, Hue, 255>)),
        KNOTWELL_HOST_FUNCTION(Lightness, (Measured<"Lightness", Pixel, Lightness, 255>)),
        KNOTWELL_HOST_FUNCTION(Saturation, (Measured<"Saturation", Pixel, Saturation, 255>)),
    };
}

}  // namespace

const PF_ColorCallbacks& ColorCallbacks() {
    static const PF_ColorCallbacks callbacks = ColorTable<PF_ColorCallbacks, PF_Pixel8>();
    return callbacks;
}

const PF_ColorCallbacks16& ColorCallbacks16() {
    static const PF_ColorCallbacks16 callbacks = ColorTable<PF_ColorCallbacks16, PF_Pixel16>();
    return callbacks;
}

const PF_ColorCallbacksFloat& ColorCallbacksFloat() {
    static const PF_ColorCallbacksFloat callbacks = ColorTable<PF_ColorCallbacksFloat, PF_PixelFloat>();
    return callbacks;
}

}  // namespace knotwell::host
