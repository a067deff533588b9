// Convolution of an image with one kernel a channel (convolve), and the
// gaussian kernels the host makes for it (gaussian_kernel).
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

// A kernel's elements, as the flags name their type: a long or an unsigned
// char of 0 to 255 stands for 0 to 1, a 16.16 fixed for itself.
struct Kernels {
    const void* channel[4];  // alpha, red, green, blue; null: the channel is copied
    A_long size;             // elements a side
    PF_KernelFlags flags;
};

// Whether this host convolves with these flags: any but an undefined
// element type or bits no flag has.
bool ConvolvesWith(PF_KernelFlags flags);

// Each pixel of `area` of `dst` (the whole image when null; cut to it)
// from the pixels around the same place in `src`, those off the image
// transparent black; 2-D kernels row by row, 1-D across the row or, with
// PF_KernelFlag_VERTICAL, down the column. NORMALIZED divides by the sum
// of the kernel; integer channels are held within their range, float ones
// only with CLAMP to 0 to 1. PF_Err_BAD_CALLBACK_PARAM when an image has
// no pixels of this depth, `src` is `dst`, the size is not positive (or
// its square past an A_long) or the flags are not ConvolvesWith.
template <class Pixel>
PF_Err ConvolvePixels(const PF_EffectWorld* src, const PF_Rect* area, const Kernels& kernels, PF_EffectWorld* dst);

// A gaussian of standard deviation `radius` / 2, cut at `radius` (rounded
// up): 2 * that + 1 elements a side, written to `kernel` (its square for
// 2-D) in the type the flags name, and that diameter to `diameter`. Its
// elements add up to `multiplier` with NORMALIZED, else its centre is
// `multiplier`. PF_Err_BAD_CALLBACK_PARAM for a radius below 0 or above
// 23169, a null pointer or flags that are not ConvolvesWith.
PF_Err MakeGaussianKernel(double radius, PF_KernelFlags flags, double multiplier, A_long* diameter, void* kernel);

}  // namespace knotwell::host
