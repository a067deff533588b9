// Converting an image's colour between straight and premultiplied alpha
// (utils premultiply and premultiply_color, "PF Fill Matte Suite").
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// Every pixel of `src` into `dst` (one size; the same image is allowed):
// `forward` premultiplies each colour channel c by alpha a over `matte`
// (black when null), c*a + m*(1-a); else it undoes that, m + (c-m)/a,
// clamped to the depth's range, a zero alpha leaving the matte colour.
// Alpha is copied. PF_Err_BAD_CALLBACK_PARAM when either image has no
// pixels, is one of the host's of another depth, or the sizes differ.
template <class Pixel>
PF_Err PremultiplyPixels(const PF_EffectWorld* src, const Pixel* matte, bool forward, PF_EffectWorld* dst);

// As PremultiplyPixels, at the depth of `dst` when it is one of the
// host's images: `matte` (of depth `From`) converted to that depth, as
// fill converts its colour. `src` must be of that depth too.
template <class From>
PF_Err PremultiplyAtImageDepth(const PF_EffectWorld* src, const From* matte, bool forward, PF_EffectWorld* dst);

}  // namespace knotwell::host
