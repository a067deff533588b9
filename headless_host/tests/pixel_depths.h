// Tiny images at the three depths for the tests of pixel functions:
// channel values v stand for v of 8 bits, 128 v of 16 and v / 256 as a
// float, every one exact.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless_host/core/world.h"

namespace knotwell::host {

// Each depth gives its pixel format, a format of another depth (8 leads to 16, 16 to float, float
// back to 8) and the factor that turns a test value into a channel.
template <class Pixel>
struct Depth;
template <>
struct Depth<PF_Pixel8> {
    static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB32, other = PF_PixelFormat_ARGB64;
    static constexpr double unit = 1;
};
template <>
struct Depth<PF_Pixel16> {
    static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB64, other = PF_PixelFormat_ARGB128;
    // A test value v of 200 becomes 25600 in 16 bits, and 255 becomes 32640.
    static constexpr double unit = 128;
};
template <>
struct Depth<PF_PixelFloat> {
    static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB128, other = PF_PixelFormat_ARGB32;
    // Dividing by 256, a power of two, keeps floats exact: 128 becomes 0.5.
    static constexpr double unit = 1.0 / 256;
};

using Depths = testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;

template <class Pixel>
double Scaled(double v) {
    return v * Depth<Pixel>::unit;
}

template <class Pixel>
Pixel Make(double alpha, double red, double green = 0, double blue = 0) {
    using Channel = decltype(Pixel{}.alpha);
    // Channels are filled in the struct's own order: alpha, red, green, blue.
    return {static_cast<Channel>(Scaled<Pixel>(alpha)), static_cast<Channel>(Scaled<Pixel>(red)),
            static_cast<Channel>(Scaled<Pixel>(green)), static_cast<Channel>(Scaled<Pixel>(blue))};
}

template <class Pixel>
Pixel& At(World& world, A_long x, A_long y) {
    // Rows are reached through rowbytes, which may exceed width times the pixel size, so the
    // offset is computed in bytes before the row is cast to pixels.
    auto* row = static_cast<char*>(world.WithPixels()->data) + y * world.get()->rowbytes;
    return reinterpret_cast<Pixel*>(row)[x];
}

template <class Pixel>
void Put(World& world, A_long x, A_long y, const Pixel& pixel) {
    At<Pixel>(world, x, y) = pixel;
}

template <class Pixel>
Pixel Get(World& world, A_long x, A_long y) {
    return At<Pixel>(world, x, y);
}

template <class Pixel>
void ExpectPixel(const Pixel& got, double alpha, double red, const std::string& what) {
    // Only alpha and red are compared, and exactly, since the scaled values carry no rounding.
    EXPECT_EQ(got.alpha, Scaled<Pixel>(alpha)) << what;
    EXPECT_EQ(got.red, Scaled<Pixel>(red)) << what;
}

}  // namespace knotwell::host
