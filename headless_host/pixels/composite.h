// One image's pixels laid over another's (composite_rect, transfer_rect):
// premultiplied pixels, the source weighted by an opacity, in one of the
// transfer modes this host implements.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

enum class Transfer {
    kCopy,     // the source replaces the destination
    kBehind,   // the source shows where the destination is transparent
    kInFront,  // the source over the destination
};

struct Compositing {
    Transfer transfer;
    double opacity;  // 0 to 1
    bool rgb_only;   // the destination keeps its alpha
};

// `src_rect` of `src` (the whole image when null; cut to it) with its top
// left corner at `dest` in `dst`, cut to `dst`. `src` may be `dst`.
// PF_Err_BAD_CALLBACK_PARAM when either image has no pixels of this depth.
template <class Pixel>
PF_Err CompositePixels(const PF_EffectWorld* src, const PF_Rect* src_rect, PF_Point dest, const Compositing& how,
                       PF_EffectWorld* dst);

}  // namespace knotwell::host
