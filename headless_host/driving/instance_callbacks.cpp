// The host side of the callbacks an instance's plug-in makes about its
// parameters: adding them at setup, checking them out and in, changing how
// they are shown, and the parameter state.
#include "headless_host/driving/effect_instance.h"

#include <cstring>
#include <optional>

#include "headless_host/driving/callbacks.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/expression_guard.h"
#include "headless_host/host.h"

namespace knotwell::host {

namespace {

// PF_State as this host fills it: a tag, the instance, the change count
// and a check word, so that a foreign or damaged record is recognised.
constexpr A_long kStateTag = 0x4B575354;  // "KWST"
constexpr A_long kStateCheck = 0x5A5A5A5A;

// A layer's position in the composition, from 1 (0: not in it).
double PositionOf(const model::Composition& comp, const model::Layer& layer) {
    const std::size_t index = model::LayerIndex(comp, layer);
    return index < comp.layers.size() ? static_cast<double>(index + 1) : 0.0;
}

// Whether a parameter counts for a selector of the parameters as a whole;
// PF_ParamIndex_NONE names none of them.
bool CountsFor(PF_ParamIndex selector, const PF_ParamDef& def) {
    switch (selector) {
        case PF_ParamIndex_CHECK_ALL:
            return true;
        case PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS:
            return def.param_type != PF_Param_LAYER;
        case PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE:
            return (def.flags & PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED) == 0;
        default:
            return false;
    }
}

}  // namespace

PF_Err EffectInstance::AddParam(PF_ParamIndex index, const PF_ParamDef& def) {
    if (!InCommand(PF_Cmd_PARAMS_SETUP)) return PF_Err_INVALID_CALLBACK;
    if (index != -1 && index != num_params()) return PF_Err_INVALID_INDEX;
    const std::optional<model::StreamValue> value = DeclaredValue(def,
                                                                  PositionOf(host_.project().composition(), layer_));
    if (!value) {
        host_.RecordRefusal("parameter " + std::to_string(num_params()) + " \"" +
                            std::string(def.name, strnlen(def.name, sizeof def.name)) + "\" of type " +
                            ParamTypeName(def.param_type));
        return PF_Err_UNRECOGNIZED_PARAM_TYPE;
    }
    PF_ParamDef copy = def;
    // The texts may live on the plug-in's stack: keep our own copies.
    if (copy.param_type == PF_Param_POPUP && copy.u.pd.u.namesptr) {
        copy.u.pd.u.namesptr = texts_.emplace_back(copy.u.pd.u.namesptr).c_str();
    } else if (copy.param_type == PF_Param_CHECKBOX && copy.u.bd.u.nameptr) {
        copy.u.bd.u.nameptr = texts_.emplace_back(copy.u.bd.u.nameptr).c_str();
    } else if (copy.param_type == PF_Param_ARBITRARY_DATA) {
        if (const PF_Err err = AddArbitrary(copy)) return err;
    }
    params_.push_back(copy);
    const std::string name(def.name, strnlen(def.name, sizeof def.name));
    ui_.push_back({name, def.ui_flags, false});
    changed_at_.push_back(0);
    effect_.params.push_back({name, model::Stream(*value, CanVaryInTime(def))});
    return PF_Err_NONE;
}

void EffectInstance::CheckParamCount(A_long declared_by_plugin) {
    if (declared_by_plugin != num_params()) {
        host_.ledger().RecordFault("PARAMS_SETUP: num_params " + std::to_string(declared_by_plugin) + " but " +
                                   std::to_string(num_params()) + " parameters added (with the input layer)");
    }
}

PF_Err EffectInstance::CheckoutParam(PF_ParamIndex index, A_long time, PF_ParamDef* param) {
    if (!param) return PF_Err_BAD_CALLBACK_PARAM;
    if (index < 0 || index >= num_params()) return PF_Err_INVALID_INDEX;
    const PF_Err err = GuardExpression(host_, [&] { *param = ParamAt(index, time); });
    if (err != PF_Err_NONE) return err;
    if (param->param_type == PF_Param_ARBITRARY_DATA) {
        return ArbCopy(*this, *param, Definition(index).u.arb_d.value, &param->u.arb_d.value);
    }
    if (param->param_type != PF_Param_LAYER) return PF_Err_NONE;
    PF_EffectWorld* pixels = nullptr;
    if (const PF_Err pixels_err = LayerPixels(index, time, &pixels)) return pixels_err;
    if (pixels) param->u.ld = *pixels;
    return PF_Err_NONE;
}

void EffectInstance::CheckinParam(const PF_ParamDef& param) {
    if (param.param_type == PF_Param_ARBITRARY_DATA && param.u.arb_d.value) {
        ArbDispose(*this, param, param.u.arb_d.value);
    }
}

PF_Err EffectInstance::UpdateParamUi(PF_ParamIndex index, const PF_ParamDef& def) {
    if (index < 0 || index >= num_params()) return PF_Err_INVALID_INDEX;
    if (def.param_type != params_[static_cast<std::size_t>(index)].param_type) {
        host_.ledger().RecordFault("PF_UpdateParamUI: parameter " + std::to_string(index) + " given with type " +
                                   std::to_string(def.param_type) + ", declared " +
                                   std::to_string(params_[static_cast<std::size_t>(index)].param_type));
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    ParamUi& shown = ui(index);
    shown.name.assign(def.name, strnlen(def.name, sizeof def.name));
    shown.ui_flags = def.ui_flags;
    return PF_Err_NONE;
}

PF_State EffectInstance::CurrentState() const {
    return PF_State{{kStateTag, serial_, changes_, kStateTag ^ serial_ ^ changes_ ^ kStateCheck}};
}

PF_Err EffectInstance::HasChangedSince(const PF_State& state, PF_ParamIndex index, PF_Boolean* changed) const {
    const A_long* word = state.reserved;
    if (!changed) return PF_Err_BAD_CALLBACK_PARAM;
    // A cleared record stands for "no state taken yet": everything changed.
    if (word[0] == 0 && word[1] == 0 && word[2] == 0 && word[3] == 0) {
        *changed = true;
        return PF_Err_NONE;
    }
    if (word[0] != kStateTag || word[1] != serial_ || word[2] > changes_ ||
        word[3] != (word[0] ^ word[1] ^ word[2] ^ kStateCheck)) {
        host_.ledger().RecordFault(
            "PF_HasParamChanged: the PF_State was not made by "
            "PF_GetCurrentState for this instance");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const auto changed_since = [&](PF_ParamIndex i) { return changed_at_[static_cast<std::size_t>(i)] > word[2]; };
    if (index >= 0 && index < num_params()) {
        *changed = changed_since(index);
        return PF_Err_NONE;
    }
    if (index < PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE || index > PF_ParamIndex_NONE) return PF_Err_INVALID_INDEX;
    *changed = false;
    for (PF_ParamIndex i = 0; i < num_params() && !*changed; ++i) {
        *changed = CountsFor(index, params_[static_cast<std::size_t>(i)]) && changed_since(i);
    }
    return PF_Err_NONE;
}

}  // namespace knotwell::host
