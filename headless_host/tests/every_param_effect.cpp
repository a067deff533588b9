// A test effect that declares one parameter of each type the host models
// beyond the ones the Knotwell plug-ins use, registers a custom UI, at
// frame setup checks one out and asks the host whether to stop, and renders
// without smart render: PF_Cmd_RENDER copies the input layer to the output.
#include <cstring>

#include "frame/host/export.h"
#include "frame/host/pf_effect.h"

namespace {

PF_Err Add(PF_InData* in, PF_ParamType type, const char* name, PF_ParamDef def = {}) {
    def.param_type = type;
    std::strcpy(def.name, name);
    return in->inter.add_param(in->effect_ref, -1, &def);
}

PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef fixed{};
    fixed.u.fd.value = fixed.u.fd.dephault = 5 * PF_Fixed_ONE / 2;
    fixed.u.fd.valid_min = 0;
    fixed.u.fd.valid_max = 10 * PF_Fixed_ONE;
    PF_Err err = Add(in, PF_Param_GROUP_START, "Group");
    if (!err) err = Add(in, PF_Param_FIX_SLIDER, "Fixed", fixed);
    if (!err) err = Add(in, PF_Param_BUTTON, "Button");
    if (!err) err = Add(in, PF_Param_NO_DATA, "Nothing");
    if (!err) err = Add(in, PF_Param_GROUP_END, "Group end");
    PF_CustomUIInfo* ui = reinterpret_cast<PF_CustomUIInfo*>(&fixed);
    if (!err) err = in->inter.register_ui(in->effect_ref, ui);
    out->num_params = 6;
    return err;
}

PF_Err FrameSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef fixed{};
    PF_Err err = in->inter.checkout_param(in->effect_ref, 2, in->current_time, in->time_step, in->time_scale, &fixed);
    if (err) return err;
    const PF_Err abort = in->inter.abort(in->effect_ref);
    const PF_Err progress = in->inter.progress(in->effect_ref, 1, 2);
    in->utils->ansi.sprintf(out->return_msg, "fixed %d/65536 abort %d progress %d", fixed.u.fd.value, abort,
                            progress);
    return in->inter.checkin_param(in->effect_ref, &fixed);
}

PF_Err Render(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output) {
    PF_EffectWorld& input = params[0]->u.ld;
    in->utils->ansi.sprintf(out->return_msg, "render %dx%d", output->width, output->height);
    return in->utils->copy(in->effect_ref, &input, output, nullptr, nullptr);
}

}  // namespace

extern "C" KNOTWELL_EXPORT PF_Err EntryPointFunc(
    PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output, void*) {
    switch (cmd) {
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in, out);
        case PF_Cmd_FRAME_SETUP:
            return FrameSetup(in, out);
        case PF_Cmd_RENDER:
            return Render(in, out, params, output);
        default:
            return PF_Err_NONE;
    }
}
