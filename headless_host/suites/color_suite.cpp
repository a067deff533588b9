// The colour conversions: the utils block colorCB and "PF Color Suite" 1.
// HLS and YIQ components are 16.16 fixed point; luminance is a hundred
// times the 0 to 255 value, hue, lightness and saturation 0 to 255.
#include <cmath>

#include "headless_host/host.h"
#include "headless_host/pixels/color_space.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

constexpr double kFixedOne = 65536.0;

template <CallName Name, class In, class Out>
PF_Err Convert(const In* in, Out* out, void (*convert)(const In&, Out&)) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!in || !out) return PF_Err_BAD_CALLBACK_PARAM;
    convert(*in, *out);
    return PF_Err_NONE;
}

void ToFixed(const ColorTriple& triple, PF_Fixed* fixed) {
    fixed[0] = static_cast<PF_Fixed>(std::lround(triple.first * kFixedOne));
    fixed[1] = static_cast<PF_Fixed>(std::lround(triple.second * kFixedOne));
    fixed[2] = static_cast<PF_Fixed>(std::lround(triple.third * kFixedOne));
}

ColorTriple FromFixed(const PF_Fixed* fixed) {
    return {fixed[0] / kFixedOne, fixed[1] / kFixedOne, fixed[2] / kFixedOne};
}

template <ColorTriple (*Of)(const PF_Pixel&)>
void ToTriple(const PF_Pixel& rgb, PF_Fixed& first) { ToFixed(Of(rgb), &first); }

template <void (*RgbOf)(const ColorTriple&, PF_Pixel&)>
void FromTriple(const PF_Fixed& first, PF_Pixel& rgb) { RgbOf(FromFixed(&first), rgb); }

template <CallName Name, ColorTriple (*Of)(const PF_Pixel&)>
PF_Err RgbTo(PF_ProgPtr, PF_Pixel* rgb, PF_Fixed* triple) {
    return Convert<Name, PF_Pixel, PF_Fixed>(rgb, triple, ToTriple<Of>);
}

template <CallName Name, void (*RgbOf)(const ColorTriple&, PF_Pixel&)>
PF_Err ToRgb(PF_ProgPtr, PF_Fixed* triple, PF_Pixel* rgb) {
    return Convert<Name, PF_Fixed, PF_Pixel>(triple, rgb, FromTriple<RgbOf>);
}

// One number of a colour, `scale` times a fraction.
template <CallName Name, double (*Measure)(const PF_Pixel&)>
PF_Err Measured(PF_ProgPtr, PF_Pixel* rgb, A_long* value) {
    return Convert<Name, PF_Pixel, A_long>(
        rgb, value, [](const PF_Pixel& in, A_long& out) { out = static_cast<A_long>(std::lround(Measure(in))); });
}

double Luminance100(const PF_Pixel& rgb) { return YiqOf(rgb).first * 25500.0; }
double Hue255(const PF_Pixel& rgb) { return HlsOf(rgb).first * 255.0; }
double Lightness255(const PF_Pixel& rgb) { return HlsOf(rgb).second * 255.0; }
double Saturation255(const PF_Pixel& rgb) { return HlsOf(rgb).third * 255.0; }

}  // namespace

const PF_ColorCallbacks& ColorCallbacks() {
    static const PF_ColorCallbacks callbacks{
        KNOTWELL_HOST_FUNCTION(RGBtoHLS, (RgbTo<"RGBtoHLS", HlsOf>)),
        KNOTWELL_HOST_FUNCTION(HLStoRGB, (ToRgb<"HLStoRGB", RgbOfHls>)),
        KNOTWELL_HOST_FUNCTION(RGBtoYIQ, (RgbTo<"RGBtoYIQ", YiqOf>)),
        KNOTWELL_HOST_FUNCTION(YIQtoRGB, (ToRgb<"YIQtoRGB", RgbOfYiq>)),
        KNOTWELL_HOST_FUNCTION(Luminance, (Measured<"Luminance", Luminance100>)),
        KNOTWELL_HOST_FUNCTION(Hue, (Measured<"Hue", Hue255>)),
        KNOTWELL_HOST_FUNCTION(Lightness, (Measured<"Lightness", Lightness255>)),
        KNOTWELL_HOST_FUNCTION(Saturation, (Measured<"Saturation", Saturation255>)),
    };
    return callbacks;
}

}  // namespace knotwell::host
