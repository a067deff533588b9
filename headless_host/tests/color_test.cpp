// Colour work the host does for effects: premultiplying at each depth,
// the 8-bit lookup tables, the colour spaces of the colour callbacks and
// the pixel formats of "PF Pixel Format Suite".
#include <gtest/gtest.h>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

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
    const auto max = static_cast<float>(kChannelMax<Pixel>);
    using Channel = decltype(Pixel::alpha);
    const auto c = [&](float fraction) { return static_cast<Channel>(fraction * max); };
    World world(2, 1, format), out(2, 1, format);
    At<Pixel>(world, 0) = {c(0.5f), c(0.8f), c(0.4f), 0};
    At<Pixel>(world, 1) = {0, 0, 0, 0};

    ASSERT_EQ(FillMatteSuite().premultiply(nullptr, 1, world.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(world, 0).red, c(0.4f), 1);
    EXPECT_NEAR(At<Pixel>(world, 0).green, c(0.2f), 1);
    EXPECT_EQ(At<Pixel>(world, 0).alpha, c(0.5f));
    ASSERT_EQ(FillMatteSuite().premultiply(nullptr, 0, world.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(world, 0).red, c(0.8f), 2);

    const Pixel grey{0, c(0.5f), c(0.5f), c(0.5f)};
    ASSERT_EQ(premultiply_color(nullptr, world.get(), &grey, 1, out.WithPixels()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(out, 0).red, c(0.65f), 2);
    EXPECT_NEAR(At<Pixel>(out, 0).blue, c(0.25f), 2);
    ASSERT_EQ(premultiply_color(nullptr, out.get(), &grey, 0, out.get()), PF_Err_NONE);
    EXPECT_NEAR(At<Pixel>(out, 0).green, c(0.4f), 2);
    EXPECT_EQ(At<Pixel>(out, 1).red, c(0.5f));

    World small(1, 1, format);
    EXPECT_EQ(premultiply_color(nullptr, world.get(), &grey, 1, small.WithPixels()), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.LeakReport(), "");
}

TEST(Premultiply, OverBlackAndOverAColourAtEveryDepth) {
    const PF_FillMatteSuite2& suite = FillMatteSuite();
    CheckPremultiply<PF_Pixel8>(PF_PixelFormat_ARGB32, UtilCallbacks().premultiply_color);
    CheckPremultiply<PF_Pixel16>(PF_PixelFormat_ARGB64, UtilCallbacks().premultiply_color16);
    CheckPremultiply<PF_PixelFloat>(PF_PixelFormat_ARGB128, suite.premultiply_color_float);
    // A colour of one depth on an image of another is refused.
    Host host;
    World deep(1, 1, PF_PixelFormat_ARGB64);
    const PF_Pixel8 black{};
    EXPECT_EQ(suite.premultiply_color(nullptr, deep.WithPixels(), &black, 1, deep.get()), PF_Err_BAD_CALLBACK_PARAM);
}

TEST(IterateLut, EachChannelThroughItsTable) {
    Host host;
    World src(3, 2, PF_PixelFormat_ARGB32), dst(3, 2, PF_PixelFormat_ARGB32);
    FillPattern(src, 5);
    A_u_char inverted[256], zero[256] = {};
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<A_u_char>(255 - i);
    const PF_Rect area{1, 0, 3, 2};
    ASSERT_EQ(UtilCallbacks().iterate_lut(nullptr, 0, 1, src.WithPixels(), &area, nullptr, inverted, zero, nullptr,
                                          dst.WithPixels()),
              PF_Err_NONE);
    const PF_Pixel8& in = *PixelAt<PF_Pixel8>(src.get(), 2, 1);
    const PF_Pixel8& out = *PixelAt<PF_Pixel8>(dst.get(), 2, 1);
    EXPECT_EQ(out.alpha, in.alpha);
    EXPECT_EQ(out.red, 255 - in.red);
    EXPECT_EQ(out.green, 0);
    EXPECT_EQ(out.blue, in.blue);
    EXPECT_EQ(PixelAt<PF_Pixel8>(dst.get(), 0, 0)->red, 0);  // outside the area
    World deep(3, 2, PF_PixelFormat_ARGB64);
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
        PF_Pixel back{7, 0, 0, 0};
        ASSERT_EQ(cb.HLStoRGB(nullptr, hls, &back), PF_Err_NONE);
        EXPECT_EQ(back.red, rgb.red);
        EXPECT_EQ(back.green, rgb.green);
        EXPECT_EQ(back.blue, rgb.blue);
        EXPECT_EQ(back.alpha, 7);  // left alone
        PF_YIQ_Pixel yiq;
        ASSERT_EQ(cb.RGBtoYIQ(nullptr, &rgb, yiq), PF_Err_NONE);
        ASSERT_EQ(cb.YIQtoRGB(nullptr, yiq, &back), PF_Err_NONE);
        EXPECT_NEAR(back.red, rgb.red, 1);
        EXPECT_NEAR(back.blue, rgb.blue, 1);
        A_long value = 0;
        ASSERT_EQ(cb.Luminance(nullptr, &rgb, &value), PF_Err_NONE);
        EXPECT_NEAR(value, test.luminance100, 1);
        ASSERT_EQ(cb.Hue(nullptr, &rgb, &value), PF_Err_NONE);
        EXPECT_NEAR(value, test.hue * 255, 0.5);
        ASSERT_EQ(cb.Saturation(nullptr, &rgb, &value), PF_Err_NONE);
        EXPECT_NEAR(value, test.saturation * 255, 0.5);
    }
    A_long value = 0;
    EXPECT_EQ(cb.Lightness(nullptr, nullptr, &value), PF_Err_BAD_CALLBACK_PARAM);
}

TEST(PixelFormatSuite, ImagesAndColoursOfTheHostsFormats) {
    Host host;
    const PF_PixelFormatSuite1& suite = PixelFormatSuite1();
    EXPECT_EQ(suite.AddSupportedPixelFormat(nullptr, PF_PixelFormat_ARGB128), PF_Err_NONE);
    EXPECT_EQ(PixelFormatSuite().PF_ClearSupportedPixelFormats(nullptr), PF_Err_NONE);

    PF_EffectWorld world{};
    ASSERT_EQ(suite.NewWorldOfPixelFormat(nullptr, 4, 2, 0, PF_PixelFormat_ARGB64, &world), PF_Err_NONE);
    PrPixelFormat format = 0;
    EXPECT_EQ(suite.GetPixelFormat(&world, &format), PF_Err_NONE);
    EXPECT_EQ(format, static_cast<PrPixelFormat>(PF_PixelFormat_ARGB64));
    EXPECT_NE(host.LeakReport().find("NewWorldOfPixelFormat"), std::string::npos);
    EXPECT_EQ(suite.DisposeWorld(nullptr, &world), PF_Err_NONE);

    PF_Pixel16 deep{};
    EXPECT_EQ(suite.GetWhiteForPixelFormat(PF_PixelFormat_ARGB64, &deep), PF_Err_NONE);
    EXPECT_EQ(deep.alpha, 32768);
    EXPECT_EQ(deep.blue, 32768);
    EXPECT_EQ(suite.GetBlackForPixelFormat(PF_PixelFormat_ARGB64, &deep), PF_Err_NONE);
    EXPECT_EQ(deep.alpha, 32768);
    EXPECT_EQ(deep.red, 0);
    PF_Pixel8 pixel{};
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
    EXPECT_EQ(suite.NewWorldOfPixelFormat(nullptr, 4, 2, 0, kBgra, &world), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(suite.GetWhiteForPixelFormat(kBgra, &pixel), PF_Err_BAD_CALLBACK_PARAM);
    ASSERT_FALSE(host.refusals().empty());
    EXPECT_EQ(host.refusals().front().what, "NewWorldOfPixelFormat: pixel format 0x41524742 is not one this host makes");
    EXPECT_EQ(host.LeakReport(), "");
}

}  // namespace
}  // namespace knotwell::host
