// The channels of a pixel as numbers, for the functions that mix pixels:
// in the range of the pixel's depth (8-bit 0 to 255, 16-bit 0 to 32768,
// float as it is), and back, rounded to the nearest step and held within
// the range.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "frame/host/ae_types.h"

namespace knotwell::host {

template <class Pixel>
inline constexpr double kChannelMax = 1.0;
template <>
inline constexpr double kChannelMax<PF_Pixel8> = 255.0;
template <>
inline constexpr double kChannelMax<PF_Pixel16> = 32768.0;

// alpha, red, green, blue.
using Channels = std::array<double, 4>;

template <class Pixel>
Channels ChannelsOf(const Pixel& pixel) {
    return {static_cast<double>(pixel.alpha), static_cast<double>(pixel.red), static_cast<double>(pixel.green),
            static_cast<double>(pixel.blue)};
}

// Float channels keep what they are given: they have no range to hold.
template <class Pixel>
auto ChannelFrom(double value) {
    using Channel = decltype(Pixel{}.alpha);
    if constexpr (std::is_floating_point_v<Channel>) {
        return static_cast<Channel>(value);
    } else {
        return static_cast<Channel>(std::clamp(std::floor(value + 0.5), 0.0, kChannelMax<Pixel>));
    }
}

template <class Pixel>
Pixel PixelFrom(const Channels& channels) {
    return {ChannelFrom<Pixel>(channels[0]), ChannelFrom<Pixel>(channels[1]), ChannelFrom<Pixel>(channels[2]),
            ChannelFrom<Pixel>(channels[3])};
}

// A colour of depth `From` at depth `To`: each channel scaled to the new
// range and rounded to the nearest step.
template <class To, class From>
To ConvertedPixel(const From& pixel) {
    Channels channels = ChannelsOf(pixel);
    for (double& channel : channels) channel = channel * kChannelMax<To> / kChannelMax<From>;
    return PixelFrom<To>(channels);
}

}  // namespace knotwell::host
