#include "headless_host/pixels/iterate.h"

#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

template <class Pixel>
PF_Err IteratePixels(const PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin, void* refcon,
                     PixelFunction<Pixel> pix_fn, PF_EffectWorld* dst) {
    if (!pix_fn || !HoldsPixelsOf<Pixel>(dst) || (src && !HoldsPixelsOf<Pixel>(src))) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const PF_Rect rect = WithinImage(area, *dst);
    if (rect.left >= rect.right || rect.top >= rect.bottom) return PF_Err_NONE;
    const PF_Point shift = origin ? *origin : PF_Point{0, 0};
    return OnAllCores(rect.bottom - rect.top, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long y = rect.top + begin; y < rect.top + end; ++y) {
            for (A_long x = rect.left; x < rect.right; ++x) {
                const A_long sx = x + shift.h, sy = y + shift.v;
                Pixel outside{};
                Pixel* in = src && sx >= 0 && sy >= 0 && sx < src->width && sy < src->height
                                ? PixelAt<Pixel>(src, sx, sy)
                                : &outside;
                if (const PF_Err err = pix_fn(refcon, x, y, in, PixelAt<Pixel>(dst, x, y))) return err;
            }
        }
        return PF_Err_NONE;
    });
}

template PF_Err IteratePixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                                         PixelFunction<PF_Pixel8>, PF_EffectWorld*);
template PF_Err IteratePixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                                          PixelFunction<PF_Pixel16>, PF_EffectWorld*);
template PF_Err IteratePixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                                             PixelFunction<PF_PixelFloat>, PF_EffectWorld*);

PF_Err LookUpPixels(const PF_EffectWorld* src, const PF_Rect* area, const A_u_char* const luts[4],
                    PF_EffectWorld* dst) {
    if (!src) return PF_Err_BAD_CALLBACK_PARAM;
    // The pixel loop's own, the tables riding as its refcon.
    const PixelFunction<PF_Pixel8> look_up = [](void* refcon, A_long, A_long, PF_Pixel8* in, PF_Pixel8* out) -> PF_Err {
        const auto* t = static_cast<const A_u_char* const*>(refcon);
        const auto through = [](const A_u_char* lut, A_u_char c) { return lut ? lut[c] : c; };
        *out = {through(t[0], in->alpha), through(t[1], in->red), through(t[2], in->green), through(t[3], in->blue)};
        return PF_Err_NONE;
    };
    return IteratePixels<PF_Pixel8>(src, area, nullptr, const_cast<const A_u_char**>(luts), look_up, dst);
}

PF_Err IterateGeneric(A_long iterations, void* refcon, PF_Err (*fn)(void*, A_long, A_long, A_long)) {
    if (!fn || iterations < 0) return PF_Err_BAD_CALLBACK_PARAM;
    return OnAllCores(iterations, [&](A_long worker, A_long begin, A_long end) -> PF_Err {
        for (A_long i = begin; i < end; ++i) {
            if (const PF_Err err = fn(refcon, worker, i, iterations)) return err;
        }
        return PF_Err_NONE;
    });
}

}  // namespace knotwell::host
