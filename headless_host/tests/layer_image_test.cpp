// A layer's pixels into images of the three depths and back out as 8-bit
// straight RGBA: colours survive every depth and each conversion between
// them, alpha is premultiplied on the way in and divided out on the way
// out, a downsampled image samples the layer, and a shrunk copy averages.
#include "headless_host/pixels/layer_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace knotwell::host {
namespace {

constexpr PF_PixelFormat kFormats[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128};

std::vector<std::uint8_t> Pixel(const RenderedImage& image, int x, int y) {
    const auto at = image.rgba.begin() + 4 * (y * image.width + x);
    return {at, at + 4};
}

TEST(LayerImage, ASolidColourSurvivesEveryDepthAndEveryConversion) {
    const model::LayerPixels orange = model::SolidPixels{{255, 128, 0, 255}};
    const model::LayerPixels glass = model::SolidPixels{{255, 0, 0, 128}};
    for (const PF_PixelFormat format : kFormats) {
        for (const PF_PixelFormat next : kFormats) {
            SCOPED_TRACE(std::to_string(format) + " then " + std::to_string(next));
            World first(3, 2, format), second(3, 2, next);
            PaintLayerPixels(orange, 3, 2, *first.WithPixels());
            CopyConverted(first.effect_world(), *second.WithPixels());
            EXPECT_EQ(Pixel(ToFrameImage(second.effect_world()), 2, 1), (std::vector<std::uint8_t>{255, 128, 0, 255}));

            PaintLayerPixels(glass, 3, 2, *first.WithPixels());
            EXPECT_EQ(Pixel(ToFrameImage(first.effect_world()), 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 128}));
        }
    }
    // Premultiplied inside: half-transparent red is half red.
    World eight(1, 1, PF_PixelFormat_ARGB32);
    PaintLayerPixels(glass, 1, 1, *eight.WithPixels());
    const PF_Pixel& inside = *static_cast<const PF_Pixel*>(eight.effect_world().data);
    EXPECT_EQ(inside.red, 128);
    EXPECT_EQ(inside.alpha, 128);
}

TEST(LayerImage, ThePatternHasItsBorderBarsAndRampAndADownsampledImageSamplesIt) {
    World full(80, 60, PF_PixelFormat_ARGB32), half(40, 30, PF_PixelFormat_ARGB32);
    PaintLayerPixels(model::PatternPixels{}, 80, 60, *full.WithPixels());
    PaintLayerPixels(model::PatternPixels{}, 80, 60, *half.WithPixels());
    const RenderedImage image = ToFrameImage(full.effect_world());
    EXPECT_EQ(Pixel(image, 0, 30), (std::vector<std::uint8_t>{255, 255, 255, 255}));  // border
    EXPECT_EQ(Pixel(image, 15, 10), (std::vector<std::uint8_t>{255, 255, 0, 255}));   // second bar: yellow
    EXPECT_EQ(Pixel(image, 75, 10), (std::vector<std::uint8_t>{0, 0, 0, 255}));       // last bar: black
    EXPECT_LT(Pixel(image, 10, 50)[0], Pixel(image, 70, 50)[0]);                      // the ramp rises
    EXPECT_EQ(Pixel(ToFrameImage(half.effect_world()), 7, 5), Pixel(image, 15, 11));
}

TEST(LayerImage, AShrunkImageKeepsItsProportionsAndAverages) {
    RenderedImage image{4, 2, {}};
    for (int i = 0; i < 8; ++i)
        image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i % 2 ? 200 : 100), 0, 0, 255});
    const RenderedImage small = Shrunk(image, 2, 10);
    EXPECT_EQ(small.width, 2);
    EXPECT_EQ(small.height, 1);
    EXPECT_EQ(Pixel(small, 0, 0), (std::vector<std::uint8_t>{150, 0, 0, 255}));
    EXPECT_EQ(Shrunk(image, 4, 2), image);
}

}  // namespace
}  // namespace knotwell::host
