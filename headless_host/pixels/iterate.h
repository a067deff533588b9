// The host's pixel loops (utils iterate..., "PF Iterate8/16/Float Suite"):
// the plug-in's function once per pixel of an area of the output, the rows
// spread over the cores.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

template <class Pixel>
using PixelFunction = PF_Err (*)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out);

// Calls `pix_fn` for each pixel of `area` (the whole of `dst` when null;
// cut to `dst`), with the input pixel of `src` that far from it by
// `origin` (none: the same place); an input pixel outside `src` is
// transparent black. PF_Err_BAD_CALLBACK_PARAM when `dst` has no pixels
// or an image this host made is of another depth; else the first error of
// `pix_fn`, which stops the rows of its thread (the others finish theirs).
template <class Pixel>
PF_Err IteratePixels(const PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin, void* refcon,
                     PixelFunction<Pixel> pix_fn, PF_EffectWorld* dst);

// Each channel of each pixel of `area` of `dst` (as above) from the pixel
// of `src` at the same place through its table of 256 entries, a null
// table leaving the channel as it is; 8 bits a channel only. The same
// errors as IteratePixels.
PF_Err LookUpPixels(const PF_EffectWorld* src, const PF_Rect* area, const A_u_char* const luts[4], PF_EffectWorld* dst);

// `fn` for every step of `iterations`, spread over the cores; each thread
// passes its own index.
PF_Err IterateGeneric(A_long iterations, void* refcon, PF_Err (*fn)(void*, A_long, A_long, A_long));

}  // namespace knotwell::host
