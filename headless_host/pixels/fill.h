// Filling an area of an image with one colour (utils fill, fill16, "PF
// Fill Matte Suite").
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// `color` (transparent black when null) into `rect` of `world` (the whole
// image when null; cut to it). PF_Err_BAD_CALLBACK_PARAM when the image has
// no pixels or is one of the host's of another depth.
template <class Pixel>
PF_Err FillPixels(const Pixel* color, const PF_Rect* rect, PF_EffectWorld* world);

// As FillPixels, at the depth of `world` when it is one of the host's
// images: `color` (of depth `From`) converted to that depth, each channel
// scaled to the new range and rounded to the nearest step.
template <class From>
PF_Err FillAtImageDepth(const From* color, const PF_Rect* rect, PF_EffectWorld* world);

}  // namespace knotwell::host
