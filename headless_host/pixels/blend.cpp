#include "headless_host/pixels/blend.h"

#include <algorithm>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

template <class Pixel>
PF_Err BlendPixels(const PF_EffectWorld* src1, const PF_EffectWorld* src2, double ratio, PF_EffectWorld* dst) {
    if (!HoldsPixelsOf<Pixel>(src1) || !HoldsPixelsOf<Pixel>(src2) || !HoldsPixelsOf<Pixel>(dst)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    for (const PF_EffectWorld* source : {src1, src2}) {
        if (source->width != dst->width || source->height != dst->height) return PF_Err_BAD_CALLBACK_PARAM;
    }
    const double second = std::clamp(ratio, 0.0, 1.0), first = 1.0 - second;
    return OnAllCores(dst->height, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long y = begin; y < end; ++y) {
            const Pixel* a = PixelAt<Pixel>(src1, 0, y);
            const Pixel* b = PixelAt<Pixel>(src2, 0, y);
            Pixel* out = PixelAt<Pixel>(dst, 0, y);
            for (A_long x = 0; x < dst->width; ++x) {
                const Channels from_a = ChannelsOf(a[x]), from_b = ChannelsOf(b[x]);
                Channels mixed;
                for (int c = 0; c < 4; ++c) mixed[c] = from_a[c] * first + from_b[c] * second;
                out[x] = PixelFrom<Pixel>(mixed);
            }
        }
        return PF_Err_NONE;
    });
}

template PF_Err BlendPixels<PF_Pixel8>(const PF_EffectWorld*, const PF_EffectWorld*, double, PF_EffectWorld*);
template PF_Err BlendPixels<PF_Pixel16>(const PF_EffectWorld*, const PF_EffectWorld*, double, PF_EffectWorld*);
template PF_Err BlendPixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_EffectWorld*, double, PF_EffectWorld*);

}  // namespace knotwell::host
