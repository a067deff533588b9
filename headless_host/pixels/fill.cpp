#include "headless_host/pixels/fill.h"

#include <algorithm>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

template <class Pixel>
PF_Err FillPixels(const Pixel* color, const PF_Rect* rect, PF_EffectWorld* world) {
    if (!HoldsPixelsOf<Pixel>(world)) return PF_Err_BAD_CALLBACK_PARAM;
    const Pixel value = color ? *color : Pixel{};
    const PF_Rect area = WithinImage(rect, *world);
    for (A_long y = area.top; y < area.bottom; ++y) {
        if (area.left < area.right)
            std::fill(PixelAt<Pixel>(world, area.left, y), PixelAt<Pixel>(world, area.right, y), value);
    }
    return PF_Err_NONE;
}

template <class From>
PF_Err FillAtImageDepth(const From* color, const PF_Rect* rect, PF_EffectWorld* world) {
    if (OfDepth<From>(world)) return FillPixels<From>(color, rect, world);
    return AtDepthOf(world, [&]<class To>(To) {
        if (!color) return FillPixels<To>(nullptr, rect, world);
        const To converted = ConvertedPixel<To>(*color);
        return FillPixels<To>(&converted, rect, world);
    });
}

template PF_Err FillPixels<PF_Pixel8>(const PF_Pixel8*, const PF_Rect*, PF_EffectWorld*);
template PF_Err FillPixels<PF_Pixel16>(const PF_Pixel16*, const PF_Rect*, PF_EffectWorld*);
template PF_Err FillPixels<PF_PixelFloat>(const PF_PixelFloat*, const PF_Rect*, PF_EffectWorld*);
template PF_Err FillAtImageDepth<PF_Pixel8>(const PF_Pixel8*, const PF_Rect*, PF_EffectWorld*);
template PF_Err FillAtImageDepth<PF_Pixel16>(const PF_Pixel16*, const PF_Rect*, PF_EffectWorld*);
template PF_Err FillAtImageDepth<PF_PixelFloat>(const PF_PixelFloat*, const PF_Rect*, PF_EffectWorld*);

}  // namespace knotwell::host
