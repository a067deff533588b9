// What a layer shows before its effects: nothing (transparent), one
// colour, the test pattern, or a picture. Colours are straight (not
// premultiplied) RGBA; the host premultiplies as it fills an effect's input.
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace knotwell::model {

struct SolidPixels {
    std::array<std::uint8_t, 4> rgba{};
    bool operator==(const SolidPixels&) const = default;
};

// Colour bars over a grey ramp, with a one-pixel white border: every
// channel, both ends of the range and the image's edges in one frame.
struct PatternPixels {
    bool operator==(const PatternPixels&) const = default;
};

// A decoded picture, stretched over the layer.
struct PicturePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> rgba;  // row by row, 0 to 65535
    bool operator==(const PicturePixels&) const = default;
};

using LayerPixels = std::variant<std::monostate, SolidPixels, PatternPixels, PicturePixels>;

inline bool HasPixels(const LayerPixels& pixels) { return !std::holds_alternative<std::monostate>(pixels); }

}  // namespace knotwell::model
