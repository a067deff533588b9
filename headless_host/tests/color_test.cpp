// Colour work the host does for effects: premultiplying at each depth,
// the 8-bit lookup tables, the colour spaces of the colour callbacks and
// the pixel formats of "PF Pixel Format Suite".
#include <gtest/gtest.h>

#include <tuple>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

// Returns pixel x of row 0, for the one-row worlds these tests build.
template <class Pixel>
Pixel& At(World& world, A_long x) {
    return *PixelAt<Pixel>(world.WithPixels(), x, 0);
}

// Half-transparent red 0.8, green 0.4: over black they halve; over a grey
// matte they move halfway to it; undone, they come back; a transparent
// pixel undone takes the matte's colour.
template <class Pixel, class PremultiplyColor>
void CheckPremultiply(PF_PixelFormat format, PremultiplyColor premultiply_color) {
    Host host;
    // c scales a fraction to the depth's full channel value, so c(0.5f) is half of kChannelMax at
    // every depth tested.
    const auto max = static_cast<float>(kChannelMax<Pixel>);
    using Channel = decltype(Pixel::alpha);
    const auto c = [&](float fraction) { return static_cast<Channel>(fraction * max); };
    World world(2, 1, format), out(2, 1, format);
    // Pixels are alpha, red, green, blue: pixel 0 is alpha 0.5, red 0.8, green 0.4, blue 0; pixel
    // 1 is fully transparent.
    At<Pixel>(world, 0) = {c(0.5f), c(0.8f), c(0.4f), 0};
    At<Pixel>(world, 1) = {0, 0, 0, 0};

    // With 1 the colour channels are multiplied by alpha: red 0.8 * 0.5 = 0.4 and green 0.4 * 0.5
    // = 0.2, alpha unchanged; the tolerance of 1 covers rounding at integer depths.
    ASSERT_EQ(FillMatteSuite().premultiply(nullptr, 1, world.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(world, 0).red, c(0.4f), 1);
    EXPECT_NEAR(At<Pixel>(world, 0).green, c(0.2f), 1);
    EXPECT_EQ(At<Pixel>(world, 0).alpha, c(0.5f));
    // With 0 the step is undone, 0.4 / 0.5 = 0.8; two roundings allow 2.
    ASSERT_EQ(FillMatteSuite().premultiply(nullptr, 0, world.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(world, 0).red, c(0.8f), 2);

    const Pixel grey{0, c(0.5f), c(0.5f), c(0.5f)};
    // Over the matte each channel becomes value * a + matte * (1 - a): red 0.8 * 0.5 + 0.5 * 0.5 =
    // 0.65, blue 0 + 0.25 = 0.25.
    ASSERT_EQ(premultiply_color(nullptr, world.get(), &grey, 1, out.WithPixels()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(out, 0).red, c(0.65f), 2);
    EXPECT_NEAR(At<Pixel>(out, 0).blue, c(0.25f), 2);
    // Undoing in place, with out as input and output, brings green back to 0.4, and the
    // transparent pixel 1 takes the matte's 0.5.
    ASSERT_EQ(premultiply_color(nullptr, out.get(), &grey, 0, out.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(out, 0).green, c(0.4f), 2);
    EXPECT_EQ(At<Pixel>(out, 1).red, c(0.5f));

    World small(1, 1, format);
    // A one-pixel output cannot take the two-pixel input, so it is refused.
    EXPECT_EQ(premultiply_color(nullptr, world.get(), &grey, 1, small.WithPixels()), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.LeakReport(), "");
}

TEST(Premultiply, OverBlackAndOverAColourAtEveryDepth) {
    const PF_FillMatteSuite2& suite = FillMatteSuite();
    // 8 and 16 bits use the callbacks' functions, float the suite's, each with its own depth's
    // pixel type.
    CheckPremultiply<PF_Pixel8>(PF_PixelFormat_ARGB32, UtilCallbacks().premultiply_color);
    CheckPremultiply<PF_Pixel16>(PF_PixelFormat_ARGB64, UtilCallbacks().premultiply_color16);
    CheckPremultiply<PF_PixelFloat>(PF_PixelFormat_ARGB128, suite.premultiply_color_float);
}

// An 8-bit colour serves an image of any depth, converted to it as fill
// converts; a deeper colour only its own depth, and an input of another
// depth than the output is refused.
TEST(Premultiply, AnEightBitColourOverADeeperImage) {
    const PF_FillMatteSuite2& suite = FillMatteSuite();
    Host host;
    World deep(1, 1, PF_PixelFormat_ARGB64), deep_out(1, 1, PF_PixelFormat_ARGB64);
    // Alpha 16384 is half of the 16-bit white 32768.
    At<PF_Pixel16>(deep, 0) = {16384, 32768, 0, 0};  // half alpha, full red
    const PF_Pixel8 white{0, 255, 255, 255};
    // The 8-bit white becomes 32768 at 16 bits: red 32768 * 0.5 + 32768 * 0.5 = 32768, green 0 +
    // 16384, alpha kept at 16384.
    ASSERT_EQ(suite.premultiply_color(nullptr, deep.get(), &white, 1, deep_out.WithPixels()), PF_Err_NONE);
    EXPECT_EQ(At<PF_Pixel16>(deep_out, 0).red, 32768);
    EXPECT_EQ(At<PF_Pixel16>(deep_out, 0).green, 16384);
    EXPECT_EQ(At<PF_Pixel16>(deep_out, 0).alpha, 16384);

    World flat(1, 1, PF_PixelFormat_ARGB32), floats(1, 1, PF_PixelFormat_ARGB128);
    // A deep input with an 8-bit output is refused, as is a 16-bit colour over a float image.
    EXPECT_EQ(suite.premultiply_color(nullptr, deep.get(), &white, 1, flat.WithPixels()), PF_Err_BAD_CALLBACK_PARAM);
    const PF_Pixel16 deep_white{0, 32768, 32768, 32768};
    EXPECT_EQ(suite.premultiply_color16(nullptr, floats.WithPixels(), &deep_white, 1, floats.get()),
              PF_Err_BAD_CALLBACK_PARAM);
}

TEST(IterateLut, EachChannelThroughItsTable) {
    Host host;
    World src(3, 2, PF_PixelFormat_ARGB32), dst(3, 2, PF_PixelFormat_ARGB32);
    FillPattern(src, 5);
    // Alpha and blue get no table, red the inverting one and green the all-zero one.
    A_u_char inverted[256], zero[256] = {};
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<A_u_char>(255 - i);
    // PF_Rect is left, top, right, bottom, so the area covers columns 1 and 2 of both rows.
    const PF_Rect area{1, 0, 3, 2};
    ASSERT_EQ(UtilCallbacks().iterate_lut(nullptr, 0, 1, src.WithPixels(), &area, nullptr, inverted, zero, nullptr,
                                          dst.WithPixels()),
              PF_Err_NONE);
    const PF_Pixel8& in = *PixelAt<PF_Pixel8>(src.get(), 2, 1);
    const PF_Pixel8& out = *PixelAt<PF_Pixel8>(dst.get(), 2, 1);
    // Channels without a table are copied unchanged.
    EXPECT_EQ(out.alpha, in.alpha);
    EXPECT_EQ(out.red, 255 - in.red);
    EXPECT_EQ(out.green, 0);
    EXPECT_EQ(out.blue, in.blue);
    // Column 0 is outside the area, so dst keeps red 0 there.
    EXPECT_EQ(PixelAt<PF_Pixel8>(dst.get(), 0, 0)->red, 0);  // outside the area
    World deep(3, 2, PF_PixelFormat_ARGB64);
    // The 8-bit suite refuses a 16-bit world; both calls count under the one name iterate_lut.
    EXPECT_EQ(Iterate8Suite().iterate_lut(nullptr, 0, 1, deep.WithPixels(), nullptr, inverted, inverted, inverted,
                                          inverted, deep.get()),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.calls().CallsOf("iterate_lut"), 2);
}

TEST(ColorCallbacks, HlsYiqAndMeasures) {
    Host host;
    const PF_ColorCallbacks& cb = UtilCallbacks().colorCB;
    struct Case {
        PF_Pixel rgb;
        double hue, lightness, saturation;
        A_long luminance100;
    };
    // Hue, lightness and saturation are fractions of 1, and the HLS answers are fixed point with
    // 65536 as 1; luminance100 is luminance on the 0-255 scale in hundredths, so grey 128 gives
    // 12800.
    const Case cases[] = {
        {{255, 255, 0, 0}, 0.0, 0.5, 1.0, 7625},               // red
        {{255, 0, 255, 0}, 1.0 / 3, 0.5, 1.0, 14969},          // green
        {{255, 0, 0, 255}, 2.0 / 3, 0.5, 1.0, 2907},           // blue
        {{255, 128, 128, 128}, 0.0, 128 / 255.0, 0.0, 12800},  // grey
        {{255, 255, 128, 0}, 128 / 255.0 / 6, 0.5, 1.0, 15139},
    };
    for (const Case& test : cases) {
        PF_Pixel rgb = test.rgb;
        PF_HLS_Pixel hls;
        ASSERT_EQ(cb.RGBtoHLS(nullptr, &rgb, hls), PF_Err_NONE);
        EXPECT_NEAR(hls[0] / 65536.0, test.hue, 1e-4);
        EXPECT_NEAR(hls[1] / 65536.0, test.lightness, 1e-4);
        EXPECT_NEAR(hls[2] / 65536.0, test.saturation, 1e-4);
        // back starts with alpha 7, which HLStoRGB must keep.
        PF_Pixel back{7, 0, 0, 0};
        ASSERT_EQ(cb.HLStoRGB(nullptr, hls, &back), PF_Err_NONE);
        EXPECT_EQ(back.red, rgb.red);
        EXPECT_EQ(back.green, rgb.green);
        EXPECT_EQ(back.blue, rgb.blue);
        EXPECT_EQ(back.alpha, 7);  // left alone
        PF_YIQ_Pixel yiq;
        // YIQ round-trips within 1 in red and blue.
        ASSERT_EQ(cb.RGBtoYIQ(nullptr, &rgb, yiq), PF_Err_NONE);
        ASSERT_EQ(cb.YIQtoRGB(nullptr, yiq, &back), PF_Err_NONE);
        EXPECT_NEAR(back.red, rgb.red, 1);
        EXPECT_NEAR(back.blue, rgb.blue, 1);
        A_long value = 0;
        ASSERT_EQ(cb.Luminance(nullptr, &rgb, &value), PF_Err_NONE);
        EXPECT_NEAR(value, test.luminance100, 1);
        ASSERT_EQ(cb.Hue(nullptr, &rgb, &value), PF_Err_NONE);
        // The Hue and Saturation measures are on a 0-255 scale: the fractions above times 255.
        EXPECT_NEAR(value, test.hue * 255, 0.5);
        ASSERT_EQ(cb.Saturation(nullptr, &rgb, &value), PF_Err_NONE);
        EXPECT_NEAR(value, test.saturation * 255, 0.5);
    }
    A_long value = 0;
    // A null pixel is refused.
    EXPECT_EQ(cb.Lightness(nullptr, nullptr, &value), PF_Err_BAD_CALLBACK_PARAM);
}

template <class Suite>
const Suite& AcquireColorSuite(const char* name) {
    const void* table = nullptr;
    EXPECT_EQ(BasicSuite().AcquireSuite(name, 1, &table), kSPNoError) << name;
    return *static_cast<const Suite*>(table);
}

// "PF Color16 Suite" and "PF ColorFloat Suite" answer for a colour what
// the 8-bit suite answers for it: HLS and YIQ (fixed point at 16 bits,
// floats at 32) and the measures on the 8-bit scales, and back to the
// colour at their own depth, alpha left alone.
TEST(ColorCallbacks, DeeperSuitesAgreeWithTheEightBitSuite) {
    Host host;
    const PF_ColorCallbacks& eight = ColorCallbacks();
    const auto& sixteen = AcquireColorSuite<PF_ColorCallbacks16Suite1>(kPFColorCallbacks16Suite);
    const auto& floats = AcquireColorSuite<PF_ColorCallbacksFloatSuite1>(kPFColorCallbacksFloatSuite);
    const PF_Pixel colours[] = {{255, 255, 0, 0},   {255, 0, 255, 0}, {255, 0, 0, 255},     {255, 128, 128, 128},
                                {255, 255, 128, 0}, {9, 30, 200, 90}, {255, 255, 255, 255}, {0, 0, 0, 0}};
    for (PF_Pixel rgb : colours) {
        // Channels scale to 32768 at 16 bits, so 255 maps to 32768 and 128 to 128 * 32768 / 255 =
        // 16448 after integer division; float channels are the 8-bit value over 255.
        PF_Pixel16 rgb16{1, static_cast<A_u_short>(rgb.red * 32768 / 255),
                         static_cast<A_u_short>(rgb.green * 32768 / 255),
                         static_cast<A_u_short>(rgb.blue * 32768 / 255)};
        PF_PixelFloat rgbf{1, rgb.red / 255.0f, rgb.green / 255.0f, rgb.blue / 255.0f};
        PF_HLS_Pixel hls8, hls16;
        PF_HLS_PixelF hlsf;
        ASSERT_EQ(eight.RGBtoHLS(nullptr, &rgb, hls8), PF_Err_NONE);
        ASSERT_EQ(sixteen.RGBtoHLS(nullptr, &rgb16, hls16), PF_Err_NONE);
        ASSERT_EQ(floats.RGBtoHLS(nullptr, &rgbf, hlsf), PF_Err_NONE);
        PF_YIQ_Pixel yiq8, yiq16;
        PF_YIQ_PixelF yiqf;
        ASSERT_EQ(eight.RGBtoYIQ(nullptr, &rgb, yiq8), PF_Err_NONE);
        ASSERT_EQ(sixteen.RGBtoYIQ(nullptr, &rgb16, yiq16), PF_Err_NONE);
        ASSERT_EQ(floats.RGBtoYIQ(nullptr, &rgbf, yiqf), PF_Err_NONE);
        for (int i = 0; i < 3; ++i) {
            // The deeper HLS and YIQ answers match the 8-bit one within 1e-4 as fractions; 16-bit
            // answers are fixed point with 65536 as 1, float ones plain fractions.
            EXPECT_NEAR(hls16[i] / 65536.0, hls8[i] / 65536.0, 1e-4) << i;
            EXPECT_NEAR(hlsf[i], hls8[i] / 65536.0, 1e-4) << i;
            EXPECT_NEAR(yiq16[i] / 65536.0, yiq8[i] / 65536.0, 1e-4) << i;
            EXPECT_NEAR(yiqf[i], yiq8[i] / 65536.0, 1e-4) << i;
        }
        using Measure8 = PF_Err (*)(PF_ProgPtr, PF_Pixel*, A_long*);
        using Measure16 = PF_Err (*)(PF_ProgPtr, PF_Pixel16*, A_long*);
        using MeasureF = PF_Err (*)(PF_ProgPtr, PF_PixelFloat*, PF_FpShort*);
        // Each row pairs one measure across the three depths; the 16-bit result must agree with
        // the 8-bit one within 1 and the float one within 0.5, all on the 8-bit scale.
        const std::tuple<Measure8, Measure16, MeasureF> measures[] = {
            {eight.Luminance, sixteen.Luminance, floats.Luminance},
            {eight.Hue, sixteen.Hue, floats.Hue},
            {eight.Lightness, sixteen.Lightness, floats.Lightness},
            {eight.Saturation, sixteen.Saturation, floats.Saturation}};
        for (const auto& [of8, of16, off] : measures) {
            A_long value8 = -1, value16 = -1;
            PF_FpShort valuef = -1;
            ASSERT_EQ(of8(nullptr, &rgb, &value8), PF_Err_NONE);
            ASSERT_EQ(of16(nullptr, &rgb16, &value16), PF_Err_NONE);
            ASSERT_EQ(off(nullptr, &rgbf, &valuef), PF_Err_NONE);
            EXPECT_NEAR(value16, value8, 1);
            EXPECT_NEAR(valuef, value8, 0.5);
        }
        // The alphas 7 and 0.5 must survive the conversions; 16-bit colours come back within 2.
        PF_Pixel16 back16{7, 0, 0, 0};
        PF_PixelFloat backf{0.5f, 0, 0, 0};
        ASSERT_EQ(sixteen.HLStoRGB(nullptr, hls16, &back16), PF_Err_NONE);
        ASSERT_EQ(floats.YIQtoRGB(nullptr, yiqf, &backf), PF_Err_NONE);
        EXPECT_NEAR(back16.red, rgb16.red, 2);
        EXPECT_NEAR(back16.blue, rgb16.blue, 2);
        EXPECT_EQ(back16.alpha, 7);
        EXPECT_NEAR(backf.green, rgbf.green, 1e-3);
        EXPECT_EQ(backf.alpha, 0.5f);
    }
    PF_FpShort value = 0;
    // The float suite refuses a null pixel too.
    EXPECT_EQ(floats.Hue(nullptr, nullptr, &value), PF_Err_BAD_CALLBACK_PARAM);
    // Both suites are released before the leak check, which would otherwise list them.
    BasicSuite().ReleaseSuite(kPFColorCallbacks16Suite, 1);
    BasicSuite().ReleaseSuite(kPFColorCallbacksFloatSuite, 1);
    EXPECT_EQ(host.LeakReport(), "");
}

TEST(PixelFormatSuite, ImagesAndColoursOfTheHostsFormats) {
    Host host;
    const PF_PixelFormatSuite1& suite = PixelFormatSuite1();
    // Adding and clearing supported formats are both accepted; no effect of them is checked here.
    EXPECT_EQ(suite.AddSupportedPixelFormat(nullptr, PF_PixelFormat_ARGB128), PF_Err_NONE);
    EXPECT_EQ(PixelFormatSuite().PF_ClearSupportedPixelFormats(nullptr), PF_Err_NONE);

    PF_EffectWorld world{};
    // A 4 by 2 world in ARGB64; while it lives the leak report names NewWorldOfPixelFormat, and
    // disposing it clears that.
    ASSERT_EQ(suite.NewWorldOfPixelFormat(nullptr, 4, 2, 0, PF_PixelFormat_ARGB64, &world), PF_Err_NONE);
    PrPixelFormat format = 0;
    EXPECT_EQ(suite.GetPixelFormat(&world, &format), PF_Err_NONE);
    EXPECT_EQ(format, static_cast<PrPixelFormat>(PF_PixelFormat_ARGB64));
    EXPECT_NE(host.LeakReport().find("NewWorldOfPixelFormat"), std::string::npos);
    EXPECT_EQ(suite.DisposeWorld(nullptr, &world), PF_Err_NONE);

    PF_Pixel16 deep{};
    // At 16 bits white is 32768 in every channel, and black keeps alpha 32768 with colour 0.
    EXPECT_EQ(suite.GetWhiteForPixelFormat(PF_PixelFormat_ARGB64, &deep), PF_Err_NONE);
    EXPECT_EQ(deep.alpha, 32768);
    EXPECT_EQ(deep.blue, 32768);
    EXPECT_EQ(suite.GetBlackForPixelFormat(PF_PixelFormat_ARGB64, &deep), PF_Err_NONE);
    EXPECT_EQ(deep.alpha, 32768);
    EXPECT_EQ(deep.red, 0);
    PF_Pixel8 pixel{};
    // Arguments are alpha, red, green, blue: at 8 bits red 0.5 rounds to 128, green 2.0 is clamped
    // to 255 and blue -1 to 0.
    EXPECT_EQ(suite.ConvertColorToPixelFormattedData(PF_PixelFormat_ARGB32, 1.0f, 0.5f, 2.0f, -1.0f, &pixel),
              PF_Err_NONE);
    EXPECT_EQ(pixel.red, 128);
    EXPECT_EQ(pixel.green, 255);
    EXPECT_EQ(pixel.blue, 0);
    PF_PixelFloat bright{};
    EXPECT_EQ(suite.ConvertColorToPixelFormattedData(PF_PixelFormat_ARGB128, 1.0f, 2.0f, 0, 0, &bright), PF_Err_NONE);
    EXPECT_EQ(bright.red, 2.0f);  // float keeps what is brighter than white

    // A format this host does not make is refused and named.
    constexpr PrPixelFormat kBgra = 0x41524742;
    // Both calls refuse the format; the first refusal recorded is the world's.
    EXPECT_EQ(suite.NewWorldOfPixelFormat(nullptr, 4, 2, 0, kBgra, &world), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(suite.GetWhiteForPixelFormat(kBgra, &pixel), PF_Err_BAD_CALLBACK_PARAM);
    ASSERT_FALSE(host.refusals().empty());
    EXPECT_EQ(host.refusals().front().what,
              "NewWorldOfPixelFormat: pixel format 0x41524742 is not one this host makes");
    // The disposed world and the refused one leave nothing behind.
    EXPECT_EQ(host.LeakReport(), "");
}

}  // namespace
}  // namespace knotwell::host
