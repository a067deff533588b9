/*
 * Reads an image at fractional pixel positions in three ways: the nearest pixel, a bilinear blend
 * of the four surrounding pixels, or a box average weighted by how much of each pixel the box
 * covers. Every reader fetches pixels through At, which turns positions off the image into
 * all-zero channels, and sums them in an AlphaWeighted so that colours count by their alpha.
 * SamplePixel checks the record and its depth, converts the 16.16 position to pixels, and picks a
 * reader by the Sampling value. The templates are instantiated for 8-bit, 16-bit and float pixels
 * at the end.
 */
#include "headless_host/pixels/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

// AreaAt clamps both radii to this, so its loops cover at most about 257 pixels a side.
constexpr double kMostRadius = 128;  // the host's own limit for an area

// The pixel whose unit square [column, column + 1) × [row, row + 1) holds x, y. A position off the
// image returns value-initialised Channels, which are zero in every channel (transparent black).
template <class Pixel>
Channels At(const PF_EffectWorld& src, double x, double y) {
    // Flooring before the bounds test sends -0.3 to -1, which is rejected, where truncation would
    // have wrongly read column 0.
    const double column = std::floor(x), row = std::floor(y);
    if (column < 0 || row < 0 || column >= src.width || row >= src.height) return {};
    return ChannelsOf(*PixelAt<Pixel>(&src, static_cast<A_long>(column), static_cast<A_long>(row)));
}

// How much of the pixel at `at` (spanning at - 0.5 to at + 0.5) lies
// between `from` and `to`.
double Covered(double at, double from, double to) {
    // For example, at 3 with a box from 2.8 to 3.2 this gives min(3.5, 3.2) - max(2.5, 2.8) = 0.4.
    // Ranges that do not overlap give a negative difference, which is clamped to 0.
    return std::max(0.0, std::min(at + 0.5, to) - std::max(at - 0.5, from));
}

}  // namespace

// The colours only: alpha (channel 0) is summed apart.
void AlphaWeighted::Add(const Channels& pixel, double weight) {
    // Colours are weighted by weight times alpha, so a transparent pixel lends no colour to
    // weighted_.
    const double alpha = weight * pixel[0];
    weight_ += weight;
    alpha_ += alpha;
    // The loop starts at 1 because channel 0 is alpha, which goes into alpha_.
    for (std::size_t c = 1; c < pixel.size(); ++c) {
        weighted_[c] += alpha * pixel[c];
        plain_[c] += weight * pixel[c];
    }
}

Channels AlphaWeighted::Average() const {
    // With no weight added, as when every tap was skipped, the result is all zero rather than a
    // division by zero.
    if (weight_ <= 0) return {};
    // All transparent: the colours as they are, so a transparent pixel
    // sampled on its centre keeps its own.
    const Channels& colours = alpha_ == 0 ? plain_ : weighted_;
    // Dividing the alpha-weighted sums by alpha_ rather than weight_ keeps the colours straight.
    // For example, two pixels of weight 0.5 with alphas 255 and 0 give alpha 127.5, and colours
    // taken only from the opaque pixel.
    const double by = alpha_ == 0 ? weight_ : alpha_;
    return {alpha_ / weight_, colours[1] / by, colours[2] / by, colours[3] / by};
}

template <class Pixel>
Channels NearestAt(const PF_EffectWorld& src, double x, double y) {
    // Adding 0.5 before At floors the position to the nearest whole coordinate, the centre of a
    // pixel. For example, 2.6 becomes floor(3.1) = column 3, and 2.5 also rounds up to 3.
    return At<Pixel>(src, x + 0.5, y + 0.5);
}

template <class Pixel>
Channels BilinearAt(const PF_EffectWorld& src, double x, double y) {
    // left and top are the pixel centres at or before x, y. The fractional parts weigh the right
    // and lower neighbours: x = 2.25 reads column 2 at 0.75 and column 3 at 0.25.
    const double left = std::floor(x), top = std::floor(y);
    const double right_part = x - left, lower_part = y - top;
    AlphaWeighted sum;
    // The four weights are the products of the per-axis weights, so they always sum to 1.
    for (const auto& [dx, dy, weight] :
         {std::tuple{0, 0, (1 - right_part) * (1 - lower_part)}, std::tuple{1, 0, right_part * (1 - lower_part)},
          std::tuple{0, 1, (1 - right_part) * lower_part}, std::tuple{1, 1, right_part * lower_part}}) {
        // A pixel of no weight is not read: on a pixel's centre only it counts.
        if (weight > 0) sum.Add(At<Pixel>(src, left + dx, top + dy), weight);
    }
    return sum.Average();
}

template <class Pixel>
Channels AreaAt(const PF_EffectWorld& src, double x, double y, double x_radius, double y_radius) {
    // Writing the test as !(r > 0) also sends a NaN radius to the bilinear path.
    if (!(x_radius > 0) || !(y_radius > 0)) return BilinearAt<Pixel>(src, x, y);
    x_radius = std::min(x_radius, kMostRadius);
    y_radius = std::min(y_radius, kMostRadius);
    AlphaWeighted sum;
    // The rows run from the one whose square holds the box's top edge to the one holding its
    // bottom edge. For example, y = 10 with radius 1.5 spans 8.5 to 11.5 and visits rows 9 to 12;
    // row 12 covers nothing and is skipped. With radius 0.25 the only row is 10, at weight 0.5.
    for (double row = std::floor(y - y_radius + 0.5); row <= std::floor(y + y_radius + 0.5); ++row) {
        // The vertical coverage depends only on the row, so it is computed once per row.
        const double down = Covered(row, y - y_radius, y + y_radius);
        for (double column = std::floor(x - x_radius + 0.5); column <= std::floor(x + x_radius + 0.5); ++column) {
            const double weight = down * Covered(column, x - x_radius, x + x_radius);
            // Pixels with zero coverage are not read; off-image pixels that are covered still add
            // zero channels and dilute the average.
            if (weight > 0) sum.Add(At<Pixel>(src, column, row), weight);
        }
    }
    return sum.Average();
}

template <class Pixel>
PF_Err SamplePixel(Sampling sampling, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, Pixel* dst) {
    // The record, destination and depth are all checked before params->src is dereferenced.
    if (!params || !dst || !HoldsPixelsOf<Pixel>(params->src)) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_EffectWorld& src = *params->src;
    // PF_Fixed is 16.16 fixed point, so dividing by PF_Fixed_ONE gives pixels; for example 0x18000
    // becomes 1.5.
    const double at_x = x / double{PF_Fixed_ONE}, at_y = y / double{PF_Fixed_ONE};
    switch (sampling) {
        case Sampling::kNearest:
            *dst = PixelFrom<Pixel>(NearestAt<Pixel>(src, at_x, at_y));
            break;
        case Sampling::kBilinear:
            *dst = PixelFrom<Pixel>(BilinearAt<Pixel>(src, at_x, at_y));
            break;
        // The radii in the record are 16.16 values as well and are converted in the same way.
        case Sampling::kArea:
            *dst = PixelFrom<Pixel>(AreaAt<Pixel>(src, at_x, at_y, params->x_radius / double{PF_Fixed_ONE},
                                                  params->y_radius / double{PF_Fixed_ONE}));
            break;
    }
    return PF_Err_NONE;
}

// A type argument cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KNOTWELL_SAMPLING_AT(Pixel)                                                         \
    template Channels NearestAt<Pixel>(const PF_EffectWorld&, double, double);              \
    template Channels BilinearAt<Pixel>(const PF_EffectWorld&, double, double);             \
    template Channels AreaAt<Pixel>(const PF_EffectWorld&, double, double, double, double); \
    template PF_Err SamplePixel<Pixel>(Sampling, PF_Fixed, PF_Fixed, const PF_SampPB*, Pixel*);
// NOLINTEND(bugprone-macro-parentheses)
KNOTWELL_SAMPLING_AT(PF_Pixel8)
KNOTWELL_SAMPLING_AT(PF_Pixel16)
KNOTWELL_SAMPLING_AT(PF_PixelFloat)
#undef KNOTWELL_SAMPLING_AT

}  // namespace knotwell::host
