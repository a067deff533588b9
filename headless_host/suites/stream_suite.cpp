// "AEGP Stream Suite" (9, and 7 for the legacy host, one layout): effect
// parameter and mask outline streams, their names, their values at a time
// before or after expressions, their expressions (text in UTF-16, enabled
// or not), and setting them as After Effects does at the current time.
// "AEGP Dynamic Stream Suite" (5, and 2 in its older layout): hiding a
// parameter, and in 5 an effect's own group of streams, which has a name
// and no value.
#include <cstring>
#include <stdexcept>

#include "headless_host/evaluation/expression_guard.h"
#include "headless_host/releases.h"
#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/aegp_support.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/memory_handles.h"
#include "headless_host/suites/utf16_text.h"

namespace knotwell::host {

namespace {

AEGP_StreamRefH NewStream(Host& host, const StreamTarget& target, const char* call) {
    return static_cast<AEGP_StreamRefH>(host.references().Open(kStreamKind, target, call));
}

// `text` as NUL-ended UTF-16 in a new memory handle, the plug-in's to free
// (AEGP_FreeMemHandle); refused, naming `what`, when it is not UTF-8.
A_Err HandOutUtf16(Host& host, const char* call, const std::string& text, const char* what, AEGP_MemHandle* textPH) {
    const std::optional<std::u16string> units = Utf16FromUtf8(text);
    if (!units) return Refuse(host, call, std::string(what) + " is not UTF-8");
    const PF_Handle handle = host.handles().New((units->size() + 1) * sizeof(char16_t), call);
    std::memcpy(*handle, units->data(), units->size() * sizeof(char16_t));  // the block is zeroed: NUL-ended
    *textPH = ToMemHandle(handle);
    return PF_Err_NONE;
}

A_Err GetNewEffectStreamByIndex(AEGP_PluginID plugin_id, AEGP_EffectRefH effectH, PF_ParamIndex index,
                                AEGP_StreamRefH* streamPH) {
    constexpr const char* kCall = "AEGP_GetNewEffectStreamByIndex";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {streamPH}, plugin_id)) return err;
        const auto* effect = host.references().Find<EffectRefRecord>(effectH, kEffectRefKind, kCall);
        if (!effect) return PF_Err_BAD_CALLBACK_PARAM;
        // Parameter 0, the input layer, has no stream here.
        if (index < 1 || index >= effect->instance->num_params()) return PF_Err_INVALID_INDEX;
        *streamPH = NewStream(host, effect->instance->Target(index), kCall);
        return PF_Err_NONE;
    });
}

A_Err GetNewMaskStream(AEGP_PluginID plugin_id, AEGP_MaskRefH maskH, AEGP_MaskStream which, AEGP_StreamRefH* streamPH) {
    constexpr const char* kCall = "AEGP_GetNewMaskStream";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {streamPH}, plugin_id)) return err;
        const auto* mask = host.references().Find<MaskRefRecord>(maskH, kMaskRefKind, kCall);
        if (!mask) return PF_Err_BAD_CALLBACK_PARAM;
        if (which != AEGP_MaskStream_OUTLINE) {
            return Refuse(host, kCall, "mask stream " + std::to_string(which) + " is not kept by this host");
        }
        *streamPH = NewStream(host, {mask->layer, &mask->mask->outline, nullptr, 0}, kCall);
        return PF_Err_NONE;
    });
}

A_Err DisposeStream(AEGP_StreamRefH streamH) { return DisposeReference("AEGP_DisposeStream", streamH, kStreamKind); }

A_Err GetNewStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                        const A_Time* timePT, A_Boolean pre_expression, AEGP_StreamValue2* valueP) {
    constexpr const char* kCall = "AEGP_GetNewStreamValue";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {timePT, valueP}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        const auto time = LayerTicks(host, *target->layer, time_mode, *timePT);
        if (!time) return Refuse(host, kCall, "the time or its mode is not valid");
        const model::Stream& stream = *target->stream;
        model::StreamValue value;
        if (const A_Err err = GuardExpression(
                host, [&] { value = pre_expression ? stream.ValueAt(*time) : stream.ValueAfterExpressionAt(*time); })) {
            return err;
        }
        HandOutValue(host, streamH, value, kCall, valueP);
        return PF_Err_NONE;
    });
}

A_Err DisposeStreamValue(AEGP_StreamValue2* valueP) {
    constexpr const char* kCall = "AEGP_DisposeStreamValue";
    return AegpCall(
        kCall,
        [&](Host& host) -> A_Err {
            if (const A_Err err = CheckArgs(host, kCall, {valueP})) return err;
            // The value names its stream, which may be disposed already.
            const auto* target = host.references().Peek<StreamTarget>(valueP->streamH, kStreamKind);
            if (!target || IsGroup(*target)) {
                return Refuse(host, kCall, "the value names no stream with values this host handed out");
            }
            const bool closed = IsOutline(*target) ? host.references().Close(valueP->val.mask, kStreamValueKind, kCall)
                                                   : host.ledger().Close(kStreamValueKind, valueP->streamH, kCall);
            return closed ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
        },
        CallKind::kGiveBack);
}

// On a keyframed stream the value becomes the key at the current time, as
// After Effects does; otherwise it is the static value.
A_Err SetStreamValue(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_StreamValue2* valueP) {
    constexpr const char* kCall = "AEGP_SetStreamValue";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {valueP}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        const auto value = ValueFor(host, *target, *valueP, kCall);
        if (!value) return PF_Err_BAD_CALLBACK_PARAM;
        Project& project = host.project();
        if (project.SetValue(*target, project.LayerTimeNow(*target->layer), *value) != model::StreamStatus::kOk) {
            return Refuse(host, kCall, "the stream refuses the value");
        }
        return PF_Err_NONE;
    });
}

// Whether an expression drives the stream; this host has no disabled ones.
A_Err GetExpressionState(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, A_Boolean* enabledPB) {
    constexpr const char* kCall = "AEGP_GetExpressionState";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {enabledPB}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        *enabledPB = target->stream->HasExpression();
        return PF_Err_NONE;
    });
}

// A stream without an expression has the empty text. The memory handle is
// the plug-in's to free (AEGP_FreeMemHandle).
A_Err GetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_MemHandle* unicodeHZ) {
    constexpr const char* kCall = "AEGP_GetExpression";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {unicodeHZ}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        return HandOutUtf16(host, kCall, target->stream->ExpressionSource(), "the expression's text", unicodeHZ);
    });
}

// The plug-in's NUL-ended UTF-16 text, read no further than the host block
// it lies in; none when it is not text.
std::optional<std::string> ExpressionText(Host& host, const A_UTF16Char* text) {
    constexpr std::size_t kMaxUnits = std::size_t{1} << 20;
    std::u16string units;
    for (const A_UTF16Char* at = text; units.size() < kMaxUnits; ++at) {
        if (!host.Fits(at, sizeof *at)) return std::nullopt;
        if (*at == 0) return Utf8FromUtf16(units);
        units += static_cast<char16_t>(*at);
    }
    return std::nullopt;
}

// An empty text removes the stream's expression. A mask's path takes one
// from CC 2018 on.
A_Err SetExpression(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, const A_UTF16Char* expressionP) {
    constexpr const char* kCall = "AEGP_SetExpression";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {expressionP}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        const std::optional<std::string> source = ExpressionText(host, expressionP);
        if (!source) return Refuse(host, kCall, "the expression is not NUL-ended UTF-16 text of up to 2^20 units");
        if (IsOutline(*target) && host.release() < kPathExpressionsFrom) {
            host.RecordRefusal(std::string(kCall) + ": a mask's path takes an expression only " +
                               SinceText(kPathExpressionsFrom) + "; the host plays " + ReleaseText(host.release()));
            return A_Err_GENERIC;
        }
        if (!host.project().TakesExpressions()) {
            host.RecordRefusal(std::string(kCall) + ": this host evaluates no expressions here");
            return A_Err_GENERIC;
        }
        try {
            host.project().BindExpression(*target, *source);
        } catch (const std::runtime_error& refused) {
            return Refuse(host, kCall, refused.what());
        }
        return PF_Err_NONE;
    });
}

// A disabled expression keeps its text; the stream gives the value before it.
A_Err SetExpressionState(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, A_Boolean enabledB) {
    constexpr const char* kCall = "AEGP_SetExpressionState";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {}, plugin_id)) return err;
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        if (target->stream->ExpressionSource().empty()) return Refuse(host, kCall, "the stream has no expression");
        if (target->stream->HasExpression() != (enabledB != 0)) {
            target->stream->EnableExpression(enabledB != 0);
            host.project().NoteChange();
        }
        return PF_Err_NONE;
    });
}

A_Err SetDynamicStreamFlag(AEGP_StreamRefH streamH, AEGP_DynStreamFlags one_flag, A_Boolean, A_Boolean setB) {
    constexpr const char* kCall = "AEGP_SetDynamicStreamFlag";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        const auto* target = FindValueStream(host, streamH, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        if (!target->instance || one_flag != AEGP_DynStreamFlag_HIDDEN) {
            return Refuse(host, kCall, "only the hidden flag of effect parameters is kept by this host");
        }
        target->instance->ui(target->index).hidden = setB != 0;
        return PF_Err_NONE;
    });
}

// A stream's name as the Effect Controls and Timeline panels show it: an
// effect's group, the instance's name ("Knotwell 2", or the one the user
// gave; with force_english the installed effect's display name, the default
// name the host gives then); a parameter, the name it was added or last
// updated with (a checkbox's label is not its name); a mask's path, "Mask Path".
std::string StreamName(Host& host, const StreamTarget& target, bool force_english) {
    if (!target.instance) return "Mask Path";
    if (!IsGroup(target)) return target.instance->ui(target.index).name;
    const model::Effect& effect = target.instance->effect();
    return force_english ? effect.name : host.project().InstanceName(*target.layer, effect);
}

A_Err GetStreamName(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, A_Boolean force_englishB,
                    AEGP_MemHandle* utf_stream_namePH) {
    constexpr const char* kCall = "AEGP_GetStreamName";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {utf_stream_namePH}, plugin_id)) return err;
        const auto* target = host.references().Find<StreamTarget>(streamH, kStreamKind, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        return HandOutUtf16(host, kCall, StreamName(host, *target, force_englishB != 0), "the name", utf_stream_namePH);
    });
}

// An effect parameter's parent is the effect's own group of streams; this
// host keeps no further groups (a mask's, a layer's).
A_Err GetNewParentStreamRef(AEGP_PluginID plugin_id, AEGP_StreamRefH streamH, AEGP_StreamRefH* parentPH) {
    constexpr const char* kCall = "AEGP_GetNewParentStreamRef";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {parentPH}, plugin_id)) return err;
        const auto* target = host.references().Find<StreamTarget>(streamH, kStreamKind, kCall);
        if (!target) return PF_Err_BAD_CALLBACK_PARAM;
        if (!target->instance || IsGroup(*target)) {
            return Refuse(host, kCall, "only an effect parameter's group is kept by this host");
        }
        *parentPH = NewStream(host, {target->layer, nullptr, target->instance, 0}, kCall);
        return PF_Err_NONE;
    });
}

}  // namespace

const AEGP_StreamSuite9& StreamSuite() {
    static const AEGP_StreamSuite9 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_IsStreamLegal),
        KNOTWELL_UNIMPLEMENTED(AEGP_CanVaryOverTime),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetValidInterpolations),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewLayerStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetEffectNumParamStreams),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewEffectStreamByIndex, GetNewEffectStreamByIndex),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewMaskStream, GetNewMaskStream),
        KNOTWELL_HOST_FUNCTION(AEGP_DisposeStream, DisposeStream),
        KNOTWELL_HOST_FUNCTION(AEGP_GetStreamName, GetStreamName),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamUnitsText),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamProperties),
        KNOTWELL_UNIMPLEMENTED(AEGP_IsStreamTimevarying),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamType),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewStreamValue, GetNewStreamValue),
        KNOTWELL_HOST_FUNCTION(AEGP_DisposeStreamValue, DisposeStreamValue),
        KNOTWELL_HOST_FUNCTION(AEGP_SetStreamValue, SetStreamValue),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetLayerStreamValue),
        KNOTWELL_HOST_FUNCTION(AEGP_GetExpressionState, GetExpressionState),
        KNOTWELL_HOST_FUNCTION(AEGP_SetExpressionState, SetExpressionState),
        KNOTWELL_HOST_FUNCTION(AEGP_GetExpression, GetExpression),
        KNOTWELL_HOST_FUNCTION(AEGP_SetExpression, SetExpression),
    };
    return suite;
}

const AEGP_DynamicStreamSuite2& DynamicStreamSuite2() {
    static const AEGP_DynamicStreamSuite2 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefForLayer),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamDepth),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamGroupingType),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNumStreamsInGroup),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetDynamicStreamFlags),
        KNOTWELL_HOST_FUNCTION(AEGP_SetDynamicStreamFlag, SetDynamicStreamFlag),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefByIndex),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefByMatchname),
        KNOTWELL_UNIMPLEMENTED(AEGP_DeleteStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_ReorderStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_DuplicateStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetStreamName),
        KNOTWELL_UNIMPLEMENTED(AEGP_CanAddStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_AddStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMatchName),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewParentStreamRef, GetNewParentStreamRef),
    };
    return suite;
}

const AEGP_DynamicStreamSuite5& DynamicStreamSuite5() {
    static const AEGP_DynamicStreamSuite5 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefForLayer),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefForMask),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamDepth),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetStreamGroupingType),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNumStreamsInGroup),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetDynamicStreamFlags),
        KNOTWELL_HOST_FUNCTION(AEGP_SetDynamicStreamFlag, SetDynamicStreamFlag),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefByIndex),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetNewStreamRefByMatchname),
        KNOTWELL_UNIMPLEMENTED(AEGP_DeleteStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_ReorderStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_DuplicateStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetStreamName),
        KNOTWELL_UNIMPLEMENTED(AEGP_CanAddStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_AddStream),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMatchName),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewParentStreamRef, GetNewParentStreamRef),
    };
    return suite;
}

}  // namespace knotwell::host
