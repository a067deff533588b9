#include "headless_host/pixels/layer_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "headless_host/pixels/channels.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {
namespace {

// Premultiplied, 0 to 1 (float images may go beyond).
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

constexpr auto kMax8 = static_cast<float>(kChannelMax<PF_Pixel8>);
constexpr auto kMax16 = static_cast<float>(kChannelMax<PF_Pixel16>);

template <class Channel>
Channel Quantised(float value, float max) {
    return static_cast<Channel>(std::lround(std::clamp(value, 0.0f, 1.0f) * max));
}

Rgba ReadRgba(const PF_EffectWorld& world, PF_PixelFormat format, A_long x, A_long y) {
    switch (format) {
        case PF_PixelFormat_ARGB64: {
            const PF_Pixel16& p = *PixelAt<PF_Pixel16>(&world, x, y);
            return {p.red / kMax16, p.green / kMax16, p.blue / kMax16, p.alpha / kMax16};
        }
        case PF_PixelFormat_ARGB128: {
            const PF_PixelFloat& p = *PixelAt<PF_PixelFloat>(&world, x, y);
            return {p.red, p.green, p.blue, p.alpha};
        }
        default: {
            const PF_Pixel& p = *PixelAt<PF_Pixel>(&world, x, y);
            return {p.red / kMax8, p.green / kMax8, p.blue / kMax8, p.alpha / kMax8};
        }
    }
}

void WriteRgba(PF_EffectWorld& world, PF_PixelFormat format, A_long x, A_long y, const Rgba& c) {
    switch (format) {
        case PF_PixelFormat_ARGB64:
            *PixelAt<PF_Pixel16>(&world, x, y) = {Quantised<A_u_short>(c.a, kMax16), Quantised<A_u_short>(c.r, kMax16),
                                                  Quantised<A_u_short>(c.g, kMax16), Quantised<A_u_short>(c.b, kMax16)};
            break;
        case PF_PixelFormat_ARGB128:
            *PixelAt<PF_PixelFloat>(&world, x, y) = {c.a, c.r, c.g, c.b};
            break;
        default:
            *PixelAt<PF_Pixel>(&world, x, y) = {Quantised<A_u_char>(c.a, kMax8), Quantised<A_u_char>(c.r, kMax8),
                                                Quantised<A_u_char>(c.g, kMax8), Quantised<A_u_char>(c.b, kMax8)};
    }
}

constexpr std::array<std::array<float, 3>, 8> kBars{
    {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}};

// The test pattern at full-resolution pixel (x, y) of a w x h layer.
Rgba PatternAt(A_long x, A_long y, A_long w, A_long h) {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return {1, 1, 1, 1};
    if (y < h * 2 / 3) {
        const auto& bar = kBars[static_cast<std::size_t>(x * static_cast<A_long>(kBars.size()) / w)];
        return {bar[0], bar[1], bar[2], 1};
    }
    const float grey = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
    return {grey, grey, grey, 1};
}

// The full-resolution pixel under the centre of pixel `at` of an image
// `size` wide, over `full` pixels.
A_long Under(A_long at, A_long size, A_long full) {
    return std::clamp<A_long>(static_cast<A_long>((2 * static_cast<long long>(at) + 1) * full / (2LL * size)), 0,
                              full - 1);
}

struct Painter {
    A_long width, height;
    Rgba operator()(std::monostate, A_long, A_long) const { return {}; }
    Rgba operator()(const model::SolidPixels& solid, A_long, A_long) const {
        return Premultiplied(solid.rgba[0] / kMax8, solid.rgba[1] / kMax8, solid.rgba[2] / kMax8,
                             solid.rgba[3] / kMax8);
    }
    Rgba operator()(const model::PatternPixels&, A_long x, A_long y) const { return PatternAt(x, y, width, height); }
    Rgba operator()(const model::PicturePixels& picture, A_long x, A_long y) const {
        if (picture.width <= 0 || picture.height <= 0) return {};
        const std::size_t at = 4 * (static_cast<std::size_t>(Under(y, height, picture.height)) *
                                        static_cast<std::size_t>(picture.width) +
                                    static_cast<std::size_t>(Under(x, width, picture.width)));
        constexpr float kMax = 65535.0f;
        return Premultiplied(picture.rgba[at] / kMax, picture.rgba[at + 1] / kMax, picture.rgba[at + 2] / kMax,
                             picture.rgba[at + 3] / kMax);
    }
};

PF_PixelFormat FormatOf(const PF_EffectWorld& world) { return PixelFormatOf(&world).value_or(PF_PixelFormat_ARGB32); }

}  // namespace

void PaintLayerPixels(const model::LayerPixels& pixels, A_long layer_width, A_long layer_height, PF_EffectWorld& into) {
    const PF_PixelFormat format = FormatOf(into);
    const Painter painter{std::max<A_long>(layer_width, 1), std::max<A_long>(layer_height, 1)};
    for (A_long y = 0; y < into.height; ++y) {
        const A_long full_y = Under(y, into.height, painter.height);
        for (A_long x = 0; x < into.width; ++x) {
            const A_long full_x = Under(x, into.width, painter.width);
            WriteRgba(into, format, x, y,
                      std::visit([&](const auto& kind) { return painter(kind, full_x, full_y); }, pixels));
        }
    }
}

void CopyConverted(const PF_EffectWorld& from, PF_EffectWorld& into) {
    const PF_PixelFormat from_format = FormatOf(from);
    const PF_PixelFormat into_format = FormatOf(into);
    // The common case, an effect of the same depth as the one before it:
    // the rows as they are.
    if (from_format == into_format && from.width == into.width && from.height == into.height &&
        CopyWorld(&from, &into, nullptr, nullptr) == PF_Err_NONE) {
        return;
    }
    for (A_long y = 0; y < into.height; ++y) {
        const A_long from_y = Under(y, into.height, from.height);
        for (A_long x = 0; x < into.width; ++x) {
            WriteRgba(into, into_format, x, y, ReadRgba(from, from_format, Under(x, into.width, from.width), from_y));
        }
    }
}

RenderedImage ToFrameImage(const PF_EffectWorld& world) {
    const PF_PixelFormat format = FormatOf(world);
    RenderedImage image{world.width, world.height, {}};
    image.rgba.reserve(4 * static_cast<std::size_t>(world.width) * static_cast<std::size_t>(world.height));
    for (A_long y = 0; y < world.height; ++y) {
        for (A_long x = 0; x < world.width; ++x) {
            const Rgba c = ReadRgba(world, format, x, y);
            const float a = std::clamp(c.a, 0.0f, 1.0f);
            const float unmultiply = a > 0 ? 1.0f / a : 0.0f;
            for (const float channel : {c.r * unmultiply, c.g * unmultiply, c.b * unmultiply, a}) {
                image.rgba.push_back(Quantised<std::uint8_t>(channel, kMax8));
            }
        }
    }
    return image;
}

RenderedImage Shrunk(const RenderedImage& image, int max_width, int max_height) {
    if (image.width <= max_width && image.height <= max_height) return image;
    const double scale = std::min(static_cast<double>(max_width) / image.width,
                                  static_cast<double>(max_height) / image.height);
    RenderedImage small{
        std::max(1, static_cast<int>(image.width * scale)), std::max(1, static_cast<int>(image.height * scale)), {}};
    small.rgba.reserve(4 * static_cast<std::size_t>(small.width) * static_cast<std::size_t>(small.height));
    for (int y = 0; y < small.height; ++y) {
        const int y0 = y * image.height / small.height, y1 = std::max(y0 + 1, (y + 1) * image.height / small.height);
        for (int x = 0; x < small.width; ++x) {
            const int x0 = x * image.width / small.width, x1 = std::max(x0 + 1, (x + 1) * image.width / small.width);
            std::array<unsigned long, 4> sum{};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::size_t at = 4 * (static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) +
                                                static_cast<std::size_t>(sx));
                    for (std::size_t c = 0; c < 4; ++c) sum[c] += image.rgba[at + c];
                }
            }
            const unsigned long count = static_cast<unsigned long>(y1 - y0) * static_cast<unsigned long>(x1 - x0);
            for (const unsigned long channel : sum)
                small.rgba.push_back(static_cast<std::uint8_t>((channel + count / 2) / count));
        }
    }
    return small;
}

}  // namespace knotwell::host
