#include "headless_host/pixels/composite.h"

#include <vector>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

template <class Pixel>
Pixel Composited(const Pixel& source, const Pixel& destination, const Compositing& how) {
    Channels s = ChannelsOf(source);
    const Channels d = ChannelsOf(destination);
    for (double& channel : s) channel *= how.opacity;
    Channels out = s;
    if (how.transfer != Transfer::kCopy) {
        // Premultiplied: the layer in front covers what lies behind by its alpha.
        const bool source_in_front = how.transfer == Transfer::kInFront;
        const Channels& front = source_in_front ? s : d;
        const Channels& back = source_in_front ? d : s;
        const double uncovered = 1.0 - front[0] / kChannelMax<Pixel>;
        for (int c = 0; c < 4; ++c) out[c] = front[c] + back[c] * uncovered;
    }
    if (how.rgb_only) out[0] = d[0];
    return PixelFrom<Pixel>(out);
}

}  // namespace

template <class Pixel>
PF_Err CompositePixels(const PF_EffectWorld* src, const PF_Rect* src_rect, PF_Point dest, const Compositing& how,
                       PF_EffectWorld* dst) {
    if (!HoldsPixelsOf<Pixel>(src) || !HoldsPixelsOf<Pixel>(dst)) return PF_Err_BAD_CALLBACK_PARAM;
    // The corner of the rectangle asked for lands at `dest`, also when the
    // rectangle reaches past the image.
    const PF_Point shift{dest.h - (src_rect ? src_rect->left : 0), dest.v - (src_rect ? src_rect->top : 0)};
    const PF_Rect from = WithinImage(src_rect, *src);
    const PF_Rect landing{from.left + shift.h, from.top + shift.v, from.right + shift.h, from.bottom + shift.v};
    const PF_Rect to = WithinImage(&landing, *dst);
    const A_long width = to.right - to.left, height = to.bottom - to.top;
    if (width <= 0 || height <= 0) return PF_Err_NONE;

    // Within one image the source is read before any of it is written.
    std::vector<Pixel> kept;
    if (src->data == dst->data) {
        kept.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (A_long y = to.top; y < to.bottom; ++y) {
            const Pixel* row = PixelAt<Pixel>(src, to.left - shift.h, y - shift.v);
            kept.insert(kept.end(), row, row + width);
        }
    }
    return OnAllCores(height, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long row = begin; row < end; ++row) {
            const Pixel* source = kept.empty() ? PixelAt<Pixel>(src, to.left - shift.h, to.top + row - shift.v)
                                               : kept.data() + static_cast<std::ptrdiff_t>(row) * width;
            Pixel* out = PixelAt<Pixel>(dst, to.left, to.top + row);
            for (A_long x = 0; x < width; ++x) out[x] = Composited(source[x], out[x], how);
        }
        return PF_Err_NONE;
    });
}

template PF_Err CompositePixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Rect*, PF_Point, const Compositing&,
                                           PF_EffectWorld*);
template PF_Err CompositePixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Rect*, PF_Point, const Compositing&,
                                            PF_EffectWorld*);
template PF_Err CompositePixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_Rect*, PF_Point, const Compositing&,
                                               PF_EffectWorld*);

}  // namespace knotwell::host
