// A test effect that changes what it renders, so that a chain shows each
// effect's input is the one before it's output: without smart render and
// in 8 bits only, PF_Cmd_RENDER inverts the colour of the input
// (premultiplied: alpha minus each channel). With its "Fail" box checked
// it answers the render with an error instead. Its 198 "Level" sliders
// change nothing: they make it an effect of 200 parameters, as some
// published effects are. Built a second time with INVERT_OUT_FLAGS2
// claiming float colour, which a host gives only to smart-rendering
// effects.
#include <cstring>

#include "frame/host/export.h"
#include "frame/host/pf_effect.h"

#ifndef INVERT_OUT_FLAGS2
#define INVERT_OUT_FLAGS2 0
#endif

namespace {

PF_Err Invert(void*, A_long, A_long, PF_Pixel8* in, PF_Pixel8* out) {
    *out = {in->alpha, static_cast<A_u_char>(in->alpha - in->red), static_cast<A_u_char>(in->alpha - in->green),
            static_cast<A_u_char>(in->alpha - in->blue)};
    return PF_Err_NONE;
}

constexpr A_long kParams = 200;

PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef fail{};
    fail.param_type = PF_Param_CHECKBOX;
    std::strcpy(fail.name, "Fail");
    PF_Err err = in->inter.add_param(in->effect_ref, -1, &fail);
    for (A_long index = 2; !err && index < kParams; ++index) {
        PF_ParamDef level{};
        level.param_type = PF_Param_SLIDER;
        in->utils->ansi.sprintf(level.name, "Level %d", index);
        level.u.sd.valid_max = level.u.sd.slider_max = 100;
        err = in->inter.add_param(in->effect_ref, -1, &level);
    }
    out->num_params = kParams;
    return err;
}

PF_Err Render(PF_InData* in, PF_ParamDef* params[], PF_LayerDef* output) {
    if (params[1]->u.bd.value) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    return in->utils->iterate(in, 0, output->height, &params[0]->u.ld, nullptr, nullptr, &Invert, output);
}

}  // namespace

extern "C" KNOTWELL_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                                 PF_LayerDef* output, void*) {
    switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out->out_flags2 = INVERT_OUT_FLAGS2;
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in, out);
        case PF_Cmd_RENDER:
            return Render(in, params, output);
        default:
            return PF_Err_NONE;
    }
}
