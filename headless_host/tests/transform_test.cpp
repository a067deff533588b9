// "PF World Transform Suite" and the utils callbacks of the same names, on
// tiny images at the three depths: blend, the three transfer modes with an
// opacity, an offset composite cut at the edges, a box convolution, a
// bilinear 2x enlargement; and the refusals: images of two depths, foreign
// records, a transfer mode, mask or kernel type this host does not know.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

// The pixels each test mixes, and what comes of them, by depth. Opacity
// 51 is a fifth; S is opaque, D opaque, H half transparent (premultiplied).
template <class Pixel>
struct Depth;

// The 8-bit values, with fields in the order alpha, red, green, blue. kBlendHalf is the blend at
// one half, and its blue channel, (50 + 151) / 2 = 100.5, is expected as 101, so the half is
// rounded up.
template <>
struct Depth<PF_Pixel8> {
    static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB32;
    static constexpr PF_PixelFormat kOther = PF_PixelFormat_ARGB64;
    static constexpr double kMax = 255;
    static constexpr PF_Pixel8 kBlendA{255, 100, 0, 50}, kBlendB{255, 200, 40, 151}, kBlendHalf{255, 150, 20, 101};
    // kS and kD are both opaque. Behind an opaque kD nothing of kS can show, which is why behind
    // at full opacity expects kD unchanged.
    static constexpr PF_Pixel8 kS{255, 200, 100, 0}, kD{255, 0, 50, 250}, kH{102, 0, 50, 100};
    // kCopyFifth is kS times 51/255 with nothing of kD: red 200 → 40, alpha 255 → 51.
    // kInFrontFifth adds kD times the 0.8 the fifth leaves uncovered: alpha 51 + 204 = 255, green
    // 20 + 40 = 60, blue 0 + 200 = 200. kBehindFifth adds that fifth of kS times kH's uncovered 1
    // - 102/255 = 0.6 to kH: alpha 102 + 30.6 = 132.6 → 133, red 0 + 24.
    static constexpr PF_Pixel8 kCopyFifth{51, 40, 20, 0}, kInFrontFifth{255, 40, 60, 200},
        kBehindFifth{133, 24, 62, 100};
    // kBoxAverage is a ninth of kBoxCentre, 180 / 9 = 20, which is what the normalized 3x3 box
    // gives every pixel.
    static constexpr A_u_char kBoxCentre = 180, kBoxAverage = 20;
};

template <>
struct Depth<PF_Pixel16> {
    // The full channel value at this depth is 32768, so a fifth of it, 6553.6, appears in
    // kCopyFifth as 6554.
    static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB64;
    static constexpr PF_PixelFormat kOther = PF_PixelFormat_ARGB128;
    static constexpr double kMax = 32768;
    static constexpr PF_Pixel16 kBlendA{32768, 1000, 0, 32768}, kBlendB{32768, 3000, 32768, 0},
        kBlendHalf{32768, 2000, 16384, 16384};
    static constexpr PF_Pixel16 kS{32768, 16384, 8192, 0}, kD{32768, 0, 4096, 32768}, kH{16384, 0, 4096, 8192};
    static constexpr PF_Pixel16 kCopyFifth{6554, 3277, 1638, 0}, kInFrontFifth{32768, 3277, 4915, 26214},
        kBehindFifth{19661, 1638, 4915, 8192};
    static constexpr A_u_short kBoxCentre = 18000, kBoxAverage = 2000;
};

template <>
struct Depth<PF_PixelFloat> {
    // Full is 1 here. Behind, kH's uncovered half takes the fifth of kS: alpha 0.5 + 0.2 * 0.5 =
    // 0.6.
    static constexpr PF_PixelFormat kFormat = PF_PixelFormat_ARGB128;
    static constexpr PF_PixelFormat kOther = PF_PixelFormat_ARGB32;
    static constexpr double kMax = 1;
    static constexpr PF_PixelFloat kBlendA{1, 0.25f, 0, 0.5f}, kBlendB{1, 0.75f, 1, 0.5f},
        kBlendHalf{1, 0.5f, 0.5f, 0.5f};
    static constexpr PF_PixelFloat kS{1, 0.5f, 0.25f, 0}, kD{1, 0, 0.125f, 1}, kH{0.5f, 0, 0.125f, 0.25f};
    static constexpr PF_PixelFloat kCopyFifth{0.2f, 0.1f, 0.05f, 0}, kInFrontFifth{1, 0.1f, 0.15f, 0.8f},
        kBehindFifth{0.6f, 0.05f, 0.15f, 0.25f};
    static constexpr float kBoxCentre = 0.9f, kBoxAverage = 0.1f;
};

// Casts the level to the channel type, so integer depths truncate: at 8 bits, a quarter step of
// 63.75 becomes 63. Alpha gets the same level as the colours.
template <class Pixel>
Pixel Grey(double level) {
    using Channel = decltype(Pixel{}.alpha);
    const auto value = static_cast<Channel>(level);
    return {value, value, value, value};
}

// Float channels may differ by 1e-6. Integer channels must match exactly. `where` labels the
// failing case.
template <class Pixel>
void ExpectPixel(const Pixel& got, const Pixel& want, const std::string& where) {
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        EXPECT_NEAR(got.alpha, want.alpha, 1e-6) << where;
        EXPECT_NEAR(got.red, want.red, 1e-6) << where;
        EXPECT_NEAR(got.green, want.green, 1e-6) << where;
        EXPECT_NEAR(got.blue, want.blue, 1e-6) << where;
    } else {
        EXPECT_EQ(got.alpha, want.alpha) << where;
        EXPECT_EQ(got.red, want.red) << where;
        EXPECT_EQ(got.green, want.green) << where;
        EXPECT_EQ(got.blue, want.blue) << where;
    }
}

// A typed fixture, so each test below runs at every depth in Depths. host_ is made anew for each
// test, and the callbacks report refusals and faults to it.
template <class Pixel>
class TransformTest : public ::testing::Test {
protected:
    using D = Depth<Pixel>;

    // An image of this depth, every pixel `fill`.
    std::unique_ptr<World> Image(A_long width, A_long height, Pixel fill = {}) {
        // The image takes this depth's format, so a test mixing kOther images must build them
        // itself.
        auto world = std::make_unique<World>(width, height, D::kFormat);
        world->WithPixels();
        for (A_long y = 0; y < height; ++y) {
            for (A_long x = 0; x < width; ++x) *At(*world, x, y) = fill;
        }
        return world;
    }
    // Points into the image's own pixels, so writing through the result changes the image.
    static Pixel* At(World& world, A_long x, A_long y) { return PixelAt<Pixel>(world.get(), x, y); }

    Host host_;
};

using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(TransformTest, Depths);

TYPED_TEST(TransformTest, BlendWeighsTheSecondImageByTheRatio) {
    using D = Depth<TypeParam>;
    // Each image is two pixels wide, and pixel 1 is checked so the result is not read from the
    // first pixel only.
    auto a = this->Image(2, 1, D::kBlendA), b = this->Image(2, 1, D::kBlendB), out = this->Image(2, 1);
    const struct {
        PF_Fixed ratio;
        TypeParam want;
    } cases[] = {{0, D::kBlendA}, {PF_Fixed_ONE / 2, D::kBlendHalf}, {PF_Fixed_ONE, D::kBlendB}};
    for (const auto& c : cases) {
        // The utils callback and the suite entry of the same name are both used, and the same
        // results are expected from either.
        ASSERT_EQ(UtilCallbacks().blend(nullptr, a->get(), b->get(), c.ratio, out->get()), PF_Err_NONE);
        ExpectPixel(*this->At(*out, 1, 0), c.want, "ratio " + std::to_string(c.ratio));
    }
    // Into one of its sources.
    ASSERT_EQ(WorldTransformSuite().blend(nullptr, a->get(), b->get(), PF_Fixed_ONE / 2, a->get()), PF_Err_NONE);
    // Here the output is a itself, one of the two inputs, and the half blend is still expected.
    ExpectPixel(*this->At(*a, 0, 0), D::kBlendHalf, "in place");
}

TYPED_TEST(TransformTest, CompositesInEachTransferModeWithItsOpacity) {
    using D = Depth<TypeParam>;
    const struct {
        PF_XferMode mode;
        A_long opacity;
        TypeParam dst, want;
    } cases[] = {
        {PF_Xfer_COPY, 255, D::kD, D::kS},     {PF_Xfer_COPY, 51, D::kD, D::kCopyFifth},
        {PF_Xfer_IN_FRONT, 255, D::kD, D::kS}, {PF_Xfer_IN_FRONT, 51, D::kD, D::kInFrontFifth},
        {PF_Xfer_BEHIND, 255, D::kD, D::kD},   {PF_Xfer_BEHIND, 51, D::kH, D::kBehindFifth},
    };
    auto src = this->Image(1, 1, D::kS);
    for (const auto& c : cases) {
        // Each case gets a fresh destination, so no case sees another's output.
        auto dst = this->Image(1, 1, c.dst);
        // A null rectangle and offset 0,0 lay the whole 1x1 source over the destination pixel.
        ASSERT_EQ(WorldTransformSuite().composite_rect(nullptr, nullptr, c.opacity, src->get(), 0, 0, PF_Field_FRAME,
                                                       c.mode, dst->get()),
                  PF_Err_NONE);
        ExpectPixel(*this->At(*dst, 0, 0), c.want,
                    "mode " + std::to_string(c.mode) + " opacity " + std::to_string(c.opacity));
    }

    // The same through transfer_rect, keeping the destination's alpha.
    auto dst = this->Image(1, 1, D::kH);
    // The fields are xfer, rand_seed, opacity, rgb_only, opacitySu. rgb_only set to 1 keeps the
    // destination's alpha.
    const PF_CompositeMode behind{PF_Xfer_BEHIND, 0, 51, 1, 0};
    ASSERT_EQ(UtilCallbacks().transfer_rect(nullptr, 0, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, src->get(),
                                            &behind, nullptr, 0, 0, dst->get()),
              PF_Err_NONE);
    // Expects kBehindFifth's colours, but alpha stays kH's 102 (at 8 bits) rather than 133.
    TypeParam want = D::kBehindFifth;
    want.alpha = D::kH.alpha;
    ExpectPixel(*this->At(*dst, 0, 0), want, "transfer_rect rgb only");
}

TYPED_TEST(TransformTest, AnOffsetCompositeIsCutAtTheEdges) {
    using D = Depth<TypeParam>;
    // At 8 bits the four greys truncate to 63, 127, 191 and 255.
    const double step = D::kMax / 4;
    auto src = this->Image(2, 2);
    *this->At(*src, 0, 0) = Grey<TypeParam>(step);
    *this->At(*src, 1, 0) = Grey<TypeParam>(2 * step);
    *this->At(*src, 0, 1) = Grey<TypeParam>(3 * step);
    *this->At(*src, 1, 1) = Grey<TypeParam>(4 * step);

    // Its lower left pixel lands in the upper right corner; the rest falls off.
    auto dst = this->Image(3, 3);
    // The offset (2, -1) moves source pixel (0,1) to (2,0). Source (0,0) goes to (2,-1), above the
    // image, and source column 1 goes to x 3, past its right edge.
    ASSERT_EQ(UtilCallbacks().composite_rect(nullptr, nullptr, 255, src->get(), 2, -1, PF_Field_FRAME, PF_Xfer_COPY,
                                             dst->get()),
              PF_Err_NONE);
    // Every pixel but (2,0) keeps the zero it was filled with.
    for (A_long y = 0; y < 3; ++y) {
        for (A_long x = 0; x < 3; ++x) {
            ExpectPixel(*this->At(*dst, x, y), x == 2 && y == 0 ? Grey<TypeParam>(3 * step) : TypeParam{},
                        std::to_string(x) + "," + std::to_string(y));
        }
    }

    // A rectangle reaching left of the source: its own corner lands at the point asked for.
    auto shifted = this->Image(3, 3);
    // The rectangle is left, top, right, bottom: columns -1 to 1 and rows 0 to 1, with column -1
    // outside the source.
    PF_Rect wide{-1, 0, 2, 2};
    // The rectangle's corner (-1,0) is placed at (0,0). Source (0,0) therefore lands at (1,0), and
    // source (1,1) lands at (2,1).
    ASSERT_EQ(UtilCallbacks().composite_rect(nullptr, &wide, 255, src->get(), 0, 0, PF_Field_FRAME, PF_Xfer_COPY,
                                             shifted->get()),
              PF_Err_NONE);
    // This pixel receives column -1, which holds nothing, so it stays zero.
    ExpectPixel(*this->At(*shifted, 0, 0), TypeParam{}, "0,0");
    ExpectPixel(*this->At(*shifted, 1, 0), Grey<TypeParam>(step), "1,0");
    ExpectPixel(*this->At(*shifted, 2, 1), Grey<TypeParam>(4 * step), "2,1");
}

TYPED_TEST(TransformTest, ConvolvesWithABoxKernel) {
    using D = Depth<TypeParam>;
    // Only the centre pixel is lit.
    auto src = this->Image(3, 3);
    *this->At(*src, 1, 1) = Grey<TypeParam>(D::kBoxCentre);
    auto dst = this->Image(3, 3);

    // Normalized: every pixel sees the centre once among nine.
    std::vector<A_long> box(9, 1);
    ASSERT_EQ(WorldTransformSuite().convolve(nullptr, src->get(), nullptr, PF_KernelFlag_2D | PF_KernelFlag_NORMALIZED,
                                             3, box.data(), box.data(), box.data(), box.data(), dst->get()),
              PF_Err_NONE);
    // All nine pixels, the corners included, get exactly a ninth of the centre.
    for (A_long y = 0; y < 3; ++y) {
        for (A_long x = 0; x < 3; ++x) {
            ExpectPixel(*this->At(*dst, x, y), Grey<TypeParam>(D::kBoxAverage),
                        std::to_string(x) + "," + std::to_string(y));
        }
    }

    // A 1-D kernel down the column whose first element (255: one) takes the pixel above.
    std::vector<A_long> above{255, 0, 0};
    // The values are on a 255 scale and are not normalized. dst is reused, so this result
    // overwrites the box result.
    ASSERT_EQ(UtilCallbacks().convolve(nullptr, src->get(), nullptr, PF_KernelFlag_1D | PF_KernelFlag_VERTICAL, 3,
                                       above.data(), above.data(), above.data(), above.data(), dst->get()),
              PF_Err_NONE);
    // The pixel above (1,2) is the centre, so it gets the centre whole. The centre's own pixel
    // above is (1,0), which is zero.
    ExpectPixel(*this->At(*dst, 1, 2), Grey<TypeParam>(D::kBoxCentre), "below the centre");
    ExpectPixel(*this->At(*dst, 1, 1), TypeParam{}, "centre");
}

TYPED_TEST(TransformTest, CopyHqEnlargesBilinearly) {
    using D = Depth<TypeParam>;
    // A quarter of the range is exact at every depth once weighed in sixteenths.
    const double full = std::is_same_v<TypeParam, PF_Pixel8> ? 160 : D::kMax;
    auto src = this->Image(2, 2, Grey<TypeParam>(full));
    *this->At(*src, 0, 0) = TypeParam{};
    auto dst = this->Image(4, 4);
    ASSERT_EQ(WorldTransformSuite().copy_hq(nullptr, src->get(), dst->get(), nullptr, nullptr), PF_Err_NONE);
    // How much of the full pixels each destination pixel takes, in sixteenths.
    const int sixteenths[4][4] = {{0, 4, 12, 16}, {4, 7, 13, 16}, {12, 13, 15, 16}, {16, 16, 16, 16}};
    // The table follows from mapping destination x to source (x + 0.5) / 2 - 0.5, that is -0.25,
    // 0.25, 0.75, 1.25, held within 0 to 1. At (1,1) the dark pixel weighs 0.75 * 0.75 = 9/16,
    // leaving 7. At (2,2) it weighs 0.25 * 0.25 = 1/16, leaving 15.
    for (A_long y = 0; y < 4; ++y) {
        for (A_long x = 0; x < 4; ++x) {
            ExpectPixel(*this->At(*dst, x, y), Grey<TypeParam>(full * sixteenths[y][x] / 16),
                        std::to_string(x) + "," + std::to_string(y));
        }
    }

    // Rectangles of one size: a plain copy.
    auto same = this->Image(2, 2);
    // With equal sizes there is nothing to interpolate, so the pixels must come out identical.
    ASSERT_EQ(WorldTransformSuite().copy_hq(nullptr, src->get(), same->get(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_TRUE(SamePixels(src->effect_world(), same->effect_world()));
}

TYPED_TEST(TransformTest, ImagesOfTwoDepthsOrNoneAreRefused) {
    using D = Depth<TypeParam>;
    auto mine = this->Image(2, 2), out = this->Image(2, 2);
    World other(2, 2, D::kOther);
    other.WithPixels();
    // A copy of a real image's record with platform_ref pointed at itself, so the record looks
    // complete but was not made by the host.
    PF_EffectWorld foreign = mine->effect_world();
    foreign.platform_ref = &foreign;
    std::vector<A_long> box(9, 1);
    const PF_CompositeMode copy{PF_Xfer_COPY, 0, 255, 0, 0};
    const auto& suite = WorldTransformSuite();
    // Each of the three wrong images (other depth, foreign record, null) is tried as an input of
    // blend, composite_rect and convolve, and as the destination of transfer_rect and copy_hq.
    for (PF_EffectWorld* wrong : {other.get(), &foreign, static_cast<PF_EffectWorld*>(nullptr)}) {
        EXPECT_EQ(suite.blend(nullptr, mine->get(), wrong, 0, out->get()), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(suite.composite_rect(nullptr, nullptr, 255, wrong, 0, 0, PF_Field_FRAME, PF_Xfer_COPY, out->get()),
                  PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(suite.transfer_rect(nullptr, 0, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, mine->get(), &copy,
                                      nullptr, 0, 0, wrong),
                  PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(
            suite.convolve(nullptr, wrong, nullptr, 0, 3, box.data(), box.data(), box.data(), box.data(), out->get()),
            PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(suite.copy_hq(nullptr, mine->get(), wrong, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    }
    auto wider = this->Image(3, 2);
    // Both images share the depth but differ in width, and blend refuses a size mismatch.
    EXPECT_EQ(suite.blend(nullptr, mine->get(), wider->get(), 0, out->get()), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(
        suite.convolve(nullptr, out->get(), nullptr, 0, 3, box.data(), box.data(), box.data(), box.data(), out->get()),
        PF_Err_BAD_CALLBACK_PARAM);  // a convolution into its own source
    // Bad parameters are reported as faults, not as refusals. Refusals are kept for features this
    // host does not implement, as the next test shows.
    EXPECT_TRUE(this->host_.refusals().empty());
    // The image of the other depth is named, with the call it was given to.
    EXPECT_NE(this->host_.LeakReport().find("fault: blend: the input is an image of "), std::string::npos)
        << this->host_.LeakReport();
}

TEST(Transform, WhatThisHostDoesNotImplementIsRefusedByName) {
    Host host;
    World src(2, 2, PF_PixelFormat_ARGB32), dst(2, 2, PF_PixelFormat_ARGB32);
    src.WithPixels();
    dst.WithPixels();
    // Transfer mode 99 is not a known mode, and the refusal names it by its number.
    const PF_CompositeMode unknown{99, 0, 255, 0, 0};
    int mask_stand_in = 0;
    std::vector<A_long> box(9, 1);
    A_long diameter = 0;

    EXPECT_EQ(UtilCallbacks().composite_rect(nullptr, nullptr, 255, src.get(), 0, 0, PF_Field_FRAME, 99, dst.get()),
              PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(WorldTransformSuite().transfer_rect(nullptr, 0, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, src.get(),
                                                  &unknown, nullptr, 0, 0, dst.get()),
              PF_Err_INVALID_CALLBACK);
    // This call has both the unknown mode and a mask, yet only "with a mask" is recorded, so the
    // mask is checked first and each call records one refusal.
    EXPECT_EQ(WorldTransformSuite().transfer_rect(nullptr, 0, PF_MF_Alpha_PREMUL, PF_Field_FRAME, nullptr, src.get(),
                                                  &unknown, reinterpret_cast<const PF_MaskWorld*>(&mask_stand_in), 0, 0,
                                                  dst.get()),
              PF_Err_INVALID_CALLBACK);
    // Only whole frames are composited. The field is named in the refusal by its value.
    EXPECT_EQ(
        UtilCallbacks().composite_rect(nullptr, nullptr, 255, src.get(), 0, 0, PF_Field_UPPER, PF_Xfer_COPY, dst.get()),
        PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(UtilCallbacks().convolve(nullptr, src.get(), nullptr, PF_KernelFlag_USE_UNDEFINED, 3, box.data(),
                                       box.data(), box.data(), box.data(), dst.get()),
              PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(UtilCallbacks().gaussian_kernel(nullptr, 2, PF_KernelFlag_USE_UNDEFINED, 1, &diameter, box.data()),
              PF_Err_INVALID_CALLBACK);

    // Refusals are kept in call order.
    std::vector<std::string> refused;
    for (const Refusal& refusal : host.refusals()) refused.push_back(refusal.what);
    EXPECT_EQ(refused, (std::vector<std::string>{"unimplemented host function composite_rect transfer mode 99",
                                                 "unimplemented host function transfer_rect transfer mode 99",
                                                 "unimplemented host function transfer_rect with a mask",
                                                 "unimplemented host function composite_rect field 1",
                                                 "unimplemented host function convolve kernel flags 24",
                                                 "unimplemented host function gaussian_kernel kernel flags 24"}));
    // Each refusal is also entered as a fault in the host's ledger.
    EXPECT_EQ(host.ledger().Faults().front(), "unimplemented host function composite_rect transfer mode 99");
}

TEST(Transform, GaussianKernelsAreMadeWithTheirDiameter) {
    Host host;
    A_long diameter = 0;
    std::vector<A_long> kernel(5, -1);
    // With the first argument 2, the call writes back a diameter of 5, that is 2 * 2 + 1.
    ASSERT_EQ(UtilCallbacks().gaussian_kernel(nullptr, 2, PF_KernelFlag_1D | PF_KernelFlag_NORMALIZED, 1, &diameter,
                                              kernel.data()),
              PF_Err_NONE);
    EXPECT_EQ(diameter, 5);
    // Normalized, the five taps sum to 14 + 62 + 103 + 62 + 14 = 255, the kernel's one.
    EXPECT_EQ(kernel, (std::vector<A_long>{14, 62, 103, 62, 14}));

    std::vector<A_long> peaked(5, -1);
    ASSERT_EQ(UtilCallbacks().gaussian_kernel(nullptr, 2, PF_KernelFlag_1D, 1, &diameter, peaked.data()), PF_Err_NONE);
    // Unnormalized, the peak is 255 and the other taps are scaled in proportion.
    EXPECT_EQ(peaked, (std::vector<A_long>{35, 155, 255, 155, 35}));

    std::vector<A_long> square(25, -1);
    // The 5x5 kernel is row-major, so the centre is index 2 * 5 + 2 = 12. Index 7 is row 1, column
    // 2, and it carries the 1-D neighbour's 155.
    ASSERT_EQ(UtilCallbacks().gaussian_kernel(nullptr, 2, PF_KernelFlag_2D, 1, &diameter, square.data()), PF_Err_NONE);
    EXPECT_EQ(square[12], 255);
    EXPECT_EQ(square[7], 155);  // above the centre
}

TEST(Transform, AFailedCallLeavesTheImageAlone) {
    Host host;
    // Makes the next blend fail by name with OUT_OF_MEMORY.
    host.faults().fail_named["blend"] = PF_Err_OUT_OF_MEMORY;
    World a(1, 1, PF_PixelFormat_ARGB32), b(1, 1, PF_PixelFormat_ARGB32), out(1, 1, PF_PixelFormat_ARGB32);
    FillPattern(a, 1);
    FillPattern(b, 2);
    FillPattern(out, 3);
    // A reference image filled with out's pattern, so any change to out is detected.
    World before(1, 1, PF_PixelFormat_ARGB32);
    FillPattern(before, 3);
    EXPECT_EQ(UtilCallbacks().blend(nullptr, a.get(), b.get(), PF_Fixed_ONE, out.get()), PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(SamePixels(out.effect_world(), before.effect_world()));
}

TEST(Transform, TheSuiteIsHandedOut) {
    Host host;
    const void* table = nullptr;
    // Acquiring by name and version returns the same table WorldTransformSuite() gives. Release
    // takes the same name and version.
    ASSERT_EQ(BasicSuite().AcquireSuite(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1, &table), kSPNoError);
    EXPECT_EQ(table, &WorldTransformSuite());
    EXPECT_EQ(BasicSuite().ReleaseSuite(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1), kSPNoError);
}

}  // namespace
}  // namespace knotwell::host
