/*
 * Fills a destination area by mapping each of its pixels back into a source image through one or
 * more 3x3 matrices. The samples from all matrices are averaged as motion blur, and the result is
 * composited over what the destination holds. TransformWorld first turns every matrix into
 * destination-to-source form, inverting it when it is given source-to-destination. It then takes
 * the opacity from the composite mode, picks the depth from dst, and calls TransformPixels for
 * that depth. TransformPixels splits rows over cores, reads the source with the nearest or
 * bilinear sampler, and blends the result over the destination.
 */
#include "headless_host/pixels/transform.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "headless_host/core/world.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/pixels/sampling.h"

namespace knotwell::host {

namespace {

using Matrix = double[3][3];

// The inverse is the adjugate divided by the determinant. A zero or non-finite determinant, for
// example from a NaN or infinite entry, yields nullopt.
std::optional<PF_FloatMatrix> Inverse(const PF_FloatMatrix& m) {
    const Matrix& a = m.mat;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    PF_FloatMatrix inverse{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The cofactor of the transposed place, by the cyclic rows and columns.
            const int r1 = (column + 1) % 3, r2 = (column + 2) % 3, c1 = (row + 1) % 3, c2 = (row + 2) % 3;
            inverse.mat[row][column] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
        }
    }
    return inverse;
}

template <class Pixel>
PF_Err TransformPixels(PF_Quality quality, const PF_EffectWorld* src, double opacity,
                       const std::vector<PF_FloatMatrix>& to_src, const PF_Rect* dest_rect, PF_EffectWorld* dst) {
    if (!HoldsPixelsOf<Pixel>(src) || !HoldsPixelsOf<Pixel>(dst)) return PF_Err_BAD_CALLBACK_PARAM;
    // An area that is empty after clipping to dst draws nothing and is not an error.
    const PF_Rect rect = WithinImage(dest_rect, *dst);
    if (rect.left >= rect.right || rect.top >= rect.bottom) return PF_Err_NONE;
    // Only PF_Quality_HI interpolates; every other quality takes the nearest pixel, and area
    // sampling is never used here.
    const auto sample = quality == PF_Quality_HI ? BilinearAt<Pixel> : NearestAt<Pixel>;
    return OnAllCores(rect.bottom - rect.top, [&](A_long, A_long begin, A_long end) -> PF_Err {
        // The core's begin and end count rows from the top of the clipped area.
        for (A_long y = rect.top + begin; y < rect.top + end; ++y) {
            for (A_long x = rect.left; x < rect.right; ++x) {
                AlphaWeighted blur;
                for (const PF_FloatMatrix& matrix : to_src) {
                    const Matrix& m = matrix.mat;
                    // This is the row vector [x y 1] times the matrix: the third column gives w,
                    // and u and v are divided by w to make the map projective.
                    const double w = x * m[0][2] + y * m[1][2] + m[2][2];
                    const double u = (x * m[0][0] + y * m[1][0] + m[2][0]) / w;
                    const double v = (x * m[0][1] + y * m[1][1] + m[2][1]) / w;
                    // Every matrix adds weight 1. A sample whose w is zero or whose position is
                    // not finite still counts, as transparent black, so it thins the blur.
                    blur.Add(w != 0 && std::isfinite(u) && std::isfinite(v) ? sample(*src, u, v) : Channels{}, 1);
                }
                Channels over = blur.Average();
                // Opacity scales only alpha, because the colours are straight.
                over[0] *= opacity;
                // The sample in front of what the destination holds.
                Pixel* out = PixelAt<Pixel>(dst, x, y);
                const Channels under = ChannelsOf(*out);
                // In the "over" composite, the destination shows through by its alpha times the
                // part the sample leaves uncovered. In 8 bits, over 128 on under 255 gives behind
                // = 255 × (1 − 128/255) = 127, and a total alpha of 255.
                const double behind = under[0] * (1 - over[0] / kChannelMax<Pixel>);
                const double alpha = over[0] + behind;
                const auto mix = [&](std::size_t c) {
                    // Each side's colour is weighted by the alpha it contributes and divided by
                    // the total to stay straight. A fully transparent result gets zero colours.
                    return alpha > 0 ? (over[c] * over[0] + under[c] * behind) / alpha : 0;
                };
                *out = PixelFrom<Pixel>({alpha, mix(1), mix(2), mix(3)});
            }
        }
        return PF_Err_NONE;
    });
}

}  // namespace

PF_Err TransformWorld(PF_Quality quality, const PF_EffectWorld* src, const PF_CompositeMode* mode,
                      const PF_FloatMatrix* matrices, A_long count, bool src_to_dst, const PF_Rect* dest_rect,
                      PF_EffectWorld* dst) {
    // The source's depth is checked later, inside TransformPixels, against the depth chosen here
    // for dst.
    if (!matrices || count <= 0 || !src || !dst) return PF_Err_BAD_CALLBACK_PARAM;
    std::vector<PF_FloatMatrix> to_src;
    for (A_long i = 0; i < count; ++i) {
        if (!src_to_dst) {
            to_src.push_back(matrices[i]);
        } else if (const std::optional<PF_FloatMatrix> inverse = Inverse(matrices[i])) {
            to_src.push_back(*inverse);
        } else {
            // A single matrix that cannot be inverted rejects the whole call before anything is
            // drawn.
            return PF_Err_BAD_CALLBACK_PARAM;
        }
    }
    // The composite mode's 0–255 opacity becomes a 0–1 factor.
    const double opacity = mode ? mode->opacity / 255.0 : 1;
    // When PixelFormatOf gives no format, the deep flag chooses 16-bit and anything else 8-bit.
    const PF_PixelFormat format = PixelFormatOf(dst).value_or(
        dst->world_flags & PF_WorldFlag_DEEP ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32);
    switch (format) {
        case PF_PixelFormat_ARGB32:
            return TransformPixels<PF_Pixel8>(quality, src, opacity, to_src, dest_rect, dst);
        case PF_PixelFormat_ARGB64:
            return TransformPixels<PF_Pixel16>(quality, src, opacity, to_src, dest_rect, dst);
        case PF_PixelFormat_ARGB128:
            return TransformPixels<PF_PixelFloat>(quality, src, opacity, to_src, dest_rect, dst);
        // Any other format is refused.
        default:
            return PF_Err_BAD_CALLBACK_PARAM;
    }
}

}  // namespace knotwell::host
