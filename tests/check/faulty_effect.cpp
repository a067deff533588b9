// An effect with one fault, for the check's tests, built once for each
// FAULTY_FAULT: leaking a handle at global setup, crashing at render right
// after asking for a suite the host does not serve, or writing one pixel
// past its output image at render. Like the test effect,
// it reports smart rendering only.
#include <cstdint>
#include <cstdlib>

#include "frame/host/export.h"
#include "frame/host/pf_smart_render.h"
#include "frame/host/sp_basic_suite.h"

#define FAULTY_LEAKS 1
#define FAULTY_CRASHES 2
#define FAULTY_OVERRUNS 3

namespace {

constexpr int kFault = FAULTY_FAULT;

// The first pixel after the last row, where a loop running to y <= height
// writes.
void WritePastOutput(PF_InData* in, PF_SmartRenderExtra* extra) {
    PF_EffectWorld* output = nullptr;
    if (extra->cb->checkout_output(in->effect_ref, &output) != PF_Err_NONE) return;
    auto* past = static_cast<char*>(output->data) + static_cast<std::ptrdiff_t>(output->rowbytes) * output->height;
    *reinterpret_cast<volatile std::uint32_t*>(past) = 0xFFFFFFFFu;
}

}  // namespace

extern "C" KNOTWELL_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef*[],
                                                 PF_LayerDef*, void* extra) {
    switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out->out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
            out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
            if (kFault == FAULTY_LEAKS) in->utils->host_new_handle(16);
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            out->num_params = 1;
            return PF_Err_NONE;
        case PF_Cmd_SMART_RENDER:
            if (kFault == FAULTY_CRASHES) {
                const void* suite = nullptr;
                in->pica_basicP->AcquireSuite("Faulty Missing Suite", 1, &suite);
                std::abort();
            }
            if (kFault == FAULTY_OVERRUNS) WritePastOutput(in, static_cast<PF_SmartRenderExtra*>(extra));
            return PF_Err_NONE;
        default:
            return PF_Err_NONE;
    }
}
