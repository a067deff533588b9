// Two images mixed into a third (blend): each channel the first's weighted
// 1 - ratio plus the second's weighted ratio.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// `ratio` is held to 0 to 1. `dst` may be either source.
// PF_Err_BAD_CALLBACK_PARAM when an image has no pixels of this depth or
// the three differ in size.
template <class Pixel>
PF_Err BlendPixels(const PF_EffectWorld* src1, const PF_EffectWorld* src2, double ratio, PF_EffectWorld* dst);

}  // namespace knotwell::host
