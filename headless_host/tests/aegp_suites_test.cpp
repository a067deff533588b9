/*
 * Exercises the host's AEGP suites against a project fixture that supplies an effect instance fx_,
 * its layer and the plug-in id_: stream values before and after expressions, keyed and unkeyed
 * writes, mask outlines, keyframe batches, reference bookkeeping, installed and applied effects,
 * the render queue, undo groups and the PF interface suite. Each test takes its refs from the
 * fixture helpers (NewSelf, NewParamStream, NewMaskStream, NewValue), calls the suite under test,
 * and gives the refs back innermost first. Results are judged by the returned error, by the
 * project model read directly, and by what the host recorded: ledger faults, refusals, the leak
 * report, or the report after shutdown, where an empty string means nothing was left over.
 * Failures are forced by naming a host function in host_.faults().fail_named with the error it
 * should return.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "headless_host/driving/callbacks.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

using StreamSuiteTest = ProjectTest;

// The expression receives the time and the value before it: at time 2 the stored amount is 5, so
// with the last argument true ReadNumber gets that 5, and with false it gets the expression's 5 *
// 10 + 2 = 52.
TEST_F(StreamSuiteTest, ValuesComeBeforeOrAfterExpressions) {
    fx_->SetExpression(kAmount, [](model::Ticks time, const model::StreamValue& pre) -> model::StreamValue {
        return std::get<double>(pre) * 10 + time;
    });
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    EXPECT_EQ(ReadNumber(amount, 2, true), 5);
    EXPECT_EQ(ReadNumber(amount, 2, false), 52);
    // The stream goes back before its effect; the empty report after shutdown checks that both
    // were given back and that no fault was recorded.
    StreamSuite().AEGP_DisposeStream(amount);
    EffectSuite().AEGP_DisposeEffect(self);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(StreamSuiteTest, SetValueKeysAKeyedStreamAtTheCurrentTimeAndElseTheValue) {
    // Each case names a parameter, whether it first gets keys at 0 and 8, and how many keys it
    // must hold after the write.
    struct Case {
        PF_ParamIndex index;
        bool keyed;
        std::size_t keys_after;
    };
    // kMode is never keyed here: the check after the loop shows it refuses keys, so only the plain
    // value path applies to it.
    for (const Case& c : {Case{kAmount, false, 0}, Case{kAmount, true, 3}, Case{kMode, false, 0}}) {
        model::Stream& stream = fx_->Stream(c.index);
        if (c.keyed) {
            fx_->SetKeyframe(c.index, 0, 0.0);
            fx_->SetKeyframe(c.index, 8, 8.0);
        }
        // Time 4 lies between the keys at 0 and 8, so the keyed write adds a third key there and
        // leaves the key at 0 holding 0; unkeyed streams take 3 at every time.
        project().SetCurrentTime(4);
        AEGP_EffectRefH self = NewSelf();
        AEGP_StreamRefH param = NewParamStream(self, c.index);
        // The value is read at time 0 and only its one_d field is changed to 3, so the write
        // carries the stream's own value type.
        AEGP_StreamValue2 value = NewValue(param, 0);
        value.val.one_d = 3;
        EXPECT_EQ(StreamSuite().AEGP_SetStreamValue(id_, param, &value), PF_Err_NONE);
        StreamSuite().AEGP_DisposeStreamValue(&value);
        StreamSuite().AEGP_DisposeStream(param);
        EffectSuite().AEGP_DisposeEffect(self);

        // stream was taken from the model before the refs were made and is read after they are
        // disposed, so it shows what the set stored in the project.
        EXPECT_EQ(stream.Keys().size(), c.keys_after) << c.index;
        EXPECT_EQ(std::get<double>(stream.ValueAt(4)), 3) << c.index;
        EXPECT_EQ(std::get<double>(stream.ValueAt(0)), c.keyed ? 0 : 3) << c.index;
    }
    EXPECT_THROW(fx_->SetKeyframe(kMode, 0, 1.0), std::invalid_argument);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(StreamSuiteTest, OnlyARealChangeCountsForRenderingAndParameterState) {
    PF_State state{};
    // This snapshot, taken before any write, is what both PF_HasParamChanged calls compare
    // against.
    ASSERT_EQ(ParamUtilsSuite().PF_GetCurrentState(fx_->effect_ref(), &state), PF_Err_NONE);
    const long changes = project().changes();
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    // The value read at time 0 is written back unchanged first, so neither the project's change
    // count nor the parameter state may move.
    AEGP_StreamValue2 value = NewValue(amount, 0);
    // Starts true so a PF_HasParamChanged that wrote nothing would fail the first check.
    PF_Boolean changed = true;

    EXPECT_EQ(StreamSuite().AEGP_SetStreamValue(id_, amount, &value), PF_Err_NONE);
    EXPECT_EQ(project().changes(), changes);
    ParamUtilsSuite().PF_HasParamChanged(fx_->effect_ref(), &state, kAmount, &changed);
    EXPECT_FALSE(changed);

    // 6 differs from the stored amount, so this write counts exactly once: changes + 1 and changed
    // true.
    value.val.one_d = 6;
    EXPECT_EQ(StreamSuite().AEGP_SetStreamValue(id_, amount, &value), PF_Err_NONE);
    EXPECT_EQ(project().changes(), changes + 1);
    ParamUtilsSuite().PF_HasParamChanged(fx_->effect_ref(), &state, kAmount, &changed);
    EXPECT_TRUE(changed);

    StreamSuite().AEGP_DisposeStreamValue(&value);
    StreamSuite().AEGP_DisposeStream(amount);
    EffectSuite().AEGP_DisposeEffect(self);
}

TEST_F(StreamSuiteTest, OutlineValuesAreHostCopiesUntilSet) {
    // Square(10) puts vertex 2 at x 10 in the layer's first mask, which NewMaskStream(0) then
    // opens.
    project().AddMask(*layer_, Square(10));
    AEGP_StreamRefH outline = NewMaskStream(0);
    AEGP_StreamValue2 value = NewValue(outline, 0);
    const AEGP_MaskVertex moved{1, 2, 3, 4, 5, 6};
    // Editing vertex 2 in the returned outline touches only the value's copy; the layer still
    // shows x 10 until the value is set back.
    EXPECT_EQ(MaskOutlineSuite().AEGP_SetMaskOutlineVertexInfo(value.val.mask, 2, &moved), PF_Err_NONE);
    // shape re-reads the layer's outline at time 0 on each call, so each check sees the model as
    // it is at that moment.
    const auto shape = [&] { return std::get<model::MaskOutline>(layer_->masks[0].outline.ValueAt(0)); };
    EXPECT_EQ(shape().vertices[2].x, 10);

    // Setting the value copies the whole edited outline in: the last field of moved, 6, now shows
    // as vertex 2's tan_out_y.
    EXPECT_EQ(StreamSuite().AEGP_SetStreamValue(id_, outline, &value), PF_Err_NONE);
    EXPECT_EQ(shape().vertices[2].tan_out_y, 6);
    StreamSuite().AEGP_DisposeStreamValue(&value);
    StreamSuite().AEGP_DisposeStream(outline);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(StreamSuiteTest, OutlinesAnswerWithinTheirVertices) {
    struct Case {
        model::MaskOutline outline;
        A_Boolean open;
        A_long segments;
    };
    model::MaskOutline open_square = Square(4);
    open_square.open = true;
    // A closed square of 4 vertices has 4 segments, the last joining back to the first; opened, it
    // has 3; an outline with no vertices marked open answers closed with 0 segments.
    const Case cases[] = {{Square(4), false, 4}, {open_square, true, 3}, {{{}, true}, false, 0}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each pass adds one more mask, so mask i is the one just added and NewMaskStream(i) opens
        // it.
        project().AddMask(*layer_, cases[i].outline);
        AEGP_StreamRefH stream = NewMaskStream(i);
        AEGP_StreamValue2 value = NewValue(stream, 0);
        // 2 and -1 are answers neither call can give, so a call that left its output unwritten
        // would fail the checks.
        A_Boolean open = 2;
        A_long segments = -1;
        AEGP_MaskVertex vertex{};
        MaskOutlineSuite().AEGP_IsMaskOutlineOpen(value.val.mask, &open);
        MaskOutlineSuite().AEGP_GetMaskOutlineNumSegments(value.val.mask, &segments);
        EXPECT_EQ(open, cases[i].open) << i;
        EXPECT_EQ(segments, cases[i].segments) << i;
        // The vertex count is one past the last index and -1 is below the first; both are refused,
        // for get and set alike.
        const auto count = static_cast<A_long>(cases[i].outline.vertices.size());
        EXPECT_EQ(MaskOutlineSuite().AEGP_GetMaskOutlineVertexInfo(value.val.mask, count, &vertex),
                  PF_Err_INVALID_INDEX);
        EXPECT_EQ(MaskOutlineSuite().AEGP_SetMaskOutlineVertexInfo(value.val.mask, -1, &vertex), PF_Err_INVALID_INDEX);
        StreamSuite().AEGP_DisposeStreamValue(&value);
        StreamSuite().AEGP_DisposeStream(stream);
    }
    AEGP_MaskRefH mask = nullptr;
    // Three masks were added, indices 0 to 2, so index 3 is refused.
    EXPECT_EQ(LayerMaskSuite().AEGP_GetLayerMaskByIndex(Layer(), 3, &mask), PF_Err_INVALID_INDEX);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(StreamSuiteTest, HiddenFlagHidesAParameterOnly) {
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH where = NewParamStream(self, kWhere);
    // Hiding reaches the effect's UI entry for kWhere; the same flag on a mask outline below is
    // refused with an error.
    EXPECT_EQ(DynamicStreamSuite5().AEGP_SetDynamicStreamFlag(where, AEGP_DynStreamFlag_HIDDEN, false, true),
              PF_Err_NONE);
    EXPECT_TRUE(fx_->ui(kWhere).hidden);
    project().AddMask(*layer_, Square(1));
    AEGP_StreamRefH outline = NewMaskStream(0);
    EXPECT_NE(DynamicStreamSuite5().AEGP_SetDynamicStreamFlag(outline, AEGP_DynStreamFlag_HIDDEN, false, true),
              PF_Err_NONE);
    for (PF_ParamIndex outside : {0, 4}) {
        AEGP_StreamRefH none = nullptr;
        EXPECT_EQ(StreamSuite().AEGP_GetNewEffectStreamByIndex(id_, self, outside, &none), PF_Err_INVALID_INDEX);
    }
    StreamSuite().AEGP_DisposeStream(outline);
    StreamSuite().AEGP_DisposeStream(where);
    EffectSuite().AEGP_DisposeEffect(self);
}

using KeyframeSuiteTest = ProjectTest;

// A batch's keys arrive all or none, and its end gives the batch back even
// when it fails.
TEST_F(KeyframeSuiteTest, EndWithAddCommitsAllKeysOrNone) {
    // This existing key at 6 holding 1 is what every uncommitted case must leave untouched.
    fx_->SetKeyframe(kAmount, 6, 1.0);
    struct Case {
        const char* name;
        bool add;
        bool end_fails;
        double second_value;
        bool committed;
    };
    // The NaN value is accepted when set into the batch and only refused at the end, so that case
    // shows one bad key also keeps back the good key at 2.
    const Case cases[] = {
        {"ended without add", false, false, 60, false},
        {"a refused end", true, true, 60, false},
        {"a key the stream refuses", true, false, std::numeric_limits<double>::quiet_NaN(), false},
        {"ended with add", true, false, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AEGP_EffectRefH self = NewSelf();
        AEGP_StreamRefH amount = NewParamStream(self, kAmount);
        AEGP_AddKeyframesInfoH batch = nullptr;
        // Each pass opens a fresh batch on a fresh stream ref, so a failed end in one case cannot
        // carry into the next.
        ASSERT_EQ(KeyframeSuite().AEGP_StartAddKeyframes(amount, &batch), PF_Err_NONE);
        for (const A_long time : {2, 6}) {
            // Layer time at 30 per second, times 2 and 6; the key at 6 collides with the existing
            // one.
            const A_Time at{time, 30};
            A_long index = -1;
            // AEGP_AddKeyframes hands back the batch index for the new time, and that index, not
            // the time, addresses the value.
            ASSERT_EQ(KeyframeSuite().AEGP_AddKeyframes(batch, AEGP_LTimeMode_LayerTime, &at, &index), PF_Err_NONE);
            AEGP_StreamValue2 value{};
            value.val.one_d = time == 2 ? 20 : c.second_value;
            EXPECT_EQ(KeyframeSuite().AEGP_SetAddKeyframe(batch, index, &value), PF_Err_NONE);
        }
        AEGP_StreamValue2 value{};
        // The batch holds indices 0 and 1 only, so 2 is refused without disturbing it.
        EXPECT_EQ(KeyframeSuite().AEGP_SetAddKeyframe(batch, 2, &value), PF_Err_INVALID_INDEX);
        // The fault plan answers 1234 for the named call; clearing it right after keeps it to this
        // one end.
        if (c.end_fails) host_.faults().fail_named["AEGP_EndAddKeyframes"] = 1234;
        const A_Err ended = KeyframeSuite().AEGP_EndAddKeyframes(c.add, batch);
        host_.faults().fail_named.clear();
        // The end reports success when it commits or when add is false; it fails for the injected
        // refusal and for the NaN key.
        EXPECT_EQ(ended == PF_Err_NONE, c.committed || !c.add);
        StreamSuite().AEGP_DisposeStream(amount);
        EffectSuite().AEGP_DisposeEffect(self);

        const auto& keys = fx_->Stream(kAmount).Keys();
        // A commit leaves 2 keys, not 3: the key at 2 is new and the one at 6 is overwritten with
        // 60.
        ASSERT_EQ(keys.size(), c.committed ? 2u : 1u);
        EXPECT_EQ(std::get<double>(keys.at(6)), c.committed ? 60 : 1);
    }
    // The refusals are on record; no batch is left open.
    const std::string report = ReportAfterShutdown();
    EXPECT_EQ(report.find("leaked"), std::string::npos) << report;
}

// Keys are numbered in time order; a composition time counts from the
// composition's start, so it carries the layer's.
TEST_F(KeyframeSuiteTest, KeyTimesInLayerOrCompositionTime) {
    // The layer starts at 4, in the units of key times; keys are set at 6 then 2 so that numbering
    // by time differs from insertion order.
    layer_->start = 4;
    fx_->SetKeyframe(kAmount, 6, 1.0);
    fx_->SetKeyframe(kAmount, 2, 2.0);
    struct Case {
        AEGP_KeyframeIndex key;
        AEGP_LTimeMode mode;
        A_Err err;
        A_long value;
    };
    // Key 0 is the key at 2 and key 1 the key at 6; in composition time key 1 is 6 + 4 = 10.
    // Indices 2 and -1 fall outside the two keys.
    const Case cases[] = {
        {0, AEGP_LTimeMode_LayerTime, PF_Err_NONE, 2},
        {1, AEGP_LTimeMode_LayerTime, PF_Err_NONE, 6},
        {1, AEGP_LTimeMode_CompTime, PF_Err_NONE, 10},
        {2, AEGP_LTimeMode_LayerTime, PF_Err_INVALID_INDEX, -1},
        {-1, AEGP_LTimeMode_LayerTime, PF_Err_INVALID_INDEX, -1},
    };
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A refused call must leave both the -1 value and the 0 scale as they were, which the
        // error cases expect.
        A_Time time{-1, 0};
        EXPECT_EQ(KeyframeSuite().AEGP_GetKeyframeTime(amount, c.key, c.mode, &time), c.err);
        EXPECT_EQ(time.value, c.value);
        // A successful answer comes in the composition's time scale.
        EXPECT_EQ(time.scale, c.err ? 0u : project().composition().time_scale);
    }
    A_Time time{};
    // 7 is not a time mode; the refusal's text shows up in the report after shutdown.
    EXPECT_NE(KeyframeSuite().AEGP_GetKeyframeTime(amount, 0, 7, &time), PF_Err_NONE);
    StreamSuite().AEGP_DisposeStream(amount);
    EffectSuite().AEGP_DisposeEffect(self);
    EXPECT_NE(ReportAfterShutdown().find("AEGP_GetKeyframeTime: the time mode is not valid"), std::string::npos);
}

TEST_F(KeyframeSuiteTest, ABatchNeverEndedIsALeakAndInvariantStreamsTakeNone) {
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    AEGP_StreamRefH mode = NewParamStream(self, kMode);
    AEGP_AddKeyframesInfoH batch = nullptr;
    // The mode stream cannot vary in time, so no batch opens for it and the refusal is recorded.
    EXPECT_NE(KeyframeSuite().AEGP_StartAddKeyframes(mode, &batch), PF_Err_NONE);
    // This batch is never ended; the leak report, taken while the host still lives, names it.
    EXPECT_EQ(KeyframeSuite().AEGP_StartAddKeyframes(amount, &batch), PF_Err_NONE);
    StreamSuite().AEGP_DisposeStream(mode);
    StreamSuite().AEGP_DisposeStream(amount);
    EffectSuite().AEGP_DisposeEffect(self);
    const std::string report = host_.LeakReport();
    EXPECT_NE(report.find("cannot vary in time"), std::string::npos) << report;
    EXPECT_NE(report.find("leaked keyframe batch"), std::string::npos) << report;
}

using ReferenceTest = ProjectTest;

TEST_F(ReferenceTest, MisusedReferencesAreRefusedAndRecorded) {
    project().AddMask(*layer_, Square(1));
    AEGP_MaskRefH mask = nullptr;
    // The mask ref stays open until the end so the leak report below lists it.
    ASSERT_EQ(LayerMaskSuite().AEGP_GetLayerMaskByIndex(Layer(), 0, &mask), PF_Err_NONE);
    AEGP_EffectRefH self = NewSelf();
    // self is disposed once here; the first case disposes it again.
    ASSERT_EQ(EffectSuite().AEGP_DisposeEffect(self), PF_Err_NONE);
    // The address of a local int is a handle the host never issued.
    int foreign = 0;

    struct Case {
        const char* what;
        A_Err result;
        const char* fault;
    };
    // The results are computed while the array is built, and a braced list is evaluated left to
    // right, so the ledger's faults come in case order and fault i belongs to case i.
    const Case cases[] = {
        {"double dispose", EffectSuite().AEGP_DisposeEffect(self), "was already disposed"},
        {"foreign", StreamSuite().AEGP_DisposeStream(reinterpret_cast<AEGP_StreamRefH>(&foreign)),
         "was never handed out"},
        {"wrong kind", StreamSuite().AEGP_DisposeStream(reinterpret_cast<AEGP_StreamRefH>(mask)),
         "is a mask ref, not a stream"},
        {"unknown plug-in id", PFInterfaceSuite().AEGP_GetNewEffectForEffect(id_ + 7, fx_->effect_ref(), &self),
         "was never handed out"},
    };
    // Exactly one fault per misuse: no call is recorded twice or left unrecorded.
    ASSERT_EQ(host_.ledger().Faults().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, PF_Err_BAD_CALLBACK_PARAM) << cases[i].what;
        EXPECT_NE(host_.ledger().Faults()[i].find(cases[i].fault), std::string::npos) << host_.ledger().Faults()[i];
    }
    EXPECT_NE(host_.LeakReport().find("leaked mask ref"), std::string::npos);
    LayerMaskSuite().AEGP_DisposeMask(mask);
}

TEST_F(ReferenceTest, UndisposedValuesAndStreamsAreLeaks) {
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    // The value is dropped without disposal, as are the stream and effect, so all three kinds
    // appear; the trailing space in "leaked stream " keeps that pattern from being met only by
    // "leaked stream value".
    NewValue(amount, 0);
    const std::string report = host_.LeakReport();
    for (const char* kind : {"leaked effect ref", "leaked stream ", "leaked stream value"}) {
        EXPECT_NE(report.find(kind), std::string::npos) << kind << " in " << report;
    }
}

TEST_F(ReferenceTest, AGiveBackMadeToFailStillGivesBack) {
    project().AddMask(*layer_, Square(1));
    AEGP_MaskRefH mask = nullptr;
    ASSERT_EQ(LayerMaskSuite().AEGP_GetLayerMaskByIndex(Layer(), 0, &mask), PF_Err_NONE);
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    AEGP_StreamValue2 value = NewValue(amount, 0);
    // A checked-out parameter is one more thing to give back, through checkin_param.
    const PF_InteractCallbacks callbacks = InteractCallbacks();
    PF_ParamDef param{};
    ASSERT_EQ(callbacks.checkout_param(fx_->effect_ref(), kAmount, 0, 1, 30, &param), PF_Err_NONE);

    constexpr PF_Err kFailed = 1234;
    // Every give-back call is made to fail with kFailed.
    for (const char* call :
         {"AEGP_DisposeStreamValue", "AEGP_DisposeStream", "AEGP_DisposeEffect", "AEGP_DisposeMask", "checkin_param"}) {
        host_.faults().fail_named[call] = kFailed;
    }
    EXPECT_EQ(StreamSuite().AEGP_DisposeStreamValue(&value), kFailed);
    EXPECT_EQ(StreamSuite().AEGP_DisposeStream(amount), kFailed);
    EXPECT_EQ(EffectSuite().AEGP_DisposeEffect(self), kFailed);
    EXPECT_EQ(LayerMaskSuite().AEGP_DisposeMask(mask), kFailed);
    EXPECT_EQ(callbacks.checkin_param(fx_->effect_ref(), &param), kFailed);
    // Each call returned the injected error, yet the empty report shows the value, stream, effect,
    // mask and parameter were all released anyway.
    EXPECT_EQ(ReportAfterShutdown(), "");
}

using EffectSuiteTest = ProjectTest;

TEST_F(EffectSuiteTest, InstalledEffectsAreTheLoadedLibrariesInLoadOrder) {
    // Loading legacy_ after the fixture's library makes two installed effects.
    host_.Load(legacy_);
    A_long count = 0;
    EffectSuite().AEGP_GetNumInstalledEffects(&count);
    EXPECT_EQ(count, 2);
    AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
    std::vector<std::string> names;
    // The walk starts from AEGP_InstalledEffectKey_NONE and stops when NONE comes back; keys come
    // in load order, Current then Legacy.
    for (EffectSuite().AEGP_GetNextInstalledEffect(key, &key); key != AEGP_InstalledEffectKey_NONE;
         EffectSuite().AEGP_GetNextInstalledEffect(key, &key)) {
        // One extra byte for the terminator.
        char name[AEGP_MAX_EFFECT_NAME_SIZE + 1];
        ASSERT_EQ(EffectSuite().AEGP_GetEffectName(key, name), PF_Err_NONE);
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Current", "Legacy"}));
    char name[AEGP_MAX_EFFECT_NAME_SIZE + 1];
    EXPECT_NE(EffectSuite().AEGP_GetEffectName(3, name), PF_Err_NONE);
}

TEST_F(EffectSuiteTest, ApplyEffectAppendsASetUpInstance) {
    const long changes = project().changes();
    AEGP_EffectRefH applied = nullptr;
    // Index 1 appends after the fixture's effect at index 0, giving two effects on the layer.
    ASSERT_EQ(EffectSuite().AEGP_ApplyEffect(id_, Layer(), 1, &applied), PF_Err_NONE);
    A_long count = 0;
    EffectSuite().AEGP_GetLayerNumEffects(Layer(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_GT(project().changes(), changes);

    EffectInstance& instance = project().Instance(*layer_, 1);
    // Every reply from setting up the new instance must be free of error, and its amount starts at
    // 5 at time 0, the same value the stream tests read.
    for (const Reply& reply : instance.setup_replies()) EXPECT_EQ(reply.err, PF_Err_NONE);
    EXPECT_EQ(instance.ParamAt(kAmount, 0).u.sd.value, 5);
    AEGP_InstalledEffectKey key = 0;
    EffectSuite().AEGP_GetInstalledKeyFromLayerEffect(applied, &key);
    // The applied ref maps back to installed key 1; index 2 below lies past the layer's two
    // effects.
    EXPECT_EQ(key, 1);
    EXPECT_EQ(EffectSuite().AEGP_DisposeEffect(applied), PF_Err_NONE);
    AEGP_EffectRefH beyond = nullptr;
    EXPECT_EQ(EffectSuite().AEGP_GetLayerEffectByIndex(id_, Layer(), 2, &beyond), PF_Err_INVALID_INDEX);
}

TEST_F(EffectSuiteTest, FlagsChangeOnlyUnderTheMask) {
    AEGP_EffectRefH self = NewSelf();
    struct Case {
        AEGP_EffectFlags mask;
        AEGP_EffectFlags flags;
        AEGP_EffectFlags after;
    };
    // The cases run in order on one effect: an empty mask changes nothing, so the effect stays
    // ACTIVE as it began; a mask of ACTIVE with flags NONE clears it; the same mask with ACTIVE
    // sets it again.
    for (const Case& c : {Case{AEGP_EffectFlags_NONE, AEGP_EffectFlags_NONE, AEGP_EffectFlags_ACTIVE},
                          Case{AEGP_EffectFlags_ACTIVE, AEGP_EffectFlags_NONE, AEGP_EffectFlags_NONE},
                          Case{AEGP_EffectFlags_ACTIVE, AEGP_EffectFlags_ACTIVE, AEGP_EffectFlags_ACTIVE}}) {
        EXPECT_EQ(EffectSuite().AEGP_SetEffectFlags(self, c.mask, c.flags), PF_Err_NONE);
        AEGP_EffectFlags flags = -1;
        EffectSuite().AEGP_GetEffectFlags(self, &flags);
        EXPECT_EQ(flags, c.after);
    }
    EffectSuite().AEGP_DisposeEffect(self);
}

// No render queue here: it is stopped, cannot be started, and takes no
// compositions; each refusal is named.
TEST(RenderQueueSuite, AlwaysStopped) {
    // A bare Host without the project fixture; the refusals checked below are recorded on it.
    Host host;
    const AEGP_RenderQueueSuite1& suite = RenderQueueSuite();
    AEGP_RenderQueueState state = -1;
    EXPECT_EQ(suite.AEGP_GetRenderQueueState(&state), PF_Err_NONE);
    EXPECT_EQ(state, AEGP_RenderQueueState_STOPPED);
    // Asking for the state it already has is no refusal; only the two calls below are recorded.
    EXPECT_EQ(suite.AEGP_SetRenderQueueState(AEGP_RenderQueueState_STOPPED), PF_Err_NONE);
    EXPECT_EQ(suite.AEGP_SetRenderQueueState(2), PF_Err_BAD_CALLBACK_PARAM);
    // An unimplemented function answers PF_Err_INVALID_CALLBACK, unlike the refused argument
    // above.
    EXPECT_EQ(suite.AEGP_AddCompToRenderQueue(), PF_Err_INVALID_CALLBACK);
    ASSERT_EQ(host.refusals().size(), 2u);
    EXPECT_EQ(host.refusals()[0].what, "AEGP_SetRenderQueueState: state 2, but this host has no render queue to run");
    EXPECT_EQ(host.refusals()[1].what, "unimplemented host function AEGP_AddCompToRenderQueue");
}

using UndoGroupTest = ProjectTest;

// Each group is recorded with the command that opened it; an end without a
// start, a second start while one is open, and a group its command left
// open are faults of the ledger.
TEST_F(UndoGroupTest, GroupsAreRecordedAndMisuseIsAFault) {
    const AEGP_UtilitySuite7& utility = UtilitySuite();
    // These two misuses come before any command is pushed, so they are faults 0 and 1.
    EXPECT_EQ(utility.AEGP_EndUndoGroup(), PF_Err_NONE);
    EXPECT_EQ(utility.AEGP_StartUndoGroup(nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host_.ledger().Faults().size(), 2u);

    PF_OutData out{};
    host_.PushCommand({PF_Cmd_USER_CHANGED_PARAM, type_, fx_, &out});
    // calls().total() + 1 is the number the next host call gets, so it marks the start of
    // "Knotwell Make".
    const long first = host_.calls().total() + 1;
    EXPECT_EQ(utility.AEGP_StartUndoGroup("Knotwell Make"), PF_Err_NONE);
    // A start while a group is open is a fault and opens no group, so only two groups are
    // recorded; the end at first + 2 closes "Knotwell Make".
    EXPECT_EQ(utility.AEGP_StartUndoGroup("Nested"), PF_Err_NONE);
    EXPECT_EQ(utility.AEGP_EndUndoGroup(), PF_Err_NONE);
    EXPECT_EQ(utility.AEGP_StartUndoGroup("Left open"), PF_Err_NONE);
    // Closing the command's group ends "Left open" with a fault and gives it a last call, before
    // the command is popped.
    host_.CloseUndoGroupOfCommand();
    host_.PopCommand();

    const std::vector<UndoGroup>& groups = host_.undo_groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "Knotwell Make");
    EXPECT_EQ(groups[0].effect, "Current");
    EXPECT_EQ(groups[0].cmd, PF_Cmd_USER_CHANGED_PARAM);
    EXPECT_EQ(groups[0].first_call, first);
    EXPECT_EQ(groups[0].last_call, first + 2);
    EXPECT_NE(groups[1].last_call, 0) << "closed as its command ended";
    const std::vector<std::string>& faults = host_.ledger().Faults();
    // faults[1] is the null-name start; its text is not checked.
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0], "AEGP_EndUndoGroup: no undo group is open");
    EXPECT_EQ(faults[2], "AEGP_StartUndoGroup: \"Nested\" started while \"Knotwell Make\" is open");
    EXPECT_EQ(faults[3], "AEGP_StartUndoGroup: \"Left open\" left open when command 13 of Current ended");
}

using PFInterfaceTest = ProjectTest;

// Effect time is its layer's: a layer starting at 6 (of 30 a second) puts
// effect time 1 s at composition time 1.2 s, in the scale asked in. There
// is no camera: a null camera layer, and a matrix that moves nothing with
// the layer's own size as the image plane.
TEST_F(PFInterfaceTest, CompositionTimeAndTheViewWithoutACamera) {
    model::Layer& late = project().AddLayer({.name = "Late", .width = 40, .height = 30, .start = 6});
    EffectInstance& fx = project().ApplyEffect(late, "Current");
    const AEGP_PFInterfaceSuite1& pf = PFInterfaceSuite();
    A_Time comp_time{};
    // 600 at 600 per second is 1 s of effect time; the layer's start of 6 at 30 per second is 120
    // of 600, so composition time is 720.
    ASSERT_EQ(pf.AEGP_ConvertEffectToCompTime(fx.effect_ref(), 600, 600, &comp_time), PF_Err_NONE);
    EXPECT_EQ(comp_time.value, 720);
    EXPECT_EQ(comp_time.scale, 600u);

    const A_Time now{0, 30};
    // camera starts as a real layer so the null afterwards shows the call wrote it.
    AEGP_LayerH camera = Layer();
    ASSERT_EQ(pf.AEGP_GetEffectCamera(fx.effect_ref(), &now, &camera), PF_Err_NONE);
    EXPECT_EQ(camera, nullptr);

    A_Matrix4 matrix{};
    A_FpLong distance = 0;
    A_short width = 0, height = 0;
    ASSERT_EQ(pf.AEGP_GetEffectCameraMatrix(fx.effect_ref(), &now, &matrix, &distance, &width, &height), PF_Err_NONE);
    // The matrix must be the identity.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) EXPECT_EQ(matrix.mat[row][column], row == column ? 1 : 0);
    }
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_GT(distance, 0);

    // An effect_ref the host never handed out, or no place for the answer,
    // is refused.
    int foreign = 0;
    // Both misuses are refused and each is recorded, giving two faults.
    EXPECT_EQ(pf.AEGP_ConvertEffectToCompTime(reinterpret_cast<PF_ProgPtr>(&foreign), 0, 30, &comp_time),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(pf.AEGP_GetEffectCamera(fx.effect_ref(), &now, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host_.ledger().Faults().size(), 2u);
}

// Each call returns the injected PF_Err_OUT_OF_MEMORY; comp_time starts at -1 to show the failing
// call wrote nothing, and the host counts three injected failures.
TEST_F(PFInterfaceTest, TheFaultPlanFailsEachTimeAndCameraCall) {
    for (const char* name : {"AEGP_ConvertEffectToCompTime", "AEGP_GetEffectCamera", "AEGP_GetEffectCameraMatrix"}) {
        host_.faults().fail_named[name] = PF_Err_OUT_OF_MEMORY;
    }
    const AEGP_PFInterfaceSuite1& pf = PFInterfaceSuite();
    const A_Time now{0, 30};
    A_Time comp_time{-1, 1};
    AEGP_LayerH camera = Layer();
    A_Matrix4 matrix{};
    A_FpLong distance = 0;
    A_short width = 0, height = 0;
    EXPECT_EQ(pf.AEGP_ConvertEffectToCompTime(fx_->effect_ref(), 0, 30, &comp_time), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(pf.AEGP_GetEffectCamera(fx_->effect_ref(), &now, &camera), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(pf.AEGP_GetEffectCameraMatrix(fx_->effect_ref(), &now, &matrix, &distance, &width, &height),
              PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(comp_time.value, -1);  // nothing written
    EXPECT_EQ(host_.calls().injected().size(), 3u);
}

}  // namespace
}  // namespace knotwell::host
