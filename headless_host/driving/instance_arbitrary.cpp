// Arbitrary-data values: set from flattened bytes through the plug-in's
// own callbacks, flattened with the sequence data and made again at the
// resetup, disposed once the instance is set down.
#include "headless_host/driving/effect_instance.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "headless_host/driving/callbacks.h"
#include "headless_host/host.h"

namespace knotwell::host {

PF_ParamDef& EffectInstance::ArbitraryDefinition(PF_ParamIndex index) {
    if (index < 1 || index >= num_params() ||
        params_[static_cast<std::size_t>(index)].param_type != PF_Param_ARBITRARY_DATA) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " holds no arbitrary data");
    }
    return params_[static_cast<std::size_t>(index)];
}

bool EffectInstance::SetArbitrary(PF_ParamIndex index, const FlatBytes& bytes) {
    PF_ParamDef& def = ArbitraryDefinition(index);
    PF_ArbitraryH made = nullptr;
    if (ArbUnflatten(*this, def, bytes, &made) != PF_Err_NONE) {
        throw std::invalid_argument("the effect refuses the bytes of parameter " + std::to_string(index));
    }
    const std::optional<PF_ArbCompareResult> compared = ArbCompare(*this, def, def.u.arb_d.value, made);
    const bool changed = compared != PF_ArbCompare_EQUAL;
    // The value the host keeps is the one that stays; the other is let go.
    if (changed) std::swap(def.u.arb_d.value, made);
    ArbDispose(*this, def, made);
    if (changed) {
        ParamChanged(index);
        host_.project().NoteChange();
    }
    return changed;
}

std::optional<FlatBytes> EffectInstance::FlatArbitrary(PF_ParamIndex index) {
    const PF_ParamDef& def = ArbitraryDefinition(index);
    return ArbFlatten(*this, def, def.u.arb_d.value);
}

std::optional<std::string> EffectInstance::PrintArbitrary(PF_ParamIndex index) {
    const PF_ParamDef& def = ArbitraryDefinition(index);
    return ArbPrint(*this, def, def.u.arb_d.value);
}

Reply EffectInstance::SequenceFlatten() {
    const Reply reply = Send(PF_Cmd_SEQUENCE_FLATTEN);
    flat_arbitrary_.clear();
    for (PF_ParamIndex index = 1; index < num_params(); ++index) {
        if (params_[static_cast<std::size_t>(index)].param_type != PF_Param_ARBITRARY_DATA) continue;
        if (std::optional<FlatBytes> bytes = FlatArbitrary(index)) flat_arbitrary_[index] = std::move(*bytes);
    }
    return reply;
}

Reply EffectInstance::SequenceResetup(PF_InFlags in_flags) {
    const Reply reply = Send(PF_Cmd_SEQUENCE_RESETUP, nullptr, in_flags);
    for (const auto& [index, bytes] : flat_arbitrary_) {
        PF_ParamDef& def = params_[static_cast<std::size_t>(index)];
        PF_ArbitraryH made = nullptr;
        if (ArbUnflatten(*this, def, bytes, &made) != PF_Err_NONE) continue;
        std::swap(def.u.arb_d.value, made);
        ArbDispose(*this, def, made);
    }
    flat_arbitrary_.clear();
    return reply;
}

void EffectInstance::DisposeArbitraryValues() {
    for (PF_ParamDef& def : params_) {
        if (def.param_type != PF_Param_ARBITRARY_DATA) continue;
        for (PF_ArbitraryH* handle : {&def.u.arb_d.value, &def.u.arb_d.dephault}) {
            if (*handle) ArbDispose(*this, def, *handle);
            *handle = nullptr;
        }
    }
}

// The host keeps the default the plug-in declared (its new function makes
// one when it declared none) and a copy of it as the value.
PF_Err EffectInstance::AddArbitrary(PF_ParamDef& def) {
    PF_ArbitraryDef& arb = def.u.arb_d;
    if (!arb.dephault) {
        if (const PF_Err err = ArbNew(*this, def, &arb.dephault)) return err;
    }
    const PF_Err err = ArbCopy(*this, def, arb.dephault, &arb.value);
    if (err != PF_Err_NONE) {
        ArbDispose(*this, def, arb.dephault);
        arb.dephault = nullptr;
    }
    return err;
}

}  // namespace knotwell::host
