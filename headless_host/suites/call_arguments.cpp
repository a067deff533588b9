#include "headless_host/suites/call_arguments.h"

#include <cstdio>

namespace knotwell::host {

namespace {

// A text longer than this is cut in a trace line.
constexpr std::size_t kShownText = 80;

}  // namespace

std::string QuotedText(const char* text) {
    if (!text) return "null";
    std::string quoted = "\"";
    std::size_t length = 0;
    for (; text[length] != '\0' && length < kShownText; ++length) {
        const char c = text[length];
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + (text[length] != '\0' ? "\"..." : "\"");
}

std::string NumberText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

std::string TimeText(const A_Time& time) { return std::to_string(time.value) + "/" + std::to_string(time.scale); }

std::string RectText(const PF_LRect& rect) {
    return "{" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + "}";
}

std::string PointText(const PF_Point& point) {
    return "{" + std::to_string(point.h) + ", " + std::to_string(point.v) + "}";
}

namespace {

template <class Pixel>
std::string ChannelsText(const Pixel& pixel) {
    return "argb{" + NumberText(pixel.alpha) + ", " + NumberText(pixel.red) + ", " + NumberText(pixel.green) + ", " +
           NumberText(pixel.blue) + "}";
}

}  // namespace

std::string PixelText(const PF_Pixel& pixel) { return ChannelsText(pixel); }
std::string PixelText(const PF_Pixel16& pixel) { return ChannelsText(pixel); }
std::string PixelText(const PF_PixelFloat& pixel) { return ChannelsText(pixel); }

std::string VertexText(const AEGP_MaskVertex& vertex) {
    return "{x " + NumberText(vertex.x) + ", y " + NumberText(vertex.y) + ", in [" + NumberText(vertex.tan_in_x) +
           ", " + NumberText(vertex.tan_in_y) + "], out [" + NumberText(vertex.tan_out_x) + ", " +
           NumberText(vertex.tan_out_y) + "]}";
}

}  // namespace knotwell::host
