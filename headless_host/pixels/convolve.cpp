#include "headless_host/pixels/convolve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/cores.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

namespace {

constexpr PF_KernelFlags kElementType = PF_KernelFlag_USE_UNDEFINED;
constexpr PF_KernelFlags kKnownFlags = PF_KernelFlag_1D | PF_KernelFlag_NORMALIZED | PF_KernelFlag_NO_CLAMP |
                                       kElementType | PF_KernelFlag_VERTICAL | PF_KernelFlag_REPLICATE_BORDERS |
                                       PF_KernelFlag_ALPHA_WEIGHT_CONVOLVE;

// What an element of 1 stands for, by the element type.
double Unit(PF_KernelFlags flags) { return (flags & kElementType) == PF_KernelFlag_USE_FIXED ? PF_Fixed_ONE : 255.0; }

// The kernel's elements as weights, 1 for an element of Unit.
std::vector<double> Weights(const void* kernel, A_long count, PF_KernelFlags flags) {
    std::vector<double> weights(static_cast<std::size_t>(count));
    const double unit = Unit(flags);
    for (A_long i = 0; i < count; ++i) {
        switch (flags & kElementType) {
            case PF_KernelFlag_USE_CHAR:
                weights[i] = static_cast<const A_u_char*>(kernel)[i] / unit;
                break;
            case PF_KernelFlag_USE_FIXED:
                weights[i] = static_cast<const PF_Fixed*>(kernel)[i] / unit;
                break;
            default:
                weights[i] = static_cast<const A_long*>(kernel)[i] / unit;
        }
    }
    if ((flags & PF_KernelFlag_NORMALIZED) != 0) {
        double sum = 0;
        for (const double weight : weights) sum += weight;
        if (sum != 0) {
            for (double& weight : weights) weight /= sum;
        }
    }
    return weights;
}

void WriteElement(void* kernel, A_long i, double weight, PF_KernelFlags flags) {
    const double element = std::round(weight * Unit(flags));
    switch (flags & kElementType) {
        case PF_KernelFlag_USE_CHAR:
            static_cast<A_u_char*>(kernel)[i] = static_cast<A_u_char>(std::clamp(element, 0.0, 255.0));
            break;
        case PF_KernelFlag_USE_FIXED:
            static_cast<PF_Fixed*>(kernel)[i] = static_cast<PF_Fixed>(element);
            break;
        default:
            static_cast<A_long*>(kernel)[i] = static_cast<A_long>(element);
    }
}

}  // namespace

bool ConvolvesWith(PF_KernelFlags flags) {
    return (flags & ~kKnownFlags) == 0 && (flags & kElementType) != PF_KernelFlag_USE_UNDEFINED;
}

template <class Pixel>
PF_Err ConvolvePixels(const PF_EffectWorld* src, const PF_Rect* area, const Kernels& kernels, PF_EffectWorld* dst) {
    if (!HoldsPixelsOf<Pixel>(src) || !HoldsPixelsOf<Pixel>(dst) || src->data == dst->data || kernels.size <= 0 ||
        !ConvolvesWith(kernels.flags)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const bool two_d = (kernels.flags & PF_KernelFlag_1D) == 0;
    // A square kernel's element count must fit an A_long.
    if (two_d && kernels.size > 46340) return PF_Err_BAD_CALLBACK_PARAM;
    const bool vertical = (kernels.flags & PF_KernelFlag_VERTICAL) != 0;
    const bool clamp_float = (kernels.flags & PF_KernelFlag_NO_CLAMP) == 0;
    const A_long size = kernels.size, half = size / 2;
    const A_long count = two_d ? size * size : size;
    std::vector<double> weights[4];
    for (int c = 0; c < 4; ++c) {
        if (kernels.channel[c]) weights[c] = Weights(kernels.channel[c], count, kernels.flags);
    }
    const PF_Rect rect = WithinImage(area, *dst);
    if (rect.left >= rect.right || rect.top >= rect.bottom) return PF_Err_NONE;

    const auto source = [&](A_long x, A_long y) {
        return x >= 0 && y >= 0 && x < src->width && y < src->height ? ChannelsOf(*PixelAt<Pixel>(src, x, y))
                                                                     : Channels{};
    };
    return OnAllCores(rect.bottom - rect.top, [&](A_long, A_long begin, A_long end) -> PF_Err {
        for (A_long y = rect.top + begin; y < rect.top + end; ++y) {
            for (A_long x = rect.left; x < rect.right; ++x) {
                Channels sum{};
                for (A_long i = 0; i < count; ++i) {
                    // Element i's offset from the centre.
                    const A_long dx = two_d ? i % size - half : vertical ? 0 : i - half;
                    const A_long dy = two_d ? i / size - half : vertical ? i - half : 0;
                    const Channels in = source(x + dx, y + dy);
                    for (int c = 0; c < 4; ++c) {
                        if (!weights[c].empty()) sum[c] += in[c] * weights[c][i];
                    }
                }
                const Channels own = source(x, y);
                for (int c = 0; c < 4; ++c) {
                    if (weights[c].empty()) sum[c] = own[c];
                    if constexpr (std::is_floating_point_v<decltype(Pixel{}.alpha)>) {
                        if (clamp_float) sum[c] = std::clamp(sum[c], 0.0, 1.0);
                    }
                }
                *PixelAt<Pixel>(dst, x, y) = PixelFrom<Pixel>(sum);
            }
        }
        return PF_Err_NONE;
    });
}

template PF_Err ConvolvePixels<PF_Pixel8>(const PF_EffectWorld*, const PF_Rect*, const Kernels&, PF_EffectWorld*);
template PF_Err ConvolvePixels<PF_Pixel16>(const PF_EffectWorld*, const PF_Rect*, const Kernels&, PF_EffectWorld*);
template PF_Err ConvolvePixels<PF_PixelFloat>(const PF_EffectWorld*, const PF_Rect*, const Kernels&, PF_EffectWorld*);

PF_Err MakeGaussianKernel(double radius, PF_KernelFlags flags, double multiplier, A_long* diameter, void* kernel) {
    // The square kernel of the largest radius still has its element count in an A_long.
    if (!(radius >= 0 && radius <= 23169) || !diameter || !kernel || !ConvolvesWith(flags)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const A_long half = static_cast<A_long>(std::ceil(radius));
    const A_long size = 2 * half + 1;
    const bool two_d = (flags & PF_KernelFlag_1D) == 0;
    const double sigma = radius / 2;
    std::vector<double> line(static_cast<std::size_t>(size));
    for (A_long i = 0; i < size; ++i) {
        const double d = i - half;
        line[i] = sigma > 0 ? std::exp(-d * d / (2 * sigma * sigma)) : 1.0;
    }
    std::vector<double> weights;
    for (A_long j = 0; j < (two_d ? size : 1); ++j) {
        for (A_long i = 0; i < size; ++i) weights.push_back(two_d ? line[i] * line[j] : line[i]);
    }
    double scale = multiplier;
    if ((flags & PF_KernelFlag_NORMALIZED) != 0) {
        double sum = 0;
        for (const double weight : weights) sum += weight;
        scale /= sum;
    }
    for (std::size_t i = 0; i < weights.size(); ++i) {
        WriteElement(kernel, static_cast<A_long>(i), weights[i] * scale, flags);
    }
    *diameter = size;
    return PF_Err_NONE;
}

}  // namespace knotwell::host
