/*
 * Checks the host's copy callback and the world suite's pixel-format query on images of each
 * depth. Each parameterized case runs once for ARGB32, ARGB64 and ARGB128. Copy must succeed
 * between two images of the same size and format and leave the destination equal to the source,
 * keeping its format. It must refuse a different size, a different format or a format the host
 * does not know, with PF_Err_BAD_CALLBACK_PARAM.
 */
#include <gtest/gtest.h>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

class CopyTest : public ::testing::TestWithParam<PF_PixelFormat> {};

TEST_P(CopyTest, CopiesTheWholeImagePixelExact) {
    Host host;
    World src(13, 7, GetParam());
    World dst(13, 7, GetParam());
    FillPattern(src, 1);
    FillPattern(dst, 2);
    // The two fills use different seeds, so a match after the copy can only come from the copy
    // itself.
    ASSERT_FALSE(SamePixels(src.effect_world(), dst.effect_world()));

    EXPECT_EQ(UtilCallbacks().copy(nullptr, src.get(), dst.get(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_TRUE(SamePixels(src.effect_world(), dst.effect_world()));

    // Starting at INVALID shows that the query really wrote the format.
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    EXPECT_EQ(WorldSuite().PF_GetPixelFormat(dst.get(), &format), PF_Err_NONE);
    EXPECT_EQ(format, GetParam());
}

TEST_P(CopyTest, RefusesAnotherSizeOrFormat) {
    Host host;
    World src(4, 4, GetParam());
    World wider(5, 4, GetParam());
    // Picks a format other than the parameter: ARGB32 becomes ARGB64, and every other depth
    // becomes ARGB32.
    World other_format(4, 4, GetParam() == PF_PixelFormat_ARGB32 ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32);
    EXPECT_EQ(UtilCallbacks().copy(nullptr, src.get(), wider.get(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(UtilCallbacks().copy(nullptr, src.get(), other_format.get(), nullptr, nullptr),
              PF_Err_BAD_CALLBACK_PARAM);
}

INSTANTIATE_TEST_SUITE_P(Depths, CopyTest,
                         ::testing::Values(PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128));

TEST(Copy, SixteenBitChannelsStayWithinTheHostRange) {
    World world(8, 8, PF_PixelFormat_ARGB64);
    FillPattern(world, 3);
    const auto* channels = static_cast<const A_u_short*>(world.effect_world().data);
    // 8 * 4 = 32 channels are the first row of 8 pixels with 4 channels each; in the host's 16-bit
    // range no channel goes past 32768.
    for (int i = 0; i < 8 * 4; ++i) EXPECT_LE(channels[i], 32768);
}

TEST(Copy, UnknownFormatsAndForeignWorldsAreRefused) {
    Host host;
    // A format value that matches no known constant is still accepted for building the world, and
    // the query reports it unchanged.
    World odd(2, 2, 0x78797A7A);
    PF_EffectWorld foreign = odd.effect_world();
    // A world whose platform_ref points at a copy of the struct is not one the host made, so the
    // query refuses it and resets the format to INVALID.
    foreign.platform_ref = &foreign;
    PF_PixelFormat format = PF_PixelFormat_ARGB32;

    EXPECT_EQ(WorldSuite().PF_GetPixelFormat(odd.get(), &format), PF_Err_NONE);
    EXPECT_EQ(format, 0x78797A7A);
    EXPECT_EQ(UtilCallbacks().copy(nullptr, odd.get(), odd.get(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(WorldSuite().PF_GetPixelFormat(&foreign, &format), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(format, PF_PixelFormat_INVALID);
}

}  // namespace
}  // namespace knotwell::host
