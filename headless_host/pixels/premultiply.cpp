#include "headless_host/pixels/premultiply.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

template <class Channel>
Channel Converted(float value, float max) {
    if constexpr (std::is_floating_point_v<Channel>) {
        return value;
    } else {
        return static_cast<Channel>(std::lround(std::clamp(value, 0.0f, max)));
    }
}

template <class Pixel>
Pixel Premultiplied(const Pixel& in, const Pixel& matte, bool forward) {
    using Channel = decltype(in.alpha);
    const float max = kChannelMax<Pixel>;
    const float a = static_cast<float>(in.alpha) / max;
    const auto channel = [&](Channel c, Channel m) {
        const float cf = c, mf = m;
        if (forward) return Converted<Channel>(cf * a + mf * (1.0f - a), max);
        return a > 0.0f ? Converted<Channel>(mf + (cf - mf) / a, max) : m;
    };
    Pixel out = in;
    out.red = channel(in.red, matte.red);
    out.green = channel(in.green, matte.green);
    out.blue = channel(in.blue, matte.blue);
    return out;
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

template PF_Err PremultiplyPixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Pixel8*, bool, PF_EffectWorld*);
template PF_Err PremultiplyPixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Pixel16*, bool, PF_EffectWorld*);
template PF_Err PremultiplyPixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_PixelFloat*, bool,
                                                 PF_EffectWorld*);

}  // namespace knotwell::host
