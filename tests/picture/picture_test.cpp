/*
 * Tests the SVG writer, the XML text helpers and the PNG encode, decode and Base64 functions. A
 * two-panel picture made of breathing squares checks frame sampling, markup escaping, handles and
 * the embedded image in the SVG. Degenerate pictures check that the output stays well formed. A
 * round trip and several bad byte strings check PNG decoding. WellFormed and Count are string
 * scans, not an XML parser.
 */
#include "headless_host/picture/picture.h"
#include "headless_host/picture/png_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "headless_host/picture/svg_text.h"

namespace knotwell::picture {
namespace {

// Whether every element is closed in order and every attribute value is
// quoted: enough of XML to catch broken output.
bool WellFormed(const std::string& xml) {
    // A stack of the names of elements still open, innermost last.
    std::vector<std::string> open;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos) return false;
        const std::string tag = xml.substr(at + 1, end - at - 1);
        at = end + 1;
        // Skips declarations such as "<?xml ...?>".
        if (tag.front() == '?') continue;
        // An odd number of quotes means an attribute value is broken. A '<' inside the tag means
        // an earlier tag never closed.
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0 || tag.find('<') != std::string::npos) return false;
        // The name starts after a leading '/', if there is one, and ends at the first space, '/'
        // or '>' after the first character.
        const std::string name = tag.substr(tag.front() == '/', tag.find_first_of(" />", 1) - (tag.front() == '/'));
        if (tag.front() == '/') {
            if (open.empty() || open.back() != name) return false;
            open.pop_back();
        } else if (tag.back() != '/') {
            open.push_back(name);
        }
    }
    // Also rejects any "nan" or "inf" in the text, so non-finite numbers that reach the output
    // fail the check.
    return open.empty() && xml.find("nan") == std::string::npos && xml.find("inf") == std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // Overlapping matches are counted, because each search resumes one character past the last
    // hit.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// A square of four vertices breathing over `frames` frames; vertex 0 driven.
PictureMask Square(const char* name, int frames, double size) {
    // {true, false, false, false} marks only vertex 0 as driven.
    PictureMask mask{name, false, {}, {true, false, false, false}};
    for (int f = 0; f < frames; ++f) {
        // The size swings by up to 30% on a sine with a 24-frame period. At frame 6 the sine is 1,
        // so the size is 1.3 times size.
        const double s = size * (1 + 0.3 * std::sin(f * std::numbers::pi / 12));
        const double k = 0.4 * s;
        // Vertex 0 is the top-left corner and the only vertex with nonzero values, k in two of its
        // fields.
        mask.frames.push_back({{200 - s, 150 - s, 0, k, k, 0},
                               {200 + s, 150 - s, 0, 0, 0, 0},
                               {200 + s, 150 + s, 0, 0, 0, 0},
                               {200 - s, 150 + s, 0, 0, 0, 0}});
    }
    return mask;
}

Picture TwoPanels(int frames) {
    // The name holds quotes and angle brackets so the test can check that they are escaped.
    Picture picture{"Layer \"Solid\" <after bake>", 400, 300, {}, {}};
    for (int f = 0; f < frames; ++f) picture.frame_numbers.push_back(f);
    PictureMask open_mask = Square("Mask & 2", frames, 40);
    open_mask.open = true;
    // The live panel's first frame has its rendered image.
    const std::uint8_t two_pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    picture.panels = {
        {"Live (instances driving)", {Square("Mask 1", frames, 100), open_mask}, {EncodePng(2, 1, two_pixels)}},
        {"Baked (keyframes)", {Square("Mask 1", frames, 100), open_mask}, {}}};
    // In the baked panel the closed mask has no driven vertex, so only its open mask draws
    // handles.
    picture.panels[1].masks[0].driven.clear();
    return picture;
}

TEST(PictureTest, DrawsEveryPanelAtTheSameFramesAtMostTenOfThem) {
    // Three frames are all drawn. Twenty-five frames are cut down to ten, but the first and last
    // are still among them.
    for (const auto& [frames, shown] : {std::pair{3, 3}, std::pair{25, 10}}) {
        const std::string svg = WriteSvg(TwoPanels(frames));
        EXPECT_TRUE(WellFormed(svg));
        // One frame group per panel per shown frame. The mask paths count two masks in each of two
        // panels.
        EXPECT_EQ(Count(svg, "class=\"frame\""), 2u * shown);
        EXPECT_EQ(Count(svg, "class=\"mask-path\""), 4u * shown);
        EXPECT_EQ(Count(svg, ">frame 0<"), 2u);
        EXPECT_EQ(Count(svg, ">frame " + std::to_string(frames - 1) + "<"), 2u);
        EXPECT_NE(svg.find("Layer &quot;Solid&quot; &lt;after bake&gt;"), std::string::npos);
        // Only the live panel's first frame has an image, so exactly one is embedded.
        EXPECT_EQ(Count(svg, "<image "), 1u);
        EXPECT_EQ(Count(svg, "href=\"data:image/png;base64,iVBORw0KGgo"), 1u);  // the PNG signature
    }
    // Two handles of the one driven vertex, per frame, for both masks live
    // but only for the open mask once baked.
    EXPECT_EQ(Count(WriteSvg(TwoPanels(3)), "class=\"handle\""), 3u * 2 * 3);
}

TEST(PictureTest, SurvivesDegenerateInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN width, negative height, a single frame number, a panel name with a control byte and an
    // invalid byte, and image data that is not PNG.
    Picture picture{"", nan, -1, {7}, {{"\x01 broken \xff name", {}, {"not a PNG"}}}};
    // A mask with an empty frame, one with a single vertex, and one with huge coordinates, a NaN
    // and a huge value.
    picture.panels[0].masks = {
        {"none", false, {{}}, {}},
        {"one", false, {{{10, 10, 0, 0, 0, 0}}}, {true}},
        {"far",
         false,
         {{{1e300, -1e300, 0, 0, 0, 0}, {0, 0, nan, 0, 0, 0}, {5, 5, 0, 0, 1e308, 0}}},
         {true, true, true}},
    };
    // A default-constructed Picture must also give well-formed output.
    for (const Picture& p : {picture, Picture{}}) {
        const std::string svg = WriteSvg(p);
        EXPECT_TRUE(WellFormed(svg)) << svg;
    }
    // Both bytes that are not valid text are replaced by '?'.
    EXPECT_NE(WriteSvg(picture).find("? broken ? name"), std::string::npos);
}

TEST(SvgTextTest, EscapesMarkupAndWhatXmlCannotHold) {
    EXPECT_EQ(EscapeXml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    // Valid multi-byte UTF-8 and a tab pass through unchanged.
    EXPECT_EQ(EscapeXml("Maske \xc3\xa4 \xe2\x82\xac\t"), "Maske \xc3\xa4 \xe2\x82\xac\t");
    EXPECT_EQ(EscapeXml("\x01\xc0\xaf\xed\xa0\x80x"), "??????x");  // control, overlong, surrogate
    EXPECT_EQ(SvgNumber(1.0), "1");
    // At most two decimals, no trailing zeros, and -0.001 rounds to plain "0" with no sign.
    EXPECT_EQ(SvgNumber(-0.001), "0");
    EXPECT_EQ(SvgNumber(2.345), "2.35");
}

}  // namespace
}  // namespace knotwell::picture

namespace knotwell::picture {
namespace {

TEST(PngFile, AnImageReadsBackAsItWasWrittenAndOtherBytesAreRefused) {
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 128, 255, 64, 1, 2, 3, 0, 9, 8, 7, 6};
    const model::PicturePixels back = DecodePng(EncodePng(2, 2, pixels));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.height, 2);
    // Decoding widens 8-bit samples to 16 bits by multiplying by 257, so 255 reads back as 65535
    // and 128 as 32896.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(back.rgba[i], pixels[i] * 257) << i;
    // Empty input, plain text and a file cut off after 40 bytes must all throw.
    for (const std::string& bytes : {std::string(), std::string("not a PNG"), EncodePng(2, 2, pixels).substr(0, 40)}) {
        EXPECT_THROW(DecodePng(bytes), std::runtime_error) << bytes.size();
    }
}

TEST(PngFile, Base64PadsTheLastGroup) {
    // A final group of one byte gets two '=' and a group of two bytes gets one. "Man\xff" is one
    // full group followed by a one-byte group.
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("M"), "TQ==");
    EXPECT_EQ(Base64("Ma"), "TWE=");
    EXPECT_EQ(Base64("Man\xff"), "TWFu/w==");
}

}  // namespace
}  // namespace knotwell::picture
