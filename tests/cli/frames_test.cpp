// A run renders a layer's pixels through its effects and writes every
// rendered frame as a PNG beside result.json; the picture shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_host/application/output_folder.h"
#include "headless_host/picture/png_file.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

namespace fs = std::filesystem;

// Two layers: the test pattern, and a picture file, each through a
// Knotwell instance (which passes its input through).
std::string Project(const std::string& png) {
    return R"({"composition": {"width": 40, "height": 30, "frame_rate": 24, "duration": 3, "bit_depth": 32},
  "layers": [{"name": "Bars", "pixels": {"pattern": "bars"}, "effects": [{"effect": "Knotwell"}]},
             {"name": "Picture", "width": 2, "height": 2, "pixels": {"png": ")" +
           png + R"("},
              "effects": [{"effect": "Knotwell"}]},
             {"name": "Masks only"}],
  "steps": [{"render": "all", "layer": 0}, {"render": {"frame": 2}, "layer": 1}, {"render": "all", "layer": 2}]})";
}

TEST(Frames, EveryRenderedFrameOfALayerWithPixelsIsWrittenAndShown) {
    const ScratchFolder scratch;
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    scratch.Write("in.png", picture::EncodePng(2, 2, pixels));
    const fs::path project = scratch.Write("p.json", Project("in.png"));
    const fs::path out = scratch.path() / "out";
    const CommandResult run = RunKnotwellHost({"run", project.string(), "--out", out.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("wrote 4 frames as PNG in " + (out / "frames").string()), std::string::npos) << run.out;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out / "frames")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1-0000.png", "1-0001.png", "1-0002.png", "2-0002.png"}));

    // The picture went through a float effect and came out as it went in.
    const model::PicturePixels picture = picture::DecodePng(ReadFile(out / application::RenderName(1, 2)));
    ASSERT_EQ(picture.rgba.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i % 4 != 3 && pixels[i - i % 4 + 3] == 0) continue;  // no colour where there is no alpha
        EXPECT_EQ(picture.rgba[i], pixels[i] * 257) << i;
    }
    const model::PicturePixels bars = picture::DecodePng(ReadFile(out / application::RenderName(0, 0)));
    EXPECT_EQ(bars.width, 40);
    EXPECT_EQ(bars.height, 30);

    EXPECT_NE(ReadFile(out / "picture.svg").find("<image "), std::string::npos);
    EXPECT_EQ(ReadFile(out / "picture-3.svg").find("<image "), std::string::npos);

    // A run without pixels into the same folder leaves no frames behind.
    scratch.Write("q.json", R"({"composition": {"width": 4, "height": 4, "frame_rate": 24, "duration": 1},
  "layers": [{}], "steps": [{"render": "all"}]})");
    ASSERT_EQ(RunKnotwellHost({"run", (scratch.path() / "q.json").string(), "--out", out.string()}).exit_code, 0);
    EXPECT_FALSE(fs::exists(out / "frames"));
}

TEST(Frames, APictureThatCannotBeReadIsRefusedAtItsPlace) {
    const ScratchFolder scratch;
    scratch.Write("bad.png", "\x89PNG\r\n\x1a\n but not really");
    for (const auto& [file, reason] : {std::pair{"missing.png", "no such file"}, std::pair{"bad.png", "not a PNG"}}) {
        const CommandResult run = RunKnotwellHost(
            {"run", scratch.Write("p.json", Project(file)).string(), "--out", (scratch.path() / "out").string()});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("layers[1].pixels.png: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "out"));
    }
}

}  // namespace
}  // namespace knotwell::test
