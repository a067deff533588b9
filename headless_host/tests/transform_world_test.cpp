// transform_world at the three depths: a translation and a scale (row
// vector times matrix, pixel centres on whole numbers), draft quality
// nearest and high quality bilinear, motion-blur samples averaged,
// opacity, the destination area, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/tests/pixel_depths.h"

namespace knotwell::host {
namespace {

// Points are row vectors (x, y, 1) times the matrix, so the translation sits in the bottom row:
// kRightByOne sends x to x + 1, and kTwiceAsWide sends x to 2x.
constexpr PF_FloatMatrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr PF_FloatMatrix kRightByOne{{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}};
constexpr PF_FloatMatrix kTwiceAsWide{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Only opacity is varied. The transfer mode and every other field are zero.
PF_CompositeMode Opacity(A_u_char opacity) {
    return {.xfer = 0, .rand_seed = 0, .opacity = opacity, .rgb_only = 0, .opacitySu = 0};
}

PF_Err Transform(PF_Quality quality, World& src, const PF_FloatMatrix* matrices, A_long count, World& dst,
                 const PF_Rect* rect = nullptr, A_u_char opacity = 255, const PF_MaskWorld* mask = nullptr) {
    const PF_CompositeMode mode = Opacity(opacity);
    // Straight alpha is requested, so colours are not scaled by alpha. With the defaults there is
    // no rectangle or mask, and opacity is full.
    return UtilCallbacks().transform_world(nullptr, quality, PF_MF_Alpha_STRAIGHT, 0, src.WithPixels(), &mode, mask,
                                           matrices, count, true, rect, dst.WithPixels());
}

// Red 0, 32, 208 at alpha 240.
template <class Pixel>
void PaintRow(World& world) {
    Put(world, 0, 0, Make<Pixel>(240, 0));
    Put(world, 1, 0, Make<Pixel>(240, 32));
    Put(world, 2, 0, Make<Pixel>(240, 208));
}

template <class Pixel>
class Transforms : public testing::Test {};
// Depths and Depth come from pixel_depths.h, so each test runs at every depth listed there.
TYPED_TEST_SUITE(Transforms, Depths);

TYPED_TEST(Transforms, ATranslationMovesThePixelsWhole) {
    Host host;
    World src(3, 1, Depth<TypeParam>::format), dst(3, 1, Depth<TypeParam>::format);
    PaintRow<TypeParam>(src);
    Put(dst, 0, 0, Make<TypeParam>(160, 96));
    // Source x 0 goes to 1 and x 1 goes to 2, while x 2 falls off the right edge.
    ASSERT_EQ(Transform(PF_Quality_HI, src, &kRightByOne, 1, dst), PF_Err_NONE);
    // No source pixel lands here, so the pixel already in the destination is left as it was.
    ExpectPixel(Get<TypeParam>(dst, 0, 0), 160, 96, "nothing laid over it");
    ExpectPixel(Get<TypeParam>(dst, 1, 0), 240, 0, "x 1");
    ExpectPixel(Get<TypeParam>(dst, 2, 0), 240, 32, "x 2");
}

TYPED_TEST(Transforms, AScaleInterpolatesInHighQualityOnly) {
    Host host;
    World src(3, 1, Depth<TypeParam>::format), high(6, 1, Depth<TypeParam>::format),
        draft(6, 1, Depth<TypeParam>::format);
    PaintRow<TypeParam>(src);
    ASSERT_EQ(Transform(PF_Quality_HI, src, &kTwiceAsWide, 1, high), PF_Err_NONE);
    ASSERT_EQ(Transform(PF_Quality_LO, src, &kTwiceAsWide, 1, draft), PF_Err_NONE);
    // Destination x maps back to source x / 2, with pixel centres on whole numbers. High quality
    // blends neighbours: x 1 → 0.5 gives red 16, x 3 → 1.5 gives (32 + 208) / 2 = 120, and x 5 →
    // 2.5 is half outside, giving alpha 120 while red stays 208 under straight alpha. Draft takes
    // the nearest pixel, rounding halves up: 0.5 → 1 (32), 1.5 → 2 (208), and 2.5 → 3, outside,
    // gives transparent.
    const struct {
        double high_alpha, high_red, draft_alpha, draft_red;
    } expected[] = {{240, 0, 240, 0},     {240, 16, 240, 32},   {240, 32, 240, 32},
                    {240, 120, 240, 208}, {240, 208, 240, 208}, {120, 208, 0, 0}};
    for (A_long x = 0; x < 6; ++x) {
        ExpectPixel(Get<TypeParam>(high, x, 0), expected[x].high_alpha, expected[x].high_red,
                    "high x " + std::to_string(x));
        ExpectPixel(Get<TypeParam>(draft, x, 0), expected[x].draft_alpha, expected[x].draft_red,
                    "draft x " + std::to_string(x));
    }
}

TYPED_TEST(Transforms, MotionBlurSamplesAreAveragedInTheAreaOnly) {
    Host host;
    World src(3, 1, Depth<TypeParam>::format), dst(3, 1, Depth<TypeParam>::format);
    PaintRow<TypeParam>(src);
    const PF_FloatMatrix blur[] = {kIdentity, kRightByOne};
    const PF_Rect first_two{0, 0, 2, 1};
    // The two samples are averaged. At x 0 the identity gives (240, 0) and the shift gives
    // nothing, so alpha is 120. At x 1 the samples (240, 32) and (240, 0) give red 16. x 2 lies
    // outside first_two and stays zero.
    ASSERT_EQ(Transform(PF_Quality_HI, src, blur, 2, dst, &first_two), PF_Err_NONE);
    ExpectPixel(Get<TypeParam>(dst, 0, 0), 120, 0, "x 0, one sample outside");
    ExpectPixel(Get<TypeParam>(dst, 1, 0), 240, 16, "x 1");
    ExpectPixel(Get<TypeParam>(dst, 2, 0), 0, 0, "outside the area");
}

TYPED_TEST(Transforms, OpacityScalesAlpha) {
    Host host;
    World src(1, 1, Depth<TypeParam>::format), dst(1, 1, Depth<TypeParam>::format);
    Put(src, 0, 0, Make<TypeParam>(255, 32));
    // Alpha 255 * 51 / 255 = 51, and red keeps 32 because alpha is straight.
    ASSERT_EQ(Transform(PF_Quality_HI, src, &kIdentity, 1, dst, nullptr, 51), PF_Err_NONE);
    ExpectPixel(Get<TypeParam>(dst, 0, 0), 51, 32, "a fifth");
}

TEST(Transform, RefusesWhatItCannotDo) {
    Host host;
    World src(2, 2, PF_PixelFormat_ARGB32), dst(2, 2, PF_PixelFormat_ARGB32), deep(2, 2, PF_PixelFormat_ARGB64);
    constexpr PF_FloatMatrix flat{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
    EXPECT_EQ(Transform(PF_Quality_HI, src, &kIdentity, 1, deep), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(Transform(PF_Quality_HI, src, &kIdentity, 0, dst), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(Transform(PF_Quality_HI, src, nullptr, 1, dst), PF_Err_BAD_CALLBACK_PARAM);
    // This matrix sends every y to 0 and has no inverse.
    EXPECT_EQ(Transform(PF_Quality_HI, src, &flat, 1, dst), PF_Err_BAD_CALLBACK_PARAM);
    // These four cases are bad parameters, so none of them counts as a refusal.
    EXPECT_TRUE(host.refusals().empty());
    const int mask_stand_in = 0;  // the host never reads a mask
    EXPECT_EQ(Transform(PF_Quality_HI, src, &kIdentity, 1, dst, nullptr, 255,
                        reinterpret_cast<const PF_MaskWorld*>(&mask_stand_in)),
              PF_Err_INVALID_CALLBACK);
    ASSERT_EQ(host.refusals().size(), 1u);
    EXPECT_EQ(host.refusals()[0].what, "unimplemented host function transform_world with a mask");
}

}  // namespace
}  // namespace knotwell::host
