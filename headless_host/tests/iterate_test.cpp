// The pixel loops and fills at the three depths: every pixel of the area
// once, the input pixel where the origin puts it, the plug-in's error stops
// the loop, and a world of another depth is refused.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

template <class Pixel>
PF_Err CopyPixel(void*, A_long, A_long, Pixel* in, Pixel* out) {
    *out = *in;
    return PF_Err_NONE;
}

struct Visits {
    std::mutex lock;
    std::set<std::pair<A_long, A_long>> at;
    bool blank_input = false;
};

template <class Pixel>
PF_Err Visit(void* refcon, A_long x, A_long y, Pixel* in, Pixel*) {
    auto& visits = *static_cast<Visits*>(refcon);
    const std::lock_guard<std::mutex> held(visits.lock);
    visits.at.insert({x, y});
    if (x == 4) visits.blank_input = in->alpha == 0 && in->red == 0;
    return x == 2 && y == 3 ? PF_Err_INTERNAL_STRUCT_DAMAGED : PF_Err_NONE;
}

template <class Suite, class Pixel>
void CheckLoops(const Suite& suite, PF_PixelFormat format, PF_PixelFormat other) {
    Host host;
    World src(5, 4, format), dst(5, 4, format), wrong(5, 4, other);
    FillPattern(src, 3);
    ASSERT_EQ(suite.iterate(nullptr, 0, 1, src.WithPixels(), nullptr, nullptr, CopyPixel<Pixel>, dst.WithPixels()),
              PF_Err_NONE);
    EXPECT_TRUE(SamePixels(src.effect_world(), dst.effect_world()));

    Visits visits;
    const PF_Rect area{1, 1, 5, 3};
    const PF_Point origin{1, 0};
    EXPECT_EQ(suite.iterate_origin(nullptr, 0, 1, src.get(), &area, &origin, &visits, Visit<Pixel>, dst.get()),
              PF_Err_NONE);
    EXPECT_EQ(visits.at.size(), 8u);
    EXPECT_TRUE(visits.blank_input);  // x 4 takes its input from x 5, outside the image

    EXPECT_EQ(suite.iterate(nullptr, 0, 1, src.get(), nullptr, &visits, Visit<Pixel>, dst.get()),
              PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(suite.iterate(nullptr, 0, 1, src.get(), nullptr, nullptr, CopyPixel<Pixel>, wrong.WithPixels()),
              PF_Err_BAD_CALLBACK_PARAM);
    // The misuse is named: which call, which image, which depths.
    EXPECT_NE(host.LeakReport().find(": the output is an image of "), std::string::npos) << host.LeakReport();
}

TEST(Iterate, LoopsAtEveryDepth) {
    CheckLoops<PF_Iterate8Suite1, PF_Pixel8>(Iterate8Suite(), PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64);
    CheckLoops<PF_iterate16Suite1, PF_Pixel16>(Iterate16Suite(), PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128);
    CheckLoops<PF_iterateFloatSuite1, PF_PixelFloat>(IterateFloatSuite(), PF_PixelFormat_ARGB128,
                                                     PF_PixelFormat_ARGB32);
}

// A colour of another depth than the image's is refused, but for an 8-bit
// one (see FillConvertsAnEightBitColourToTheImagesDepth).
template <class Pixel, class Fill>
void CheckFill(Fill fill, PF_PixelFormat format, PF_PixelFormat other, Pixel colour) {
    Host host;
    World world(4, 3, format), wrong(4, 3, other);
    const PF_Rect rect{2, 1, 9, 9};  // cut to the image: x 2..3, y 1..2
    ASSERT_EQ(fill(nullptr, &colour, &rect, world.WithPixels()), PF_Err_NONE);
    for (A_long y = 0; y < 3; ++y) {
        for (A_long x = 0; x < 4; ++x) {
            const Pixel* pixel = static_cast<const Pixel*>(world.get()->data) + x;
            pixel = reinterpret_cast<const Pixel*>(reinterpret_cast<const char*>(pixel) + y * world.get()->rowbytes);
            EXPECT_EQ(pixel->green, x >= 2 && y >= 1 ? colour.green : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(fill(nullptr, nullptr, nullptr, world.get()), PF_Err_NONE);  // transparent black, everywhere
    EXPECT_EQ(static_cast<const Pixel*>(world.get()->data)[3].green, 0);
    if (!std::is_same_v<Pixel, PF_Pixel8>) {
        EXPECT_EQ(fill(nullptr, &colour, nullptr, wrong.WithPixels()), PF_Err_BAD_CALLBACK_PARAM);
    }
}

TEST(Fill, FillsTheAreaAtEveryDepth) {
    CheckFill(UtilCallbacks().fill, PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128, PF_Pixel8{255, 1, 2, 3});
    CheckFill(UtilCallbacks().fill16, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB32, PF_Pixel16{32768, 1, 2, 3});
    CheckFill(FillMatteSuite().fill_float, PF_PixelFormat_ARGB128, PF_PixelFormat_ARGB64,
              PF_PixelFloat{1.0f, 0.25f, 0.5f, 0.75f});
}

// Published effects clear their 16 and 32-bit images with fill and a
// PF_Pixel: the host fills at the image's depth, the colour scaled to it
// (8 to 16 bits: x * 32768 / 255, rounded; float: x / 255), and a null
// colour clears an image of any depth, whichever fill is called.
TEST(Fill, FillConvertsAnEightBitColourToTheImagesDepth) {
    Host host;
    const PF_Pixel8 colour{255, 1, 128, 254};
    World deep(3, 2, PF_PixelFormat_ARGB64), floats(3, 2, PF_PixelFormat_ARGB128);
    ASSERT_EQ(UtilCallbacks().fill(nullptr, &colour, nullptr, deep.WithPixels()), PF_Err_NONE);
    ASSERT_EQ(FillMatteSuite().fill(nullptr, &colour, nullptr, floats.WithPixels()), PF_Err_NONE);
    const auto* deep_pixel = static_cast<const PF_Pixel16*>(deep.get()->data) + 2;
    EXPECT_EQ((std::array{deep_pixel->alpha, deep_pixel->red, deep_pixel->green, deep_pixel->blue}),
              (std::array<A_u_short, 4>{32768, 129, 16448, 32639}));
    const auto* float_pixel = static_cast<const PF_PixelFloat*>(floats.get()->data) + 2;
    EXPECT_EQ((std::array{float_pixel->alpha, float_pixel->red, float_pixel->green, float_pixel->blue}),
              (std::array{1.0f, 1.0f / 255, 128.0f / 255, 254.0f / 255}));

    World eight(3, 2, PF_PixelFormat_ARGB32);
    FillPattern(eight, 3);
    FillPattern(floats, 3);
    EXPECT_EQ(UtilCallbacks().fill16(nullptr, nullptr, nullptr, eight.get()), PF_Err_NONE);
    EXPECT_EQ(FillMatteSuite().fill(nullptr, nullptr, nullptr, floats.get()), PF_Err_NONE);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<const PF_Pixel8*>(eight.get()->data)[i].alpha, 0);
        EXPECT_EQ(static_cast<const PF_PixelFloat*>(floats.get()->data)[i].alpha, 0.0f);
    }
    EXPECT_EQ(host.LeakReport(), "");
}

PF_Err CountStep(void* refcon, A_long, A_long i, A_long) {
    static_cast<std::atomic<long>*>(refcon)->fetch_add(i + 1);
    return PF_Err_NONE;
}

TEST(Iterate, GenericLoopTakesEveryStepOnce) {
    Host host;
    std::atomic<long> sum = 0;
    EXPECT_EQ(UtilCallbacks().iterate_generic(100, &sum, CountStep), PF_Err_NONE);
    EXPECT_EQ(sum, 5050);
    EXPECT_EQ(host.calls().CallsOf("iterate_generic"), 1);
}

}  // namespace
}  // namespace knotwell::host
