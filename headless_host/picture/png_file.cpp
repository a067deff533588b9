/*
 * Encodes and decodes PNG files in memory with stb_image and stb_image_write, and writes bytes as
 * Base64 text. EncodePng collects the encoder's output in a string through a C callback; DecodePng
 * checks the size in the header against kMaxPicturePixels before decoding to 16-bit RGBA. Base64
 * uses the standard alphabet with '=' padding.
 */
#include "headless_host/picture/png_file.h"

#include <climits>
#include <cstdlib>
#include <memory>

#define STBI_NO_STDIO
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace knotwell::picture {
namespace {

// The encoder calls this for each piece of output, with the string EncodePng passed as context.
extern "C" void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(int width, int height, const std::uint8_t* rgba) {
    std::string bytes;
    // A stride of width * 4 bytes means tightly packed 8-bit RGBA rows; the encoder returns 0 on
    // failure.
    if (stbi_write_png_to_func(&AppendBytes, &bytes, width, height, 4, rgba, width * 4) == 0) {
        throw std::runtime_error("cannot encode a PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels");
    }
    return bytes;
}

model::PicturePixels DecodePng(std::string_view bytes) {
    // The stb functions take the buffer size as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("the file is too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Only the header is read here, so the size limit is checked before any pixel memory is
    // allocated.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        throw std::runtime_error(std::string("not a PNG picture (") + stbi_failure_reason() + ")");
    }
    // The product is formed in long long so large dimensions cannot overflow int.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPicturePixels) {
        throw std::runtime_error("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels, more than " + std::to_string(kMaxPicturePixels) + " in all");
    }
    // Requesting 4 channels forces RGBA at 16 bits per channel whatever the file holds; the
    // unique_ptr frees the buffer on every exit.
    const std::unique_ptr<stbi_us, decltype(&stbi_image_free)> decoded(
        stbi_load_16_from_memory(data, size, &width, &height, &channels, 4), &stbi_image_free);
    if (!decoded) throw std::runtime_error(std::string("cannot decode the picture (") + stbi_failure_reason() + ")");
    model::PicturePixels pixels{width, height, {}};
    // Four samples per pixel, multiplied in size_t so the count cannot overflow int.
    pixels.rgba.assign(decoded.get(),
                       decoded.get() + 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return pixels;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Up to three bytes are packed into 24 bits, with missing bytes as zero.
        const unsigned long group = static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    (left > 1
                                         ? static_cast<unsigned long>(static_cast<unsigned char>(bytes[i + 1])) << 8
                                         : 0) |
                                    (left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        // One leftover byte gives two digits and "==", two give three digits and "="; 5 bytes
        // become 8 characters.
        text += left > 1 ? kDigits[group >> 6 & 63] : '=';
        text += left > 2 ? kDigits[group & 63] : '=';
    }
    return text;
}

}  // namespace knotwell::picture
