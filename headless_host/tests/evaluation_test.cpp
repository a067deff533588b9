/*
 * Checks how the project model holds and evaluates effect parameters around instances. The fixture
 * gives a layer_ with the effect fx_ ("Current") and its controls kAmount, kMode and kWhere.
 * Parameters live on streams of the effect record, with keyframes and expressions. A checkout
 * hands the effect values after expressions, scaled to the composition's downsample. RenderFrame
 * repeats passes until the values settle or reach Project::kMaxPasses. The tests also cover time
 * mapping, when image memory is held, which effects count as active, per-frame messages and the
 * text that DumpLayerState produces.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless_host/evaluation/state_dump.h"
#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

using EvaluationTest = ProjectTest;

TEST_F(EvaluationTest, ParametersLiveOnStreamsOfTheEffectRecord) {
    const model::Effect& effect = layer_->effects.at(0);
    EXPECT_EQ(effect.name, "Current");
    EXPECT_EQ(effect.key, 1);
    ASSERT_EQ(effect.params.size(), 3u);
    EXPECT_EQ(effect.params[0].name, "Amount");
    // Amount can be keyframed over time; Mode cannot.
    EXPECT_TRUE(fx_->Stream(kAmount).CanVaryInTime());
    EXPECT_FALSE(fx_->Stream(kMode).CanVaryInTime());
    // Control returns a variant, and Where holds a two-dimensional value.
    const auto where = std::get<AEGP_TwoDVal>(fx_->Control(kWhere, 0));
    EXPECT_EQ(where.x, 3);
    EXPECT_EQ(where.y, 4);
}

TEST_F(EvaluationTest, CheckoutGivesValuesAfterExpressionsInRenderUnits) {
    // Downsample factors of 1/2 horizontally and 1/4 vertically.
    project().composition().downsample_x = {1, 2};
    project().composition().downsample_y = {1, 4};
    fx_->SetControl(kWhere, 10, 20);
    fx_->SetExpression(kAmount,
                       [](model::Ticks time, const model::StreamValue&) -> model::StreamValue { return 100.0 + time; });
    const PF_ParamDef where = fx_->ParamAt(kWhere, 0);
    // x is 10 * 1/2 = 5 and y is 20 * 1/4 = 5, both in 16.16 fixed point.
    EXPECT_EQ(where.u.td.x_value, 5 * PF_Fixed_ONE);
    EXPECT_EQ(where.u.td.y_value, 5 * PF_Fixed_ONE);
    // At time 3 the expression gives 100 + 3 = 103, while Control still returns the stored value
    // 5, before the expression.
    EXPECT_EQ(fx_->ParamAt(kAmount, 3).u.sd.value, 103);
    EXPECT_EQ(std::get<double>(fx_->Control(kAmount, 3)), 5);
}

// A large layer costs image memory only at the render resolution, and only
// while one of its instances renders; a host image it had no memory for
// fails the checkout and is recorded, with no exception.
TEST_F(EvaluationTest, ImagesAreMadeAtTheRenderResolutionOnlyForARender) {
    project().composition().downsample_x = {1, 4};
    project().composition().downsample_y = {1, 4};
    // At 1/4 resolution, 8000 by 6000 becomes 2000 by 1500.
    model::Layer& large = project().AddLayer({.name = "Large", .width = 8000, .height = 6000, .duration = 2});
    EffectInstance& instance = project().ApplyEffect(large, "Current");
    EXPECT_EQ(instance.input().effect_world().width, 2000);
    EXPECT_EQ(instance.input().effect_world().height, 1500);
    // No pixel memory is held before a render.
    EXPECT_EQ(instance.input().effect_world().data, nullptr);

    const RenderResult frame = project().RenderFrame(large, 0);
    EXPECT_EQ(frame.FirstError(), PF_Err_NONE);
    // After the render the memory is released again, for both the input and the output.
    EXPECT_EQ(instance.input().effect_world().data, nullptr);
    ASSERT_NE(instance.output(), nullptr);
    EXPECT_EQ(instance.output()->effect_world().data, nullptr);
    EXPECT_TRUE(host_.host_failures().empty());
}

TEST_F(EvaluationTest, TimeComesFromTheLayerAndTheComposition) {
    // The layer starts at 10, so composition time 16 is layer time 6, and the total time is the
    // layer's duration, 50.
    model::Layer& late = project().AddLayer({.start = 10, .duration = 50});
    EffectInstance& instance = project().ApplyEffect(late, "Current");
    project().composition().time_scale = 24;
    project().composition().time_step = 2;
    project().SetCurrentTime(16);
    const InDataSettings settings = instance.settings();
    EXPECT_EQ(settings.current_time, 6);
    EXPECT_EQ(settings.total_time, 50);
    EXPECT_EQ(settings.time_scale, 24u);
    EXPECT_EQ(settings.time_step, 2);
}

// "Amount" is supervised, "Mode" is not: only a change of the first is
// told; the test effect does not ask for UPDATE_PARAMS_UI.
TEST_F(EvaluationTest, UserChangeSetsTheValueAndTellsTheEffectOnlyOfASupervisedParameter) {
    // With keyframes at 0 and 8, setting the value at time 4 adds a third key.
    fx_->SetKeyframe(kAmount, 0, 0.0);
    fx_->SetKeyframe(kAmount, 8, 8.0);
    project().SetCurrentTime(4);
    const long calls = host_.calls().CallsOf("PF_UpdateParamUI");
    // The one reply is the effect's answer to the user change, and it calls PF_UpdateParamUI
    // exactly once.
    const std::vector<Reply> replies = fx_->SetControl(kAmount, 9);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(host_.calls().CallsOf("PF_UpdateParamUI"), calls + 1);
    EXPECT_EQ(fx_->Stream(kAmount).Keys().size(), 3u);
    EXPECT_EQ(fx_->ParamAt(kAmount, 4).u.sd.value, 9);
    EXPECT_EQ(fx_->ui(kAmount).name, "Amount (off)");

    const std::size_t commands = host_.command_log().size();
    // An unsupervised control is set with no command sent and no reply.
    EXPECT_TRUE(fx_->SetControl(kMode, 2).empty());
    EXPECT_EQ(host_.command_log().size(), commands);
    EXPECT_EQ(fx_->ParamAt(kMode, 4).u.pd.value, 2);
}

// The test effect holds "Amount" to 100 with PF_ChangeFlag_CHANGED_VALUE,
// and turns 50 into 51 without it.
TEST_F(EvaluationTest, AValueTheEffectChangesIsTakenOnlyWhenItSaysSo) {
    struct Case {
        double set;
        double kept;
        bool named;
    };
    // 150 is held to 100 with the flag, so it is taken with no refusal; 50 is turned into 51
    // without the flag, so 50 is kept and one refusal is added; 7 is left alone.
    for (const Case& c : {Case{150, 100, false}, Case{50, 50, true}, Case{7, 7, false}}) {
        const std::size_t refusals = host_.refusals().size();
        fx_->SetControl(kAmount, c.set);
        EXPECT_EQ(std::get<double>(fx_->Control(kAmount, 0)), c.kept) << c.set;
        ASSERT_EQ(host_.refusals().size(), refusals + (c.named ? 1 : 0)) << c.set;
        if (c.named) {
            EXPECT_EQ(host_.refusals().back().what,
                      "parameter 1 \"Amount (off)\" changed in the parameter array, not taken: a value is taken "
                      "only in PF_Cmd_USER_CHANGED_PARAM with PF_ChangeFlag_CHANGED_VALUE");
            EXPECT_EQ(host_.refusals().back().cmd, PF_Cmd_USER_CHANGED_PARAM);
        }
    }
}

TEST_F(EvaluationTest, RenderLoopRunsUntilTheProjectSettlesOrTheBound) {
    struct Case {
        double mode;
        int passes;
        bool settled;
    };
    // "Two" raises Amount from 5 to 8 in three passes; "Three" flips it forever.
    for (const Case& c : {Case{1, 1, true}, Case{2, 4, true}, Case{3, Project::kMaxPasses, false}}) {
        fx_->SetControl(kMode, c.mode);
        const RenderResult frame = project().RenderFrame(*layer_, 3);
        EXPECT_EQ(frame.passes, c.passes) << c.mode;
        EXPECT_EQ(frame.settled, c.settled) << c.mode;
        EXPECT_EQ(frame.FirstError(), PF_Err_NONE);
        EXPECT_EQ(frame.effects.size(), static_cast<std::size_t>(c.passes));
    }
    // Mode 1 lets Amount be reset to 5; then, at Mode 2, one render raises it to 8.
    fx_->SetControl(kMode, 1);
    fx_->SetNumber(kAmount, 5);
    fx_->SetControl(kMode, 2);
    project().RenderFrame(*layer_, 0);
    EXPECT_EQ(fx_->ParamAt(kAmount, 0).u.sd.value, 8);
    host_.Shutdown();
    EXPECT_EQ(host_.LeakReport(), "");
}

TEST_F(EvaluationTest, OnlyActiveEffectsRenderAndEveryFrameOfTheLayerIsReached) {
    project().ApplyEffect(*layer_, "Current");
    // With its flags cleared, the first effect is inactive, so only the second one, at index 1,
    // renders.
    layer_->effects[0].flags = AEGP_EffectFlags_NONE;
    const std::vector<RenderResult> frames = project().RenderAllFrames(*layer_);
    // Every frame of the layer is rendered in order, and frame i has time i.
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].time, static_cast<model::Ticks>(i));
        ASSERT_EQ(frames[i].effects.size(), 1u);
        EXPECT_EQ(frames[i].effects[0].effect_index, 1u);
    }
}

TEST_F(EvaluationTest, MessagesAreKeptWithTheFrameThatShowedThem) {
    // Making copy fail turns the render's error into one message, tied to the effect and the frame
    // time.
    host_.faults().fail_named["copy"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    const RenderResult frame = project().RenderFrame(*layer_, 2);
    EXPECT_EQ(frame.FirstError(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].text, "render failed: 512");
    EXPECT_TRUE(frame.messages[0].is_error);
    EXPECT_EQ(frame.messages[0].effect, "Current");
    EXPECT_EQ(frame.messages[0].time, 2);
}

TEST_F(EvaluationTest, DumpShowsMasksControlsAndTheirShownState) {
    // A duration of 2 limits the dump to frames 0 and 1.
    layer_->duration = 2;
    // The mask has keys at 0 and 1 with squares of side 2 and 4, which the per-frame dump shows
    // evaluated.
    project().AddMask(*layer_, {{0, Square(2)}, {1, Square(4)}}, true);
    fx_->SetControl(kMode, 2);
    fx_->UserChangedParam(kMode);
    fx_->ui(kWhere).hidden = true;
    // mask_frames adds the evaluated mask for each frame after the effect's controls and their
    // shown name, greyed and hidden state.
    EXPECT_EQ(DumpLayerState(project(), *layer_, 0, {.mask_frames = true}),
              "layer \"Solid\" at 0\n"
              "  mask 0 \"Mask 1\" RotoBezier: [2 keys] closed, 4 vertices\n"
              "    vertex 0: (0, 0) in (0, 0) out (0, 0)\n"
              "    vertex 1: (2, 0) in (0, 0) out (0, 0)\n"
              "    vertex 2: (2, 2) in (0, 0) out (0, 0)\n"
              "    vertex 3: (0, 2) in (0, 0) out (0, 0)\n"
              "  effect 0 \"Current\"\n"
              "    1 \"Amount\" shown \"Amount (off)\" greyed: 5\n"
              "    2 \"Mode\": 2\n"
              "    3 \"Where\" hidden: (3, 4)\n"
              "  frame 0\n"
              "    mask 0 \"Mask 1\" RotoBezier: [2 keys] closed, 4 vertices\n"
              "      vertex 0: (0, 0) in (0, 0) out (0, 0)\n"
              "      vertex 1: (2, 0) in (0, 0) out (0, 0)\n"
              "      vertex 2: (2, 2) in (0, 0) out (0, 0)\n"
              "      vertex 3: (0, 2) in (0, 0) out (0, 0)\n"
              "  frame 1\n"
              "    mask 0 \"Mask 1\" RotoBezier: [2 keys] closed, 4 vertices\n"
              "      vertex 0: (0, 0) in (0, 0) out (0, 0)\n"
              "      vertex 1: (4, 0) in (0, 0) out (0, 0)\n"
              "      vertex 2: (4, 4) in (0, 0) out (0, 0)\n"
              "      vertex 3: (0, 4) in (0, 0) out (0, 0)\n");
}

}  // namespace
}  // namespace knotwell::host
