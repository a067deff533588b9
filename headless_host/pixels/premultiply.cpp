#include "headless_host/pixels/premultiply.h"

#include <cstddef>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

template <class Pixel>
Pixel Premultiplied(const Pixel& in, const Pixel& matte, bool forward) {
    const Channels c = ChannelsOf(in), m = ChannelsOf(matte);
    const double a = c[0] / kChannelMax<Pixel>;
    Channels out = c;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (forward) {
            out[i] = c[i] * a + m[i] * (1 - a);
        } else {
            out[i] = a > 0 ? m[i] + (c[i] - m[i]) / a : m[i];
        }
    }
    return PixelFrom<Pixel>(out);
}

}  // namespace

template <class Pixel>
PF_Err PremultiplyPixels(const PF_EffectWorld* src, const Pixel* matte, bool forward, PF_EffectWorld* dst) {
    if (!HoldsPixelsOf<Pixel>(src) || !HoldsPixelsOf<Pixel>(dst) || src->width != dst->width ||
        src->height != dst->height) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const Pixel under = matte ? *matte : Pixel{};
    return OnAllCores(dst->height, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long y = begin; y < end; ++y) {
            const Pixel* in = PixelAt<Pixel>(src, 0, y);
            Pixel* out = PixelAt<Pixel>(dst, 0, y);
            for (A_long x = 0; x < dst->width; ++x) out[x] = Premultiplied(in[x], under, forward);
        }
        return PF_Err_NONE;
    });
}

template <class From>
PF_Err PremultiplyAtImageDepth(const PF_EffectWorld* src, const From* matte, bool forward, PF_EffectWorld* dst) {
    if (OfDepth<From>(dst)) return PremultiplyPixels<From>(src, matte, forward, dst);
    return AtDepthOf(dst, [&]<class To>(To) {
        const To converted = matte ? ConvertedPixel<To>(*matte) : To{};
        return PremultiplyPixels<To>(src, &converted, forward, dst);
    });
}

template PF_Err PremultiplyAtImageDepth<PF_Pixel8>(const PF_EffectWorld*, const PF_Pixel8*, bool, PF_EffectWorld*);
template PF_Err PremultiplyPixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Pixel8*, bool, PF_EffectWorld*);
template PF_Err PremultiplyPixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Pixel16*, bool, PF_EffectWorld*);
template PF_Err PremultiplyPixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_PixelFloat*, bool, PF_EffectWorld*);

}  // namespace knotwell::host
