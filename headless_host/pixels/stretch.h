// A rectangle of one image stretched over a rectangle of another (copy_hq):
// each destination pixel sampled at its centre from the source rectangle,
// bilinear, the rectangle's edge pixels repeated beyond it.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// `src_rect` of `src` over `dst_rect` of `dst` (whole images when null),
// both rectangles within their images and not empty; PF_Err_BAD_CALLBACK_PARAM
// otherwise, or when an image has no pixels of this depth. `src` may not be
// `dst` unless the rectangles are apart.
template <class Pixel>
PF_Err StretchPixels(const PF_EffectWorld* src, const PF_Rect* src_rect, const PF_Rect* dst_rect, PF_EffectWorld* dst);

}  // namespace knotwell::host
