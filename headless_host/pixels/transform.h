// Laying an image into another through a 3x3 matrix (utils
// transform_world, "PF World Transform Suite" transform_world): each pixel
// of the destination area takes the source where the matrix puts it, read
// with the sampling functions, averaged over the motion-blur samples.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// `src` through `matrices` (`count` of them, one per motion-blur sample)
// into `dest_rect` of `dst` (the whole of it when null; cut to it). A point
// is the row vector [x y 1] times a matrix, x and y in pixels with pixel
// centres on whole numbers; with `src_to_dst` the matrices take a source
// point to the destination, else a destination point to the source. Draft
// quality takes the nearest pixel, high quality interpolates. The result,
// its alpha scaled by the opacity of `mode` (full when null), is laid over
// the destination pixel. The depth is `dst`'s (for a plug-in's own record,
// 16 bits with PF_WorldFlag_DEEP, else 8). PF_Err_BAD_CALLBACK_PARAM for no
// matrices, a matrix that cannot be inverted, images without pixels or of
// two depths.
PF_Err TransformWorld(PF_Quality quality, const PF_EffectWorld* src, const PF_CompositeMode* mode,
                      const PF_FloatMatrix* matrices, A_long count, bool src_to_dst, const PF_Rect* dest_rect,
                      PF_EffectWorld* dst);

}  // namespace knotwell::host
