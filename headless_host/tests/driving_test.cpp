/*
 * Drives test effects through the Host the way an application would: scan a plug-in folder, load
 * an effect type, make instances, send commands and render frames. The fixture supplies the
 * folder_, current_ and legacy_ paths that the tests use. Results are checked through the reply
 * strings the test effects compose, and through the host's command log, refusals, ledger faults
 * and call counts. Each test follows the order Load, then NewInstance, then Render or Send. Where
 * leaks are checked, Shutdown comes before LeakReport, because the report is read only once the
 * host has released everything.
 */
#include <gtest/gtest.h>

#include "headless_host/driving/effect_type.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/tests/test_effect_folder.h"

namespace knotwell::host {
namespace {

using DrivingTest = TestEffectFolder;

// The fixture installs two effects, and the scan lists the current one before the legacy one.
TEST_F(DrivingTest, ScanListsTheInstalledEffects) {
    const auto effects = ScanPluginFolder(folder_);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].display_name, "Current");
    EXPECT_EQ(effects[0].match_name, "Current by Tests");
    EXPECT_EQ(effects[0].category, "Morvex");
    EXPECT_EQ(effects[0].generation, Generation::kCurrent);
    EXPECT_EQ(effects[1].generation, Generation::kLegacy);
    EXPECT_EQ(effects[1].version, 525825u);
}

// The real host runs a newer minor version of its interface; the scan
// shows the version declared.
TEST_F(DrivingTest, ANewerMinorVersionRunsAsItsGeneration) {
    PropertyList newer = pipl::PluginPropertyList("Newer", "Newer by Tests", Generation::kCurrent);
    newer.spec_version_minor = 28;
    // The effect installed here is the third, and the scan lists it last, at index 2.
    Install(folder_, newer);
    const auto effects = ScanPluginFolder(folder_);
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[2].display_name, "Newer");
    EXPECT_EQ(effects[2].generation, Generation::kCurrent);
    EXPECT_EQ(effects[2].interface_version.minor, 28);

    Host host;
    // Loading it and making an instance must work at the generation it declares, and leave nothing
    // behind once the host shuts down.
    host.Load(effects[2].path).NewInstance();
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// The types without a value are declared and kept, and hold none a user
// sets; a fixed slider is checked out in 16.16; custom UI registers,
// nothing stops a render, and the classic render gets both images.
TEST_F(DrivingTest, AnEffectOfTheFurtherParameterTypesRendersWithoutSmartRender) {
    // The extra path installs a different effect body under the given property list.
    const auto every = Install(folder_, pipl::PluginPropertyList("Every", "Every by Tests", Generation::kCurrent),
                               HOST_EVERY_PARAM_EFFECT_PATH);
    Host host;
    EffectInstance& instance = host.Load(every).NewInstance();
    // There are 11 parameters, counting the input layer at index 0.
    ASSERT_EQ(instance.num_params(), 11);
    const PF_ParamType types[] = {PF_Param_GROUP_START, PF_Param_FIX_SLIDER, PF_Param_BUTTON, PF_Param_NO_DATA,
                                  PF_Param_GROUP_END};
    // Indices 1 to 5 are checked against types[index - 1], and only index 2, the fixed slider,
    // holds a value.
    for (PF_ParamIndex index = 1; index < 6; ++index) {
        EXPECT_EQ(instance.Definition(index).param_type, types[index - 1]);
        EXPECT_EQ(HoldsValue(types[index - 1]), index == 2);
    }
    // The reply shows the slider's raw 16.16 value over its unit 65536, and zero for the abort and
    // progress calls.
    EXPECT_EQ(instance.Send(PF_Cmd_FRAME_SETUP).return_msg(), "fixed 163840/65536 abort 0 progress 0");

    // Without smart render a frame is FRAME_SETUP, RENDER with the input
    // layer and the output image, FRAME_SETDOWN.
    for (const PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
        instance.SetInput(7, 3, format);
        FillPattern(instance.input(), 5);
        // The log size is recorded first, so that each frame's three commands can be counted on
        // their own.
        const std::size_t before = host.command_log().size();
        const FrameReply frame = instance.Render(1);
        EXPECT_EQ(frame.err(), PF_Err_NONE);
        EXPECT_TRUE(frame.rendered);
        EXPECT_EQ(frame.render.return_msg(), "render 7x3");
        // The entry at before is FRAME_SETUP, and the two entries after it are RENDER and
        // FRAME_SETDOWN.
        ASSERT_EQ(host.command_log().size(), before + 3);
        EXPECT_EQ(host.command_log()[before + 1].cmd, PF_Cmd_RENDER);
        EXPECT_EQ(host.command_log()[before + 2].cmd, PF_Cmd_FRAME_SETDOWN);
        // This effect copies its input to its output, so the output matches the input at every
        // depth.
        EXPECT_TRUE(SamePixels(instance.input().effect_world(), instance.output()->effect_world()));
    }
    EXPECT_TRUE(host.refusals().empty());
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// Effects render at the composition's depth, or the most they declared
// they handle.
TEST_F(DrivingTest, InputsHaveTheDepthOfTheCompositionTheEffectHandles) {
    const auto every = Install(folder_, pipl::PluginPropertyList("Every", "Every by Tests", Generation::kCurrent),
                               HOST_EVERY_PARAM_EFFECT_PATH);
    // For each composition depth, deep_effect is the input format expected for current_, and
    // plain_effect the one expected for the Every effect.
    const struct {
        int bit_depth;
        PF_PixelFormat deep_effect, plain_effect;
    } cases[] = {{8, PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB32},
                 {16, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB32},
                 {32, PF_PixelFormat_ARGB128, PF_PixelFormat_ARGB32}};
    for (const auto& c : cases) {
        // A new Host for each case keeps one case's bit depth from carrying into the next.
        Host host;
        host.project().composition().bit_depth = c.bit_depth;
        EXPECT_EQ(host.Load(current_).NewInstance().input().format(), c.deep_effect) << c.bit_depth;
        EXPECT_EQ(host.Load(every).NewInstance().input().format(), c.plain_effect) << c.bit_depth;
        host.Shutdown();
    }
}

TEST_F(DrivingTest, SequenceDataIsReadableWhileRendering) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    const void* data = nullptr;
    // The const pointer must be the instance's own sequence data, and a null out-pointer is
    // refused.
    EXPECT_EQ(EffectSequenceDataSuite().PF_GetConstSequenceData(instance.effect_ref(), &data), PF_Err_NONE);
    EXPECT_EQ(data, instance.sequence_data());
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(EffectSequenceDataSuite().PF_GetConstSequenceData(instance.effect_ref(), nullptr),
              PF_Err_BAD_CALLBACK_PARAM);
}

// What the host does not serve is named with the effect and command that
// asked, once with a count.
TEST_F(DrivingTest, RefusalsNameTheEffectTheCommandAndTheCall) {
    Host host;
    EffectType& type = host.Load(current_);
    // DO_DIALOG is sent to the type with no instance; the effect asks for an absent suite twice
    // and an unimplemented function once, and the command fails with PF_Err_INVALID_CALLBACK.
    EXPECT_EQ(type.Send(PF_Cmd_DO_DIALOG, nullptr).err, PF_Err_INVALID_CALLBACK);
    // Repeated requests are merged into one refusal that carries a count, 2 for the suite.
    const std::vector<Refusal> expected = {
        {"suite \"Knotwell Absent Suite\" version 1", "Current", PF_Cmd_DO_DIALOG, 2, ""},
        {"unimplemented host function get_platform_data", "Current", PF_Cmd_DO_DIALOG, 1, ""}};
    EXPECT_EQ(host.refusals(), expected);
    // The note adds ", N times" only when the count is above one, and it is empty for an effect
    // that was refused nothing.
    EXPECT_EQ(host.RefusalsNote("Current"),
              " (the host did not serve: suite \"Knotwell Absent Suite\" version 1, 2 times; "
              "unimplemented host function get_platform_data)");
    EXPECT_EQ(host.RefusalsNote("Legacy"), "");
}

TEST_F(DrivingTest, LifeOfAnInstanceLeavesNothingBehind) {
    Host host;
    EffectType& type = host.Load(current_);
    // About works on the type before any instance exists.
    EXPECT_EQ(type.About().return_msg(), "Test effect v1");

    EffectInstance& instance = type.NewInstance();
    EXPECT_NE(type.plugin_id(), 0);
    EXPECT_EQ(type.registered_name(), "Test");
    for (const Reply& reply : instance.setup_replies()) EXPECT_EQ(reply.err, PF_Err_NONE);
    // Four parameters: the input layer at index 0 and three controls.
    ASSERT_EQ(instance.num_params(), 4);
    EXPECT_EQ(instance.ui(2).name, "Mode");
    // The popup's choices come as a single pipe-separated string.
    EXPECT_STREQ(instance.ParamAt(2, 0).u.pd.u.namesptr, "One|Two|Three");

    for (const PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
        instance.SetInput(9, 5, format);
        FillPattern(instance.input(), 7);
        const FrameReply frame = instance.Render(3);
        EXPECT_EQ(frame.err(), PF_Err_NONE);
        ASSERT_NE(instance.output(), nullptr);
        EXPECT_TRUE(SamePixels(instance.input().effect_world(), instance.output()->effect_world()));
        // The pre-render result rectangle reaches the input width, 9.
        EXPECT_EQ(frame.pre_render_output.result_rect.right, 9);
    }

    // Changing parameter 1 makes the effect rename it and set it disabled through the UI flags.
    EXPECT_EQ(instance.UserChangedParam(1).err, PF_Err_NONE);
    EXPECT_EQ(instance.ui(1).name, "Amount (off)");
    EXPECT_EQ(instance.ui(1).ui_flags & PF_PUI_DISABLED, PF_PUI_DISABLED);

    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
    // Call counts cover the whole life of the host; rendering at three depths reaches copy and all
    // three samplers.
    EXPECT_GT(host.calls().CallsOf("copy"), 0);
    for (const char* sampler : {"nn_sample", "nn_sample16", "nn_sample_float"}) {
        EXPECT_GT(host.calls().CallsOf(sampler), 0) << sampler;
    }
}

// A plug-in reading a member of PF_InData finds what the host puts there.
TEST_F(DrivingTest, InDataCarriesTheHostsValues) {
    Host host;
    EffectType& current = host.Load(current_);
    EffectType& legacy = host.Load(legacy_);
    // The same command reports 13.0 for the current generation and 12.10 for the legacy one; the
    // last field differs between a send to the type and a send to an instance.
    EXPECT_EQ(current.Send(PF_Cmd_FRAME_SETUP, nullptr).return_msg(), "13.0 46585443 1 180 0");
    EXPECT_EQ(legacy.Send(PF_Cmd_FRAME_SETUP, nullptr).return_msg(), "12.10 46585443 1 180 0");
    EffectInstance& instance = current.NewInstance();
    EXPECT_EQ(instance.Send(PF_Cmd_FRAME_SETUP).return_msg(), "13.0 46585443 1 180 4");
}

TEST_F(DrivingTest, ParameterStateFollowsChanges) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    // The zeroed state is filled by PF_GetCurrentState as the snapshot that later queries compare
    // against.
    PF_State state{};
    const PF_ParamUtilsSuite1& utils = ParamUtilsSuite();
    ASSERT_EQ(utils.PF_GetCurrentState(instance.effect_ref(), &state), PF_Err_NONE);
    // changed starts at 1, so a false result shows that the call wrote it.
    PF_Boolean changed = 1;
    EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), &state, PF_ParamIndex_CHECK_ALL, &changed), PF_Err_NONE);
    EXPECT_FALSE(changed);

    // Only Mode changes, so index 1 still matches the snapshot and index 2 does not.
    instance.SetNumber(2, 2);
    utils.PF_HasParamChanged(instance.effect_ref(), &state, 1, &changed);
    EXPECT_FALSE(changed);
    utils.PF_HasParamChanged(instance.effect_ref(), &state, 2, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(instance.ParamAt(2, 0).u.pd.value, 2);
}

// The selectors of the parameters as a whole: a change of the input layer
// counts for all of them but the one that leaves layers out, and NONE names
// no parameter at all.
TEST_F(DrivingTest, ParameterStateAnswersTheWholeEffectSelectors) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    const PF_ParamUtilsSuite1& utils = ParamUtilsSuite();
    PF_State state{};
    ASSERT_EQ(utils.PF_GetCurrentState(instance.effect_ref(), &state), PF_Err_NONE);
    // Starting at 2, neither false nor true, shows that every call wrote its answer.
    const auto changed_for = [&](PF_ParamIndex selector) {
        PF_Boolean changed = 2;
        EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), &state, selector, &changed), PF_Err_NONE);
        return static_cast<int>(changed);
    };
    struct Case {
        PF_ParamIndex selector;
        int after_layer, after_control;
    };
    const Case cases[] = {{PF_ParamIndex_NONE, 0, 0},
                          {PF_ParamIndex_CHECK_ALL, 1, 1},
                          {PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS, 0, 1},
                          {PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE, 1, 1}};
    // Marks the input layer, index 0, as changed; only the selector that leaves layers out, and
    // NONE, report no change.
    instance.ParamChanged(0);
    for (const Case& c : cases) EXPECT_EQ(changed_for(c.selector), c.after_layer) << c.selector;
    // The snapshot is not taken again, so after Mode changes every selector except NONE reports a
    // change.
    instance.SetNumber(2, 3);
    for (const Case& c : cases) EXPECT_EQ(changed_for(c.selector), c.after_control) << c.selector;
    PF_Boolean changed = 0;
    // With four parameters, valid indices run from 0 to 3, so -5 and 4 are out of range.
    EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), &state, -5, &changed), PF_Err_INVALID_INDEX);
    EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), &state, 4, &changed), PF_Err_INVALID_INDEX);
}

// Every record a frame hands the plug-in is whole: its last members hold the
// host's values (zero where reserved), read without overrunning anything.
TEST_F(DrivingTest, RecordsAreWholeToTheirLastMember) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    instance.SetInput(9, 5, PF_PixelFormat_ARGB32);
    instance.SetNumber(1, 77);
    const FrameReply frame = instance.Render(0);
    ASSERT_EQ(frame.err(), PF_Err_NONE);
    // The reply lists values the test effect read from the last members of each record it was
    // given.
    EXPECT_EQ(frame.pre_render.return_msg(), "in 0 1 | utils 0 1 1 | pre 0 0 0 0 | checkout 5 0 | out 0");
    EXPECT_EQ(frame.render.return_msg(), "render 0 0 0 | world 0");
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

TEST_F(DrivingTest, ForeignOrShortStatesAreFaultedNotRead) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    const PF_ParamUtilsSuite1& utils = ParamUtilsSuite();
    // A 1-byte handle is too short to hold a PF_State, and its block is passed as if it were one.
    PF_Handle placeholder = HandleSuite().host_new_handle(1);
    // A state the host never handed out, with made-up contents.
    PF_State foreign{{1, 2, 3, 4}};
    PF_Boolean changed = 0;

    EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), static_cast<PF_State*>(*placeholder),
                                       PF_ParamIndex_CHECK_ALL, &changed),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(utils.PF_HasParamChanged(instance.effect_ref(), &foreign, PF_ParamIndex_CHECK_ALL, &changed),
              PF_Err_BAD_CALLBACK_PARAM);
    // Each refused state is recorded once as a ledger fault.
    EXPECT_EQ(host.ledger().Faults().size(), 2u);
    HandleSuite().host_dispose_handle(placeholder);
}

// Loading a legacy effect and changing a parameter on one of its instances must leave no leak
// after Shutdown, and no suite refusals.
TEST_F(DrivingTest, LegacyGlobalBlockIsReleasedByTheHost) {
    Host host;
    EffectType& type = host.Load(legacy_);
    type.NewInstance().UserChangedParam(1);
    EXPECT_EQ(type.generation(), Generation::kLegacy);
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
    EXPECT_TRUE(host.refused_suites().empty());
}

TEST_F(DrivingTest, FailedPreRenderSkipsTheRenderButFreesItsData) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    // Failing checkout_layer makes the pre-render fail; the render is then skipped, yet the leak
    // report must stay empty.
    host.faults().fail_named["checkout_layer"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    const FrameReply frame = instance.Render(0);
    EXPECT_EQ(frame.err(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_FALSE(frame.rendered);
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

TEST_F(DrivingTest, NoBasicSuiteFailsGlobalSetup) {
    Host host;
    // Without the basic suite, global setup fails with PF_Err_BAD_CALLBACK_PARAM, and making an
    // instance throws.
    host.faults().no_basic_suite = true;
    EffectType& type = host.Load(current_);
    EXPECT_EQ(type.GlobalSetup().err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_THROW(type.NewInstance(), std::runtime_error);
}

}  // namespace
}  // namespace knotwell::host
