// Sampling at the three depths: a pixel's own position gives it exactly,
// between pixels the alpha-weighted blend, an area the average of what it
// covers; outside the image is transparent black, draft quality takes the
// nearest pixel, and an image of another depth is refused. And the pixels
// of an image as a depth.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/tests/pixel_depths.h"

namespace knotwell::host {
namespace {

// Each depth's suite functions.
template <class Pixel>
struct Samplers;
template <>
struct Samplers<PF_Pixel8> {
    static PF_SampleFunc8 Nearest() { return Sampling8Suite().nn_sample; }
    static PF_SampleFunc8 Bilinear() { return Sampling8Suite().subpixel_sample; }
    static PF_SampleFunc8 Area() { return Sampling8Suite().area_sample; }
    static PF_GetPixelDataFunc8 Data() { return PixelDataSuite().get_pixel_data8; }
};
template <>
struct Samplers<PF_Pixel16> {
    static PF_SampleFunc16 Nearest() { return Sampling16Suite().nn_sample16; }
    static PF_SampleFunc16 Bilinear() { return Sampling16Suite().subpixel_sample16; }
    static PF_SampleFunc16 Area() { return Sampling16Suite().area_sample16; }
    static PF_GetPixelDataFunc16 Data() { return PixelDataSuite().get_pixel_data16; }
};
template <>
struct Samplers<PF_PixelFloat> {
    static PF_SampleFuncFloat Nearest() { return SamplingFloatSuite().nn_sample_float; }
    static PF_SampleFuncFloat Bilinear() { return SamplingFloatSuite().subpixel_sample_float; }
    static PF_SampleFuncFloat Area() { return SamplingFloatSuite().area_sample_float; }
    static PF_GetPixelDataFuncFloat Data() { return PixelDataSuite().get_pixel_data_float; }
};

// Builds a sampling record over `src` with both radii turned into 16.16 fixed point, opacity 255
// and every other field zero or null. The default radii of 0 give point sampling; the area tests
// pass their own.
PF_SampPB Record(PF_EffectWorld* src, double x_radius = 0, double y_radius = 0) {
    return {.x_radius = static_cast<PF_Fixed>(x_radius * PF_Fixed_ONE),
            .y_radius = static_cast<PF_Fixed>(y_radius * PF_Fixed_ONE),
            .area = 0,
            .src = src,
            .samp_behave = 0,
            .allow_asynch = 0,
            .motion_blur = 0,
            .comp_mode = {.xfer = 0, .rand_seed = 0, .opacity = 255, .rgb_only = 0, .opacitySu = 0},
            .mask0 = nullptr,
            .fcm_table = nullptr,
            .fcm_inverse_table = nullptr,
            .reserved = {}};
}

// Converts to 16.16 fixed point by scaling by PF_Fixed_ONE and truncating toward zero. For
// example, 1.25 becomes 81920 and -0.6 becomes -39321.
PF_Fixed Fixed(double v) { return static_cast<PF_Fixed>(v * PF_Fixed_ONE); }

template <class Pixel>
class Sampling : public testing::Test {};
// Every TYPED_TEST below runs once for each pixel type in Depths. Samplers<TypeParam> picks that
// depth's functions and Depth<TypeParam> picks its format and the other format.
TYPED_TEST_SUITE(Sampling, Depths);

// A row of three of alpha 240 and red 0, 32 and 208, under which a
// transparent row with its own colour.
template <class Pixel>
void PaintRow(World& world) {
    // Pixel 0 has red 0, so a blend's red is the weighted share of 32 and 208 alone, which keeps
    // the expected numbers easy to follow.
    Put(world, 0, 0, Make<Pixel>(240, 0));
    Put(world, 1, 0, Make<Pixel>(240, 32));
    Put(world, 2, 0, Make<Pixel>(240, 208));
    // The row below has alpha 0 but a nonzero colour. A blend that weighted colour without alpha
    // would let 160 leak into the red.
    for (A_long x = 0; x < 3; ++x) Put(world, x, 1, Make<Pixel>(0, 160, 48, 96));
}

TYPED_TEST(Sampling, APixelsOwnPositionGivesItExactly) {
    using D = Samplers<TypeParam>;
    using Format = Depth<TypeParam>;
    Host host;
    World world(3, 2, Format::format);
    // A patterned image makes each pixel differ, so sampling the wrong pixel would show.
    FillPattern(world, 7);
    // A radius of 0.5 on each side of an integer centre covers exactly that one pixel, so the area
    // sample must also equal it.
    const PF_SampPB record = Record(world.get(), 0.5, 0.5);
    for (A_long y = 0; y < 2; ++y) {
        for (A_long x = 0; x < 3; ++x) {
            const TypeParam pixel = Get<TypeParam>(world, x, y);
            // Each of the three functions is checked at every pixel, since all of them must agree
            // with the stored pixel there.
            for (const auto sample : {D::Nearest(), D::Bilinear(), D::Area()}) {
                TypeParam got{};
                // INT2FIX puts the integer position exactly on the pixel centre, so no blending
                // weight is left over.
                ASSERT_EQ(sample(nullptr, INT2FIX(x), INT2FIX(y), &record, &got), PF_Err_NONE);
                EXPECT_EQ(got.alpha, pixel.alpha) << x << "," << y;
                EXPECT_EQ(got.red, pixel.red) << x << "," << y;
                EXPECT_EQ(got.green, pixel.green) << x << "," << y;
                EXPECT_EQ(got.blue, pixel.blue) << x << "," << y;
            }
        }
    }
}

TYPED_TEST(Sampling, NearestBilinearAndAreaBetweenPixels) {
    using D = Samplers<TypeParam>;
    using Format = Depth<TypeParam>;
    Host host;
    World world(3, 2, Format::format);
    PaintRow<TypeParam>(world);
    const PF_SampPB point = Record(world.get());
    TypeParam got{};
    // Nearest rounds (1.4, 0.3) to pixel (1, 0), so it gives that pixel's alpha 240 and red 32
    // unchanged.
    ASSERT_EQ(D::Nearest()(nullptr, Fixed(1.4), Fixed(0.3), &point, &got), PF_Err_NONE);
    ExpectPixel(got, 240, 32, "nearest");
    ASSERT_EQ(D::Bilinear()(nullptr, Fixed(1.5), 0, &point, &got), PF_Err_NONE);
    // At x 1.5 the weights are half and half: (32 + 208) / 2 = 120. Alpha stays 240 because both
    // pixels have it.
    ExpectPixel(got, 240, 120, "bilinear halfway");
    ASSERT_EQ(D::Bilinear()(nullptr, Fixed(1.25), 0, &point, &got), PF_Err_NONE);
    // At x 1.25 the weights are three quarters and one quarter: 0.75 × 32 + 0.25 × 208 = 24 + 52 =
    // 76.
    ExpectPixel(got, 240, 76, "bilinear a quarter");
    // Halfway to the transparent row: half the alpha, none of its colour.
    ASSERT_EQ(D::Bilinear()(nullptr, Fixed(1), Fixed(0.5), &point, &got), PF_Err_NONE);
    // Alpha blends to (240 + 0) / 2 = 120. Red is weighted by alpha, (240 × 32 + 0 × 160) / 240 =
    // 32, so the transparent row's colour is left out.
    ExpectPixel(got, 120, 32, "bilinear towards transparent");

    // From x 0 to 2: half of pixel 0, all of pixel 1, half of pixel 2.
    const PF_SampPB area = Record(world.get(), 1, 0.5);
    ASSERT_EQ(D::Area()(nullptr, INT2FIX(1), 0, &area, &got), PF_Err_NONE);
    // With x radius 1 around x 1, the span from 0 to 2 covers half of each end pixel. That gives
    // (0.5 × 0 + 1 × 32 + 0.5 × 208) / 2 = (32 + 104) / 2 = 68.
    ExpectPixel(got, 240, 68, "area");
    const PF_SampPB no_area = Record(world.get(), 0, 0.5);
    ASSERT_EQ(D::Area()(nullptr, Fixed(1.5), 0, &no_area, &got), PF_Err_NONE);
    // With no width, the area sample at 1.5 gives the same 120 as the bilinear halfway sample.
    ExpectPixel(got, 240, 120, "area of no width");
}

TYPED_TEST(Sampling, OutsideTheImageIsTransparentBlack) {
    using D = Samplers<TypeParam>;
    using Format = Depth<TypeParam>;
    Host host;
    World world(3, 2, Format::format);
    PaintRow<TypeParam>(world);
    // Radius 2 around (-9, 4) covers x -11 to -7 and y 2 to 6, all outside the 3 by 2 image.
    const PF_SampPB record = Record(world.get(), 2, 2);
    for (const auto sample : {D::Nearest(), D::Bilinear(), D::Area()}) {
        // The result starts opaque and coloured, so the 0, 0 expected below shows that each
        // sampler wrote its result rather than leaving it alone.
        TypeParam got = Make<TypeParam>(240, 240);
        ASSERT_EQ(sample(nullptr, INT2FIX(-9), INT2FIX(4), &record, &got), PF_Err_NONE);
        ExpectPixel(got, 0, 0, "far outside");
    }
    TypeParam got{};
    // -0.6 rounds to pixel -1, which lies outside the image, so nearest gives transparent black
    // rather than clamping to pixel 0.
    ASSERT_EQ(D::Nearest()(nullptr, Fixed(-0.6), 0, &record, &got), PF_Err_NONE);
    ExpectPixel(got, 0, 0, "nearest just outside");
    ASSERT_EQ(D::Bilinear()(nullptr, Fixed(2.5), 0, &record, &got), PF_Err_NONE);
    // At x 2.5 half the weight falls on pixel 2 and half outside. Alpha is 240 / 2 = 120, and red
    // stays 208 because the outside half has no alpha to weigh its colour.
    ExpectPixel(got, 120, 208, "bilinear over the edge");
}

TYPED_TEST(Sampling, AnImageOfAnotherDepthOrNoneIsRefused) {
    using D = Samplers<TypeParam>;
    using Format = Depth<TypeParam>;
    Host host;
    // `wrong` has pixels at the other depth. `empty` has the right depth but is never given
    // pixels, so the refusal comes from the missing data rather than the format.
    World wrong(3, 2, Format::other), empty(3, 2, Format::format);
    wrong.WithPixels();
    TypeParam got{};
    const PF_SampPB of_wrong = Record(wrong.get()), of_none = Record(nullptr), without_pixels = Record(empty.get());
    for (const auto sample : {D::Nearest(), D::Bilinear(), D::Area()}) {
        EXPECT_EQ(sample(nullptr, 0, 0, &of_wrong, &got), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(sample(nullptr, 0, 0, &of_none, &got), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(sample(nullptr, 0, 0, &without_pixels, &got), PF_Err_BAD_CALLBACK_PARAM);
        // A null record is refused with the same error as a record over an unusable image.
        EXPECT_EQ(sample(nullptr, 0, 0, nullptr, &got), PF_Err_BAD_CALLBACK_PARAM);
    }
}

TYPED_TEST(Sampling, PixelDataIsTheImagesAtItsOwnDepthOnly) {
    using D = Samplers<TypeParam>;
    using Format = Depth<TypeParam>;
    Host host;
    World world(2, 2, Format::format), wrong(2, 2, Format::other);
    TypeParam* pixels = nullptr;
    // With a null second argument, the function returns the world's own pixel pointer.
    ASSERT_EQ(D::Data()(world.WithPixels(), nullptr, &pixels), PF_Err_NONE);
    EXPECT_EQ(pixels, world.get()->data);
    TypeParam own{};
    // With a pixel pointer given, that pointer is what comes back, not the world's data.
    ASSERT_EQ(D::Data()(world.get(), &own, &pixels), PF_Err_NONE);
    EXPECT_EQ(pixels, &own);
    EXPECT_EQ(D::Data()(wrong.WithPixels(), nullptr, &pixels), PF_Err_BAD_CALLBACK_PARAM);
    // The refusal also clears the output pointer, so a caller cannot go on with the pointer from
    // the call before.
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(D::Data()(nullptr, nullptr, &pixels), PF_Err_BAD_CALLBACK_PARAM);
}

// begin_sampling in draft quality makes the interpolating functions take
// the nearest pixel until end_sampling; a session never ended is a leak,
// one ended twice a fault.
TEST(SamplingSessions, DraftQualityTakesTheNearestPixelUntilTheEnd) {
    Host host;
    World world(3, 2, PF_PixelFormat_ARGB32);
    // The 8-bit row from the typed tests, so the numbers 32 and 76 from above apply here too.
    PaintRow<PF_Pixel8>(world);
    PF_SampPB record = Record(world.get());
    const PF_UtilCallbacks& utils = UtilCallbacks();
    PF_Pixel8 got{};
    ASSERT_EQ(utils.begin_sampling(nullptr, PF_Quality_LO, PF_MF_Alpha_STRAIGHT, &record), PF_Err_NONE);
    // In draft, 1.25 gives pixel 1's red of 32 instead of the bilinear 76.
    ASSERT_EQ(utils.subpixel_sample(nullptr, Fixed(1.25), 0, &record, &got), PF_Err_NONE);
    ExpectPixel(got, 240, 32, "draft");
    // While the session is open the host reports it as outstanding; after end_sampling the report
    // is empty again.
    EXPECT_NE(host.LeakReport(), "");
    ASSERT_EQ(utils.end_sampling(nullptr, PF_Quality_LO, PF_MF_Alpha_STRAIGHT, &record), PF_Err_NONE);
    ASSERT_EQ(utils.subpixel_sample(nullptr, Fixed(1.25), 0, &record, &got), PF_Err_NONE);
    ExpectPixel(got, 240, 76, "high");
    EXPECT_EQ(host.LeakReport(), "");
    // Ending a session that is no longer open is refused and recorded in the ledger as exactly one
    // fault.
    EXPECT_EQ(utils.end_sampling(nullptr, PF_Quality_LO, PF_MF_Alpha_STRAIGHT, &record), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.ledger().Faults().size(), 1u);
}

// The suites as a plug-in acquires them; the batch functions, whose type
// no page gives, refuse by name, as does a GPU's pixel data.
TEST(SamplingSuites, AreServedByNameAndVersion) {
    Host host;
    for (const auto& [name, version] :
         {std::pair{kPFSampling8Suite, 1}, std::pair{kPFSampling16Suite, 1}, std::pair{kPFSamplingFloatSuite, 1},
          std::pair{kPFBatchSamplingSuite, 1}, std::pair{kPFPixelDataSuite, 1}, std::pair{kPFPixelDataSuite, 2}}) {
        const void* table = nullptr;
        EXPECT_EQ(BasicSuite().AcquireSuite(name, version, &table), kSPNoError) << name;
        EXPECT_NE(table, nullptr) << name;
        EXPECT_EQ(BasicSuite().ReleaseSuite(name, version), kSPNoError) << name;
    }
    EXPECT_EQ(BatchSamplingSuite().get_batch_func16(), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(PixelDataSuite().get_pixel_data_float_gpu(), PF_Err_INVALID_CALLBACK);
    // Each refusal is recorded in the order it was called, so entry 0 is the batch function.
    ASSERT_EQ(host.refusals().size(), 2u);
    EXPECT_EQ(host.refusals()[0].what, "unimplemented host function get_batch_func16");
}

// A call the fault plan fails gives its error and does nothing.
TEST(SamplingSuites, AFailedCallGivesItsError) {
    Host host;
    World world(2, 2, PF_PixelFormat_ARGB64);
    PF_SampPB record = Record(world.WithPixels());
    for (const char* name : {"area_sample16", "begin_sampling", "get_pixel_data16", "transform_world"}) {
        // The fault plan fails these calls by name, each with out of memory.
        host.faults().fail_named[name] = PF_Err_OUT_OF_MEMORY;
    }
    PF_Pixel16 sampled{1, 1, 1, 1};
    EXPECT_EQ(UtilCallbacks().area_sample16(nullptr, 0, 0, &record, &sampled), PF_Err_OUT_OF_MEMORY);
    // Alpha still holds its starting 1, which shows the failed call wrote nothing to the pixel.
    EXPECT_EQ(sampled.alpha, 1);
    EXPECT_EQ(UtilCallbacks().begin_sampling(nullptr, PF_Quality_LO, PF_MF_Alpha_PREMUL, &record),
              PF_Err_OUT_OF_MEMORY);
    PF_Pixel16* pixels = nullptr;
    EXPECT_EQ(UtilCallbacks().get_pixel_data16(world.get(), nullptr, &pixels), PF_Err_OUT_OF_MEMORY);
    const PF_FloatMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(UtilCallbacks().transform_world(nullptr, PF_Quality_HI, PF_MF_Alpha_PREMUL, 0, world.get(), nullptr,
                                              nullptr, &identity, 1, true, nullptr, world.get()),
              PF_Err_OUT_OF_MEMORY);
    // The failed begin_sampling opened no session, so nothing is outstanding.
    EXPECT_EQ(host.LeakReport(), "");
}

}  // namespace
}  // namespace knotwell::host
