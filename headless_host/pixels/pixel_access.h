// Pixels of an image at the depth a function works in, by pixel type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

#include "frame/host/pf_effect.h"
#include "headless_host/core/world.h"

namespace knotwell::host {

template <class Pixel>
constexpr PF_PixelFormat kFormatOf = sizeof(Pixel) == 4   ? PF_PixelFormat_ARGB32
                                     : sizeof(Pixel) == 8 ? PF_PixelFormat_ARGB64
                                                          : PF_PixelFormat_ARGB128;

// Whether `world` may be taken as an image of this depth: one of the
// host's knows its format (a plug-in's own record is taken at its word).
template <class Pixel>
bool OfDepth(const PF_EffectWorld* world) {
    if (!world) return false;
    const std::optional<PF_PixelFormat> format = PixelFormatOf(world);
    return !format || *format == kFormatOf<Pixel>;
}

// Whether `world` has pixels a function of this depth may touch: an image
// of another depth would be read and written past its rows.
template <class Pixel>
bool HoldsPixelsOf(const PF_EffectWorld* world) {
    return world && world->data && OfDepth<Pixel>(world);
}

template <class Pixel>
Pixel* PixelAt(const PF_EffectWorld* world, A_long x, A_long y) {
    auto* row = static_cast<std::byte*>(world->data) + static_cast<std::ptrdiff_t>(y) * world->rowbytes;
    return reinterpret_cast<Pixel*>(row) + x;
}

// Calls `work` with a pixel of the depth of `world`, an image this host
// made, for the functions that take images of every depth;
// PF_Err_BAD_CALLBACK_PARAM for a record of the plug-in's own (its depth
// unknown) or another format.
template <class Work>
PF_Err AtDepthOf(const PF_EffectWorld* world, Work&& work) {
    const std::optional<PF_PixelFormat> format = PixelFormatOf(world);
    if (!format) return PF_Err_BAD_CALLBACK_PARAM;
    switch (*format) {
        case PF_PixelFormat_ARGB32:
            return work(PF_Pixel8{});
        case PF_PixelFormat_ARGB64:
            return work(PF_Pixel16{});
        case PF_PixelFormat_ARGB128:
            return work(PF_PixelFloat{});
        default:
            return PF_Err_BAD_CALLBACK_PARAM;
    }
}

// `rect` (the whole image when null) cut to the image.
inline PF_Rect WithinImage(const PF_Rect* rect, const PF_EffectWorld& world) {
    const PF_Rect whole{0, 0, world.width, world.height};
    if (!rect) return whole;
    return {std::max(rect->left, whole.left), std::max(rect->top, whole.top), std::min(rect->right, whole.right),
            std::min(rect->bottom, whole.bottom)};
}

}  // namespace knotwell::host
