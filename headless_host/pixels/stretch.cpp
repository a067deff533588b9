/*
 * Stretches a source rectangle over a destination rectangle with bilinear sampling, done
 * separately per axis. Taps works out once per axis which two source columns or rows each
 * destination column or row reads, and how much the second one weighs. StretchPixels checks the
 * images and rectangles, then builds the taps and splits the destination rows across cores through
 * OnAllCores. Each output pixel blends four source pixels with the products of the column and row
 * weights. Rectangles default to the whole image; they must lie inside their image and be
 * non-empty before any tap is built.
 */
#include "headless_host/pixels/stretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

// right and bottom are exclusive. Requiring left < right and top < bottom also keeps Taps from
// dividing by a zero count.
bool FitsIn(const PF_Rect& rect, const PF_EffectWorld& world) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= world.width && rect.bottom <= world.height &&
           rect.left < rect.right && rect.top < rect.bottom;
}

// Where a destination pixel's centre falls in the source, as the two
// source pixels either side of it and the weight of the second.
struct Tap {
    // first and second are equal when the centre falls on the last source pixel or is clamped to
    // an edge.
    A_long first, second;
    double weight;
};

// The centre of destination pixel i maps to (i + 0.5) * scale - 0.5 in source pixels. Source 4
// over destination 2 gives 0.5 and 2.5, each read half from pixels 0/1 and 2/3. Source 2 over
// destination 4 gives -0.25, which is clamped to 0, and 1.25, which is clamped to 1. Each reads
// one edge pixel at full weight.
std::vector<Tap> Taps(A_long source_count, A_long dest_count) {
    std::vector<Tap> taps;
    const double scale = static_cast<double>(source_count) / dest_count;
    for (A_long i = 0; i < dest_count; ++i) {
        const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(source_count - 1));
        const A_long first = static_cast<A_long>(std::floor(at));
        // The min keeps second inside the source when at lands on the last index; the weight is
        // then 0.
        taps.push_back({first, std::min(first + 1, source_count - 1), at - first});
    }
    return taps;
}

}  // namespace

template <class Pixel>
PF_Err StretchPixels(const PF_EffectWorld* src, const PF_Rect* src_rect, const PF_Rect* dst_rect, PF_EffectWorld* dst) {
    // Depth and pixel checks come before either image is dereferenced.
    if (!HoldsPixelsOf<Pixel>(src) || !HoldsPixelsOf<Pixel>(dst)) return PF_Err_BAD_CALLBACK_PARAM;
    // A null rectangle becomes the rectangle WithinImage gives for no rectangle, which is then
    // checked like a given one.
    const PF_Rect from = src_rect ? *src_rect : WithinImage(nullptr, *src);
    const PF_Rect to = dst_rect ? *dst_rect : WithinImage(nullptr, *dst);
    if (!FitsIn(from, *src) || !FitsIn(to, *dst)) return PF_Err_BAD_CALLBACK_PARAM;
    // The taps count from the rectangles' own origins; from.left and from.top are added when the
    // pixels are read.
    const std::vector<Tap> columns = Taps(from.right - from.left, to.right - to.left);
    const std::vector<Tap> rows = Taps(from.bottom - from.top, to.bottom - to.top);
    // Each core gets its own rows of the destination rectangle, counted from 0, and writes only
    // those rows. The taps are only read, so the workers share no mutable state.
    return OnAllCores(to.bottom - to.top, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long y = begin; y < end; ++y) {
            // The row pointers start at from.left, so a column tap indexes them directly.
            const Pixel* upper = PixelAt<Pixel>(src, from.left, from.top + rows[y].first);
            const Pixel* lower = PixelAt<Pixel>(src, from.left, from.top + rows[y].second);
            Pixel* out = PixelAt<Pixel>(dst, to.left, to.top + y);
            for (A_long x = 0; x < to.right - to.left; ++x) {
                const Tap& column = columns[x];
                const Channels corners[4] = {ChannelsOf(upper[column.first]), ChannelsOf(upper[column.second]),
                                             ChannelsOf(lower[column.first]), ChannelsOf(lower[column.second])};
                const double weights[4] = {(1 - column.weight) * (1 - rows[y].weight),
                                           column.weight * (1 - rows[y].weight), (1 - column.weight) * rows[y].weight,
                                           column.weight * rows[y].weight};
                // The weights sum to 1, so no normalisation is needed. Unlike AlphaWeighted, all
                // four channels are blended alike, colours included.
                Channels sampled{};
                for (int corner = 0; corner < 4; ++corner) {
                    for (int c = 0; c < 4; ++c) sampled[c] += corners[corner][c] * weights[corner];
                }
                out[x] = PixelFrom<Pixel>(sampled);
            }
        }
        return PF_Err_NONE;
    });
}

template PF_Err StretchPixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Rect*, const PF_Rect*, PF_EffectWorld*);
template PF_Err StretchPixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Rect*, const PF_Rect*, PF_EffectWorld*);
template PF_Err StretchPixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_Rect*, const PF_Rect*, PF_EffectWorld*);

}  // namespace knotwell::host
