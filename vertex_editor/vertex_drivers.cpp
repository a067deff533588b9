#include "vertex_editor/vertex_drivers.h"

#include <array>
#include <cmath>

#include "frame/aegp_refs.h"
#include "frame/memory_text.h"
#include "frame/param_values.h"
#include "frame/utf8.h"
#include "vertex_editor/params.h"

namespace knotwell {
namespace {

// The vertex an active instance drives on mask `mask_index`, or none (-1):
// it drives one when its raw "Index" names the mask and its "ON" box is
// set. Expressions on these three are not looked at: the raw values decide.
PF_Err DrivenVertex(const ActionContext& action, AEGP_EffectRefH instance, A_long mask_index, A_long* vertex,
                    bool* drives) {
    constexpr bool kPreExpression = true;
    constexpr PF_ParamIndex kChoice[] = {kKnotwellIndex, kKnotwellOn};
    constexpr PF_ParamIndex kVertex[] = {kKnotwellNo};
    std::array<AEGP_StreamVal2, kKnotwellParamCount> raw{};
    *drives = false;
    PF_Err err = ReadParams(action.suites, action.plugin_id, instance, action.now, kPreExpression, kChoice, raw);
    if (err || raw[kKnotwellIndex].one_d != mask_index || raw[kKnotwellOn].one_d == 0.0) return err;
    err = ReadParams(action.suites, action.plugin_id, instance, action.now, kPreExpression, kVertex, raw);
    if (err) return err;
    // "No" holds whole numbers; rounded, a value a stream holds a hair off
    // one still names it.
    *vertex = static_cast<A_long>(std::trunc(raw[kKnotwellNo].one_d + 0.5));
    *drives = true;
    return PF_Err_NONE;
}

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
}

}  // namespace

PF_Err ForEachVertexDriver(const ActionContext& action, AEGP_InstalledEffectKey knotwell, UnreadableKey unreadable,
                           A_long mask_index, const VisitDriver& visit, const std::function<bool()>& done) {
    return ForEachActiveInstance(
        action, knotwell, unreadable,
        [&](AEGP_EffectRefH instance, AEGP_EffectIndex index) {
            A_long vertex = 0;
            bool drives = false;
            PF_Err err = DrivenVertex(action, instance, mask_index, &vertex, &drives);
            if (!err && drives) err = visit(instance, index, vertex);
            return err;
        },
        done);
}

PF_Err InstanceName(const ActionContext& action, AEGP_EffectRefH instance, std::u16string* name) {
    const suite::Stream* streams = action.suites.StreamSuite();
    // Had before the name is: a suite that cannot be had must not strand it.
    const AEGP_MemorySuite1* memory = action.suites.MemorySuite();
    StreamRef control(streams->AEGP_DisposeStream);
    StreamRef group(streams->AEGP_DisposeStream);
    AEGP_MemHandle text = nullptr;
    PF_Err err = streams->AEGP_GetNewEffectStreamByIndex(action.plugin_id, instance, kKnotwellIndex, control.out());
    if (!err) {
        err = action.suites.DynamicStreamSuite()->AEGP_GetNewParentStreamRef(action.plugin_id, control.get(),
                                                                             group.out());
    }
    if (!err) err = streams->AEGP_GetStreamName(action.plugin_id, group.get(), false, &text);
    if (!err) err = TakeText(memory, text, name);
    KeepFirst(err, group.Release());
    KeepFirst(err, control.Release());
    return err;
}

PF_Err FindEarlierDriver(const ActionContext& action, A_long mask_index, A_long vertex, LeftVertex* left) {
    *left = LeftVertex{mask_index, vertex, {}, {}};
    AEGP_InstalledEffectKey knotwell = AEGP_InstalledEffectKey_NONE;
    PF_Err err = action.suites.EffectSuite3()->AEGP_GetInstalledKeyFromLayerEffect(action.self, &knotwell);
    // The first instance that names the vertex drives it; the walk ends
    // there.
    bool first_found = false;
    std::u16string first;
    if (!err) {
        // Without an effect's key there is no telling whether it drives the
        // vertex first: the link ends with the host's code.
        err = ForEachVertexDriver(
            action, knotwell, UnreadableKey::kFails, mask_index,
            [&](AEGP_EffectRefH instance, AEGP_EffectIndex, A_long driven) -> PF_Err {
                if (driven != vertex) return PF_Err_NONE;
                first_found = true;
                return InstanceName(action, instance, &first);
            },
            [&] { return first_found; });
    }
    // An instance knows itself among the layer's only by the name the
    // panel shows, as the mask's expression does.
    if (!err && first_found) err = InstanceName(action, action.self, &left->name);
    if (!err && first_found && first != left->name) left->winner = first;
    return err;
}

void WriteLeftToNotice(const PF_InData* in_data, PF_OutData* out_data, const LeftVertex& left) {
    std::string text = "Knotwell \"" + Utf8(left.name) + "\" leaves vertex " + std::to_string(left.vertex) +
                       " of mask " + std::to_string(left.mask) + " to \"" + Utf8(left.winner) +
                       "\", the first Knotwell in the Effect Controls panel that drives it.";
    // Cut to what return_msg holds, never inside a character.
    if (text.size() > PF_MAX_EFFECT_MSG_LEN) {
        std::size_t end = PF_MAX_EFFECT_MSG_LEN;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
    }
    in_data->utils->ansi.sprintf(out_data->return_msg, "%s", text.c_str());
}

}  // namespace knotwell
