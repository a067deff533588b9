// PNG files in and out, through the stb image libraries: frames written as
// 8-bit RGBA, pictures read at 8 or 16 bits into a layer's pixels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "headless_host/model/layer_pixels.h"

namespace knotwell::picture {

// The largest picture a layer takes, in pixels.
inline constexpr long long kMaxPicturePixels = 1LL << 26;

// 8-bit straight RGBA, row by row, as a PNG file's bytes.
std::string EncodePng(int width, int height, const std::uint8_t* rgba);

// A PNG (or any format the reader knows) decoded; std::runtime_error
// saying why not, without reading a picture larger than kMaxPicturePixels.
model::PicturePixels DecodePng(std::string_view bytes);

// The bytes as base64, for a picture embedded in an SVG.
std::string Base64(std::string_view bytes);

}  // namespace knotwell::picture
