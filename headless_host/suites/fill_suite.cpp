// "PF Fill Matte Suite" 2: one colour into an area of an image, and
// straight colour to premultiplied and back, at each depth; the utils
// callbacks hand out its 8 and 16-bit functions.
#include <optional>
#include <type_traits>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/fill.h"
#include "headless_host/pixels/premultiply.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/image_depth.h"

namespace knotwell::host {

namespace {

// An 8-bit colour, or none (a clear), fills an image of any depth at the
// image's own depth, as the host does: published effects clear their 16
// and 32-bit images with fill and a PF_Pixel. A deeper colour fills only
// an image of its own depth.
template <CallName Name, class Pixel>
PF_Err Fill(PF_ProgPtr, const Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    const bool any_depth = !color || std::is_same_v<Pixel, PF_Pixel8>;
    if (!any_depth && !ImageOfDepth<Pixel>(Name.value, "image", world)) return PF_Err_BAD_CALLBACK_PARAM;
    return FillAtImageDepth<Pixel>(color, dst_rect, world);
}

// Over black, in place, at the image's own depth (a plug-in's own record
// is taken as 8 bits).
PF_Err Premultiply(PF_ProgPtr, A_long forward, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("premultiply");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    switch (PixelFormatOf(dst).value_or(PF_PixelFormat_ARGB32)) {
        case PF_PixelFormat_ARGB64:
            return PremultiplyPixels<PF_Pixel16>(dst, nullptr, forward != 0, dst);
        case PF_PixelFormat_ARGB128:
            return PremultiplyPixels<PF_PixelFloat>(dst, nullptr, forward != 0, dst);
        default:
            return PremultiplyPixels<PF_Pixel8>(dst, nullptr, forward != 0, dst);
    }
}

// As Fill, an 8-bit colour serves images of any depth, converted to the
// output's (the input must be of the output's depth); a deeper colour only
// images of its own depth.
template <CallName Name, class Pixel>
PF_Err PremultiplyColor(PF_ProgPtr, PF_EffectWorld* src, const Pixel* color, A_long forward, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
        const std::optional<PF_PixelFormat> format = PixelFormatOf(dst);
        if (format && !ImageOfFormat(Name.value, "input", src, *format)) return PF_Err_BAD_CALLBACK_PARAM;
        return PremultiplyAtImageDepth<Pixel>(src, color, forward != 0, dst);
    } else {
        if (!ImageOfDepth<Pixel>(Name.value, "input", src) || !ImageOfDepth<Pixel>(Name.value, "output", dst)) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        return PremultiplyPixels<Pixel>(src, color, forward != 0, dst);
    }
}

}  // namespace

const PF_FillMatteSuite2& FillMatteSuite() {
    static const PF_FillMatteSuite2 suite{
        KNOTWELL_HOST_FUNCTION(fill, (Fill<"fill", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(fill16, (Fill<"fill16", PF_Pixel16>)),
        KNOTWELL_HOST_FUNCTION(fill_float, (Fill<"fill_float", PF_PixelFloat>)),
        KNOTWELL_HOST_FUNCTION(premultiply, Premultiply),
        KNOTWELL_HOST_FUNCTION(premultiply_color, (PremultiplyColor<"premultiply_color", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(premultiply_color16, (PremultiplyColor<"premultiply_color16", PF_Pixel16>)),
        KNOTWELL_HOST_FUNCTION(premultiply_color_float, (PremultiplyColor<"premultiply_color_float", PF_PixelFloat>)),
    };
    return suite;
}

}  // namespace knotwell::host
