// Stream names and an effect's own group of streams: each stream's name as
// the panels show it, the instance's name from the project, the group
// refused wherever a value is asked of it, and ledgered as any stream.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "headless_host/releases.h"
#include "headless_host/tests/memory_text.h"
#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

class StreamNameTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        project().AddMask(*layer_, Square(10));
    }

    AEGP_StreamRefH NewParent(AEGP_StreamRefH stream) {
        AEGP_StreamRefH parent = nullptr;
        EXPECT_EQ(DynamicStreamSuite5().AEGP_GetNewParentStreamRef(id_, stream, &parent), PF_Err_NONE);
        return parent;
    }
    // The group of `instance`, reached as a plug-in does: from one of its
    // parameters' streams, which it then disposes with the effect.
    AEGP_StreamRefH NewGroupOf(EffectInstance& instance) {
        AEGP_EffectRefH effect = nullptr;
        EXPECT_EQ(PFInterfaceSuite().AEGP_GetNewEffectForEffect(id_, instance.effect_ref(), &effect), PF_Err_NONE);
        AEGP_StreamRefH amount = NewParamStream(effect, kAmount);
        AEGP_StreamRefH group = NewParent(amount);
        StreamSuite().AEGP_DisposeStream(amount);
        EffectSuite().AEGP_DisposeEffect(effect);
        return group;
    }
    std::u16string Name(AEGP_StreamRefH stream, bool force_english) {
        AEGP_MemHandle text = nullptr;
        EXPECT_EQ(StreamSuite().AEGP_GetStreamName(id_, stream, force_english, &text), PF_Err_NONE);
        return TakeUtf16(text);
    }
};

struct Named {
    AEGP_StreamRefH stream;
    bool force_english;
    std::u16string name;
};

// A parameter is named as added, or as PF_UpdateParamUI last renamed it; a
// mask's path "Mask Path"; the group of the layer's first instance of an
// effect as the installed effect.
TEST_F(StreamNameTest, EachStreamIsNamedAsThePanelsShowIt) {
    PF_ParamDef renamed = fx_->Definition(kWhere);
    std::strcpy(renamed.name, "There");
    ASSERT_EQ(fx_->UpdateParamUi(kWhere, renamed), PF_Err_NONE);
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    AEGP_StreamRefH mode = NewParamStream(self, kMode);
    AEGP_StreamRefH where = NewParamStream(self, kWhere);
    AEGP_StreamRefH outline = NewMaskStream(0);
    AEGP_StreamRefH group = NewParent(mode);
    const Named cases[] = {{amount, false, u"Amount"}, {amount, true, u"Amount"},      {mode, false, u"Mode"},
                           {where, false, u"There"},   {outline, false, u"Mask Path"}, {outline, true, u"Mask Path"},
                           {group, false, u"Current"}, {group, true, u"Current"}};
    for (const Named& c : cases) EXPECT_EQ(Name(c.stream, c.force_english), c.name);
    for (AEGP_StreamRefH stream : {amount, mode, where, outline, group}) {
        EXPECT_EQ(StreamSuite().AEGP_DisposeStream(stream), PF_Err_NONE);
    }
    EffectSuite().AEGP_DisposeEffect(self);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

// The project's names: the default names in the layer's order, a name
// given as the effect is applied (a saved project's) and one the user gave
// later, and the display name when forced to English.
TEST_F(StreamNameTest, TheGroupIsNamedAsTheEffectControlsPanelNamesTheInstance) {
    EffectInstance& second = project().ApplyEffect(*layer_, "Current");
    EffectInstance& given = project().ApplyEffect(*layer_, "Current", "Given");
    EffectInstance& mine = project().ApplyEffect(*layer_, "Current");
    project().RenameInstance(*layer_, mine.effect(), "Mine");
    const Named cases[] = {{NewGroupOf(*fx_), false, u"Current"},
                           {NewGroupOf(second), false, u"Current 2"},
                           {NewGroupOf(given), false, u"Given"},
                           {NewGroupOf(mine), false, u"Mine"},
                           {NewGroupOf(mine), true, u"Current"}};
    for (const Named& c : cases) {
        EXPECT_EQ(Name(c.stream, c.force_english), c.name);
        StreamSuite().AEGP_DisposeStream(c.stream);
    }
    EXPECT_EQ(project().EffectNamed(*layer_, "Current 2"), &second.effect());
    EXPECT_EQ(project().EffectNamed(*layer_, "Current 3"), nullptr);  // Mine's name before the user's
    EXPECT_EQ(ReportAfterShutdown(), "");
}

// A group has no value: every call on a value, keys, an expression or a
// flag refuses it by name and changes nothing.
TEST_F(StreamNameTest, EveryValueCallRefusesTheGroupByName) {
    AEGP_StreamRefH group = NewGroupOf(*fx_);
    const A_Time now{0, 30};
    AEGP_StreamValue2 value{};
    value.streamH = group;
    A_Boolean enabled = false;
    AEGP_MemHandle text = nullptr;
    A_long keys = 0;
    AEGP_AddKeyframesInfoH batch = nullptr;
    const AEGP_StreamSuite9& stream = StreamSuite();
    const long changes = project().changes();
    const std::pair<const char*, std::function<A_Err()>> calls[] = {
        {"AEGP_GetNewStreamValue",
         [&] { return stream.AEGP_GetNewStreamValue(id_, group, AEGP_LTimeMode_LayerTime, &now, true, &value); }},
        {"AEGP_SetStreamValue", [&] { return stream.AEGP_SetStreamValue(id_, group, &value); }},
        {"AEGP_DisposeStreamValue", [&] { return stream.AEGP_DisposeStreamValue(&value); }},
        {"AEGP_GetExpressionState", [&] { return stream.AEGP_GetExpressionState(id_, group, &enabled); }},
        {"AEGP_SetExpressionState", [&] { return stream.AEGP_SetExpressionState(id_, group, true); }},
        {"AEGP_GetExpression", [&] { return stream.AEGP_GetExpression(id_, group, &text); }},
        {"AEGP_SetExpression",
         [&] { return stream.AEGP_SetExpression(id_, group, reinterpret_cast<const A_UTF16Char*>(u"value")); }},
        {"AEGP_SetDynamicStreamFlag",
         [&] {
             return DynamicStreamSuite5().AEGP_SetDynamicStreamFlag(group, AEGP_DynStreamFlag_HIDDEN, false, true);
         }},
        {"AEGP_GetStreamNumKFs", [&] { return KeyframeSuite().AEGP_GetStreamNumKFs(group, &keys); }},
        {"AEGP_StartAddKeyframes", [&] { return KeyframeSuite().AEGP_StartAddKeyframes(group, &batch); }},
    };
    for (const auto& [call, make] : calls) {
        SCOPED_TRACE(call);
        EXPECT_EQ(make(), PF_Err_BAD_CALLBACK_PARAM);
        ASSERT_FALSE(host_.ledger().Faults().empty());
        const std::string reason = std::strcmp(call, "AEGP_DisposeStreamValue") == 0
                                       ? "the value names no stream with values this host handed out"
                                       : "stream " + Ledger::IdOf(group) + " is a group of streams and has no value";
        EXPECT_EQ(host_.ledger().Faults().back(), std::string(call) + ": " + reason);
    }
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(batch, nullptr);
    EXPECT_FALSE(fx_->ui(0).hidden);
    EXPECT_EQ(project().changes(), changes);
    StreamSuite().AEGP_DisposeStream(group);
}

// Only an effect parameter has a parent here; the group the host hands out
// is a stream reference like any other: disposed once, else a leak named by
// its call.
TEST_F(StreamNameTest, OnlyAParameterHasAParentAndTheGroupIsLedgered) {
    AEGP_StreamRefH outline = NewMaskStream(0);
    AEGP_StreamRefH group = NewGroupOf(*fx_);
    for (AEGP_StreamRefH child : {outline, group}) {
        AEGP_StreamRefH parent = nullptr;
        EXPECT_EQ(DynamicStreamSuite5().AEGP_GetNewParentStreamRef(id_, child, &parent), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(parent, nullptr);
        EXPECT_EQ(host_.ledger().Faults().back(),
                  "AEGP_GetNewParentStreamRef: only an effect parameter's group is kept by this host");
    }
    StreamSuite().AEGP_DisposeStream(outline);
    const std::string report = ReportAfterShutdown();
    EXPECT_NE(report.find("leaked stream " + Ledger::IdOf(group) + " from AEGP_GetNewParentStreamRef"),
              std::string::npos)
        << report;
}

// From CC 2015 the render thread refuses the name, with the call named for
// the check; the UI thread is served.
TEST_F(StreamNameTest, TheRenderThreadRefusesTheNameFromCc2015) {
    host_.AskRelease(InterfaceVersion{13, 9});
    AEGP_StreamRefH group = NewGroupOf(*fx_);
    PF_OutData out{};
    for (const PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_SMART_PRE_RENDER}) {
        host_.PushCommand({cmd, type_, fx_, &out});
        AEGP_MemHandle text = nullptr;
        const A_Err err = StreamSuite().AEGP_GetStreamName(id_, group, false, &text);
        host_.PopCommand();
        if (cmd == PF_Cmd_USER_CHANGED_PARAM) {
            ASSERT_EQ(err, PF_Err_NONE);
            EXPECT_EQ(TakeUtf16(text), u"Current");
        } else {
            EXPECT_EQ(err, A_Err_GENERIC);
            EXPECT_EQ(text, nullptr);
        }
    }
    ASSERT_EQ(host_.refusals().size(), 1u);
    EXPECT_EQ(host_.refusals()[0].cmd, PF_Cmd_SMART_PRE_RENDER);
    EXPECT_EQ(host_.refusals()[0].render_thread_call, "AEGP_GetStreamName");
    StreamSuite().AEGP_DisposeStream(group);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

}  // namespace
}  // namespace knotwell::host
