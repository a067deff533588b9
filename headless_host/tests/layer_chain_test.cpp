// A layer's pixels through its effects: each effect's input is the output
// of the last one before it that rendered, at each effect's own depth, and
// the frame's image is the end of the chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/host.h"
#include "headless_host/tests/test_effect_folder.h"

namespace knotwell::host {
namespace {

class LayerChainTest : public TestEffectFolder {
protected:
    void SetUp() override {
        TestEffectFolder::SetUp();
        invert_ = Install(folder_, pipl::PluginPropertyList("Invert", "Invert by Tests", Generation::kCurrent),
                          HOST_INVERT_EFFECT_PATH);
        float_invert_ = Install(folder_,
                                pipl::PluginPropertyList("FloatInvert", "Invert by Tests", Generation::kCurrent),
                                HOST_FLOAT_INVERT_EFFECT_PATH);
    }
    std::filesystem::path invert_, float_invert_;
};

// Effects by name; "Invert!" is an Invert whose render fails, "-Invert"
// one switched off.
struct Chain {
    const char* name;
    int bit_depth;
    std::vector<std::string> effects;
    std::vector<std::uint8_t> rgba;  // the frame's first pixel
};

const Chain kChains[] = {
    {"no effects", 8, {}, {200, 100, 50, 255}},
    {"one inversion", 8, {"Invert"}, {55, 155, 205, 255}},
    {"two inversions", 8, {"Invert", "Invert"}, {200, 100, 50, 255}},
    {"through a float effect", 32, {"Invert", "Current", "Invert"}, {200, 100, 50, 255}},
    {"a failed render passes its input on", 8, {"Invert!", "Invert"}, {55, 155, 205, 255}},
    {"an effect switched off is left out", 16, {"-Invert", "Current", "Invert"}, {55, 155, 205, 255}},
    // Float colour without smart rendering: no float images.
    {"float claimed without smart render", 32, {"FloatInvert"}, {55, 155, 205, 255}},
};

TEST_F(LayerChainTest, EachEffectStartsFromTheOutputBeforeIt) {
    for (const Chain& chain : kChains) {
        SCOPED_TRACE(chain.name);
        Host host;
        host.Load(current_);
        host.Load(invert_);
        host.Load(float_invert_);
        Project& project = host.project();
        project.composition().bit_depth = chain.bit_depth;
        model::Layer& layer = project.AddLayer({.name = "Solid", .width = 6, .height = 4, .duration = 1});
        layer.pixels = model::SolidPixels{{200, 100, 50, 255}};
        for (const std::string& effect : chain.effects) {
            const bool fails = effect.ends_with('!'), off = effect.starts_with('-');
            EffectInstance& instance = project.ApplyEffect(
                layer, effect.substr(off ? 1 : 0, effect.size() - (fails || off ? 1 : 0)));
            if (effect.find("Invert") != std::string::npos) {
                ASSERT_EQ(instance.num_params(), 200);
            }
            if (fails) instance.SetControl(1, 1);
            if (off) instance.effect().flags &= ~AEGP_EffectFlags_ACTIVE;
        }
        const RenderResult frame = project.RenderFrame(layer, 0);
        ASSERT_TRUE(frame.image.has_value());
        EXPECT_EQ(frame.image->width, 6);
        const std::vector<std::uint8_t> first(frame.image->rgba.begin(), frame.image->rgba.begin() + 4);
        EXPECT_EQ(first, chain.rgba);
        host.Shutdown();
        EXPECT_EQ(host.LeakReport(), "");
    }
}

TEST_F(LayerChainTest, ALayerWithoutPixelsHasNoImage) {
    Host host;
    host.Load(invert_);
    model::Layer& layer = host.project().AddLayer({.name = "Empty", .duration = 1});
    host.project().ApplyEffect(layer, "Invert");
    EXPECT_FALSE(host.project().RenderFrame(layer, 0).image.has_value());
    host.Shutdown();
}

}  // namespace
}  // namespace knotwell::host
