// A minimal effect for driving the host in tests: what the real plug-ins
// do, in a few lines, through each callback the host offers. Legacy hosts
// (interface 12.x) are answered like the legacy plug-ins: no GLOBAL_SETDOWN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/host/aegp_suites.h"
#include "frame/host/export.h"
#include "frame/host/pf_smart_render.h"
#include "frame/host/pf_suites.h"
#include "frame/host/sp_basic_suite.h"

namespace {

// The pre-render record keeps the dispose function: the host hands the
// release function nothing but the handle.
struct PreRenderRecord {
    // Copied from the handle suite at pre-render, so that DeletePreRenderData can free the handle
    // even though it is given nothing but the handle.
    void (*dispose)(PF_Handle);
};

// Reads the dispose function stored inside the handle's own block and passes the handle to it.
// This works only for handles whose record PreRender filled in.
void DeletePreRenderData(void* data) {
    auto handle = static_cast<PF_Handle>(data);
    static_cast<PreRenderRecord*>(*handle)->dispose(handle);
}

template <class Suite>
const Suite* Acquire(PF_InData* in, const char* name, A_long version) {
    const void* table = nullptr;
    if (!in->pica_basicP || in->pica_basicP->AcquireSuite(name, version, &table) != kSPNoError) {
        return nullptr;
    }
    return static_cast<const Suite*>(table);
}

// Major version 13 counts as the current generation. Anything else, such as the legacy 12.x, gets
// older suite versions and no GLOBAL_SETDOWN cleanup.
bool Current(const PF_InData* in) { return in->version.major == 13; }

// Calls of "PF Handle Suite", acquired and given back around them; nothing
// happens without the suite.
template <class Call>
void WithHandles(PF_InData* in, Call call) {
    // Version 2 on current hosts and 1 on legacy ones, both used through the PF_HandleSuite1
    // layout. The same version is passed back to ReleaseSuite.
    const A_long version = Current(in) ? 2 : 1;
    const auto* handles = Acquire<PF_HandleSuite1>(in, kPFHandleSuite, version);
    if (!handles) return;
    call(*handles);
    in->pica_basicP->ReleaseSuite(kPFHandleSuite, version);
}

// Returns null when the handle suite cannot be had or the allocation fails.
PF_Handle NewHandle(PF_InData* in, A_HandleSize size) {
    PF_Handle handle = nullptr;
    WithHandles(in, [&](const PF_HandleSuite1& handles) { handle = handles.host_new_handle(size); });
    return handle;
}

void DisposeHandle(PF_InData* in, PF_Handle handle) {
    WithHandles(in, [&](const PF_HandleSuite1& handles) { handles.host_dispose_handle(handle); });
}

PF_Err GlobalSetup(PF_InData* in, PF_OutData* out) {
    // Without the utility suite the plug-in cannot register, so setup stops before allocating
    // anything.
    const auto* utility = Acquire<AEGP_UtilitySuite7>(in, kAEGPUtilitySuite, 7);
    if (!utility) return PF_Err_BAD_CALLBACK_PARAM;
    // The global handle holds the plug-in ID filled in by AEGP_RegisterWithAEGP. Chase and
    // MoveFirstVertex later read it back through in->global_data.
    PF_Handle global = NewHandle(in, sizeof(AEGP_PluginID));
    PF_Err err = global ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
    if (!err) {
        err = utility->AEGP_RegisterWithAEGP(nullptr, "Test", static_cast<AEGP_PluginID*>(*global));
    }
    in->pica_basicP->ReleaseSuite(kAEGPUtilitySuite, 7);
    // The handle is handed over even when registration fails; it is null only when the allocation
    // failed.
    out->global_data = global;
    out->out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
    // Declares 16-bit, smart render and float support, so the host may send SMART_PRE_RENDER and
    // SMART_RENDER at any of the three depths.
    out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
    return err;
}

PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    // A supervised slider makes the host send PF_Cmd_USER_CHANGED_PARAM when it changes, which
    // leads to ParamsChanged.
    def.flags = PF_ParamFlag_SUPERVISE;
    std::strcpy(def.name, "Amount");
    def.u.sd.value = 5;
    // Parameters are added in order: Amount at index 1, Mode at 2 and Where at 3. Each later add
    // runs only if the earlier ones succeeded.
    PF_Err err = in->inter.add_param(in->effect_ref, -1, &def);
    def = PF_ParamDef{};
    def.param_type = PF_Param_POPUP;
    def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
    std::strcpy(def.name, "Mode");
    // The popup names are separated by "|". The value 1 selects the first choice, "One", since
    // popup values count from 1.
    char choices[] = "One|Two|Three";
    def.u.pd.u.namesptr = choices;
    def.u.pd.num_choices = 3;
    def.u.pd.value = 1;
    if (!err) err = in->inter.add_param(in->effect_ref, -1, &def);
    def = PF_ParamDef{};
    def.param_type = PF_Param_POINT;
    std::strcpy(def.name, "Where");
    def.u.td.x_value = 3 * PF_Fixed_ONE;
    def.u.td.y_value = 4 * PF_Fixed_ONE;
    if (!err) err = in->inter.add_param(in->effect_ref, -1, &def);
    // The count 4 includes the input layer at index 0 along with the three parameters.
    out->num_params = 4;
    return err;
}

// Works on the project like the real plug-ins: with "Mode" on "Two" a
// pre-render raises "Amount" by one up to 8; on "Three" it flips "Amount"
// between 0 and 1, so the project never settles.
PF_Err Chase(PF_InData* in, A_long mode) {
    // Mode 1 ("One") leaves the project untouched and acquires no suites.
    if (mode < 2) return PF_Err_NONE;
    // Legacy hosts are asked for stream suite version 7, yet the calls made through it use the
    // AEGP_StreamSuite9 layout.
    const A_long stream_version = Current(in) ? 9 : 7;
    const auto* pf = Acquire<AEGP_PFInterfaceSuite1>(in, kAEGPPFInterfaceSuite, 1);
    const auto* streams = Acquire<AEGP_StreamSuite9>(in, kAEGPStreamSuite, stream_version);
    const auto* effects = Acquire<AEGP_EffectSuite3>(in, kAEGPEffectSuite, 3);
    PF_Err err = pf && streams && effects ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const AEGP_PluginID id = *static_cast<AEGP_PluginID*>(*in->global_data);
    const A_Time now{in->current_time, in->time_scale};
    AEGP_EffectRefH self = nullptr;
    AEGP_StreamRefH amount = nullptr;
    AEGP_StreamValue2 value{};
    if (!err) err = pf->AEGP_GetNewEffectForEffect(id, in->effect_ref, &self);
    // Stream index 1 is Amount, matching its place in ParamsSetup.
    if (!err) err = streams->AEGP_GetNewEffectStreamByIndex(id, self, 1, &amount);
    if (!err) err = streams->AEGP_GetNewStreamValue(id, amount, AEGP_LTimeMode_LayerTime, &now, true, &value);
    if (!err) {
        // With mode 2, 7 becomes 8 and 8 stays 8. With mode 3, 0 becomes 1 and 1 becomes 0, so
        // each pre-render changes Amount again.
        value.val.one_d = mode == 2 ? std::min(value.val.one_d + 1, 8.0) : 1 - value.val.one_d;
        err = streams->AEGP_SetStreamValue(id, amount, &value);
        // The fetched value is disposed whether or not the set succeeded.
        streams->AEGP_DisposeStreamValue(&value);
    }
    // Each stream, effect and suite is given back only if it was obtained, so a partial failure
    // still releases what was taken.
    if (amount) streams->AEGP_DisposeStream(amount);
    if (self) effects->AEGP_DisposeEffect(self);
    if (pf) in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
    if (streams) in->pica_basicP->ReleaseSuite(kAEGPStreamSuite, stream_version);
    if (effects) in->pica_basicP->ReleaseSuite(kAEGPEffectSuite, 3);
    return err;
}

// With "Mode" on "Two" the pre-render also moves the first vertex of the
// layer's first mask to the right, up to x = 8, as the vertex editor writes
// a mask. The current generation only.
PF_Err MoveFirstVertex(PF_InData* in) {
    // Legacy hosts skip the mask edit entirely and report success.
    if (!Current(in)) return PF_Err_NONE;
    const auto* pf = Acquire<AEGP_PFInterfaceSuite1>(in, kAEGPPFInterfaceSuite, 1);
    const auto* masks = Acquire<AEGP_LayerMaskSuite5>(in, kAEGPLayerMaskSuite, 5);
    const auto* outlines = Acquire<AEGP_MaskOutlineSuite3>(in, kAEGPMaskOutlineSuite, 3);
    const auto* streams = Acquire<AEGP_StreamSuite9>(in, kAEGPStreamSuite, 9);
    PF_Err err = pf && masks && outlines && streams ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const AEGP_PluginID id = *static_cast<AEGP_PluginID*>(*in->global_data);
    const A_Time now{in->current_time, in->time_scale};
    AEGP_LayerH layer = nullptr;
    A_long count = 0;
    AEGP_MaskRefH mask = nullptr;
    AEGP_StreamRefH path = nullptr;
    AEGP_StreamValue2 value{};
    if (!err) err = pf->AEGP_GetEffectLayer(in->effect_ref, &layer);
    if (!err) err = masks->AEGP_GetLayerNumMasks(layer, &count);
    // With no masks, `mask` stays null and the steps after it are skipped without an error.
    if (!err && count > 0) err = masks->AEGP_GetLayerMaskByIndex(layer, 0, &mask);
    if (!err && mask) err = streams->AEGP_GetNewMaskStream(id, mask, AEGP_MaskStream_OUTLINE, &path);
    const bool got = !err && path &&
                     streams->AEGP_GetNewStreamValue(id, path, AEGP_LTimeMode_LayerTime, &now, true, &value) == 0;
    AEGP_MaskVertex first{};
    if (got) err = outlines->AEGP_GetMaskOutlineVertexInfo(value.val.mask, 0, &first);
    // For example, x 5 becomes 6, 7.5 becomes 8, and at 8 nothing is written at all.
    if (got && !err && first.x < 8) {
        first.x = std::min(first.x + 1, 8.0);
        err = outlines->AEGP_SetMaskOutlineVertexInfo(value.val.mask, 0, &first);
        // Editing the outline changes only the fetched value; setting the stream value is what
        // puts it into the project.
        if (!err) err = streams->AEGP_SetStreamValue(id, path, &value);
    }
    if (got) streams->AEGP_DisposeStreamValue(&value);
    if (path) streams->AEGP_DisposeStream(path);
    if (mask) masks->AEGP_DisposeMask(mask);
    if (pf) in->pica_basicP->ReleaseSuite(kAEGPPFInterfaceSuite, 1);
    if (masks) in->pica_basicP->ReleaseSuite(kAEGPLayerMaskSuite, 5);
    if (outlines) in->pica_basicP->ReleaseSuite(kAEGPMaskOutlineSuite, 3);
    if (streams) in->pica_basicP->ReleaseSuite(kAEGPStreamSuite, 9);
    return err;
}

// The sequence data is a PF_State snapshot; a change of parameters takes a
// new one and greys out "Amount". "Amount" is held to 100, as a change the
// host takes; at 50 it becomes 51 without saying so, which the host leaves.
PF_Err ParamsChanged(PF_InData* in, PF_OutData* out, PF_ParamDef* params[]) {
    // params[1] is Amount. For example, 150 is clamped to 100 and flagged CHANGED_VALUE, while 50
    // becomes 51 with no flag raised.
    if (params[1]->u.sd.value > 100) {
        params[1]->u.sd.value = 100;
        params[1]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    } else if (params[1]->u.sd.value == 50) {
        params[1]->u.sd.value = 51;
    }
    const auto* utils = Acquire<PF_ParamUtilsSuite1>(in, kPFParamUtilsSuite, Current(in) ? 2 : 1);
    if (!utils) return PF_Err_BAD_CALLBACK_PARAM;
    PF_Boolean changed = 0;
    // Compares all current parameters with the PF_State snapshot in the sequence data, which
    // SEQUENCE_SETUP allocated. The snapshot is replaced only when something changed.
    PF_Err err = utils->PF_HasParamChanged(in->effect_ref, static_cast<PF_State*>(*in->sequence_data),
                                           PF_ParamIndex_CHECK_ALL, &changed);
    if (!err && changed) err = utils->PF_GetCurrentState(in->effect_ref, static_cast<PF_State*>(*in->sequence_data));
    // The copy is greyed out and renamed, leaving params[1] itself as the host passed it, apart
    // from the clamp above.
    PF_ParamDef amount = *params[1];
    amount.ui_flags |= PF_PUI_DISABLED;
    std::strcpy(amount.name, "Amount (off)");
    if (!err) err = utils->PF_UpdateParamUI(in->effect_ref, 1, &amount);
    in->pica_basicP->ReleaseSuite(kPFParamUtilsSuite, Current(in) ? 2 : 1);
    // Asks the host to redraw the controls, which takes up the UI change just made.
    out->out_flags |= PF_OutFlag_REFRESH_UI;
    return err;
}

// With "Amount" at kTellTails, the pre-render and the render tell the last
// members of every record the host hands them, so that the tests see the
// host's values there and the sanitizers see the records' whole size.
constexpr A_long kTellTails = 77;

A_long AmountNow(PF_InData* in) {
    PF_ParamDef amount{};
    // A failed checkout gives 0, which can never equal kTellTails, so the tail report is then
    // skipped.
    if (in->inter.checkout_param(in->effect_ref, 1, in->current_time, in->time_step, in->time_scale, &amount)) {
        return 0;
    }
    in->inter.checkin_param(in->effect_ref, &amount);
    return amount.u.sd.value;
}

void TellPreRenderTails(PF_InData* in, PF_OutData* out, const PF_PreRenderExtra* extra,
                        const PF_CheckoutResult& input) {
    const PF_PreRenderInput& request = *extra->input;
    // Writes, into one message, the last fields of PF_InData, of the utility callbacks, of the
    // pre-render input and of the checkout result, then the output's flags2. The GUID mix-in is
    // fed the whole request record.
    in->utils->ansi.sprintf(out->return_msg, "in %d %d | utils %d %d %d | pre %d %d %d %d | checkout %d %d | out %d",
                            in->shutter_phase, in->inter.reserved[12] != nullptr, in->utils->reserved,
                            in->utils->get_pixel_data16 != nullptr, in->utils->host_dispose_handle != nullptr,
                            request.gpu_data != nullptr, request.what_gpu, static_cast<int>(request.device_index),
                            extra->cb->GuidMixInPtr(in->effect_ref, sizeof request, &request), input.ref_height,
                            input.reserved[5], out->out_flags2);
}

void TellRenderTails(PF_InData* in, PF_OutData* out, const PF_SmartRenderExtra* extra, const PF_EffectWorld& output) {
    const PF_SmartRenderInput& request = *extra->input;
    // The render's request fields and the output world's dephault field.
    in->utils->ansi.sprintf(out->return_msg, "render %d %d %d | world %d", request.gpu_data != nullptr,
                            request.what_gpu, static_cast<int>(request.device_index), output.dephault);
}

PF_Err PreRender(PF_InData* in, PF_OutData* out, PF_PreRenderExtra* extra) {
    PF_ParamDef mode{};
    // Mode is read first because it decides whether the mask edit and the Amount change run.
    PF_Err err = in->inter.checkout_param(in->effect_ref, 2, in->current_time, in->time_step, in->time_scale, &mode);
    if (!err) err = in->inter.checkin_param(in->effect_ref, &mode);
    if (!err && mode.u.pd.value == 2) err = MoveFirstVertex(in);
    if (!err) err = Chase(in, mode.u.pd.value);
    PF_CheckoutResult input{};
    if (!err) {
        // Checks out layer parameter 0, the input, with the host's own output request, and keeps
        // its rectangles in `input`.
        err = extra->cb->checkout_layer(in->effect_ref, 0, 0, &extra->input->output_request, in->current_time,
                                        in->time_step, in->time_scale, &input);
    }
    PF_Handle record = nullptr;
    void (*dispose)(PF_Handle) = nullptr;
    // Both the new handle and the dispose function come from the same acquire of the handle suite.
    WithHandles(in, [&](const PF_HandleSuite1& handles) {
        record = handles.host_new_handle(sizeof(PreRenderRecord));
        dispose = handles.host_dispose_handle;
    });
    // Without a record the function returns out of memory, which replaces any error from the
    // earlier steps.
    if (!record) return PF_Err_OUT_OF_MEMORY;
    static_cast<PreRenderRecord*>(*record)->dispose = dispose;
    extra->output->pre_render_data = record;
    extra->output->delete_pre_render_data_func = DeletePreRenderData;
    // `input` starts zeroed, so after a failed checkout both result rectangles are empty.
    extra->output->result_rect = input.result_rect;
    extra->output->max_result_rect = input.max_result_rect;
    if (!err && AmountNow(in) == kTellTails) TellPreRenderTails(in, out, extra, input);
    return err;
}

// The input's middle pixel once more, through the sampling suite of its
// depth: it must be the one copied to the output.
template <class Pixel, class Suite, class Nearest>
PF_Err SampleMiddle(PF_InData* in, const char* name, Nearest Suite::*nearest, PF_EffectWorld* input,
                    const PF_EffectWorld* output) {
    const auto* suite = Acquire<Suite>(in, name, 1);
    if (!suite) return PF_Err_BAD_CALLBACK_PARAM;
    // Integer division picks the middle. For example, a 5 by 3 input gives (2, 1).
    const A_long x = input->width / 2, y = input->height / 2;
    PF_SampPB params{};
    params.src = input;
    Pixel sampled{};
    // The record is zeroed except for `src`, so this is a point sample at the exact pixel centre.
    PF_Err err = (suite->*nearest)(in->effect_ref, INT2FIX(x), INT2FIX(y), &params, &sampled);
    // Rows are found through rowbytes, because a row may be longer than width × pixel size.
    const auto* row = static_cast<const char*>(output->data) + static_cast<std::ptrdiff_t>(y) * output->rowbytes;
    if (!err && std::memcmp(&sampled, reinterpret_cast<const Pixel*>(row) + x, sizeof(Pixel)) != 0) {
        // A byte difference between the sampled pixel and the output's pixel is reported as
        // damaged data.
        err = PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    in->pica_basicP->ReleaseSuite(name, 1);
    return err;
}

PF_Err SampleMiddle(PF_InData* in, PF_PixelFormat format, PF_EffectWorld* input, const PF_EffectWorld* output) {
    // Any format other than the three known depths skips the check and succeeds.
    switch (format) {
        case PF_PixelFormat_ARGB32:
            return SampleMiddle<PF_Pixel8>(in, kPFSampling8Suite, &PF_Sampling8Suite1::nn_sample, input, output);
        case PF_PixelFormat_ARGB64:
            return SampleMiddle<PF_Pixel16>(in, kPFSampling16Suite, &PF_Sampling16Suite1::nn_sample16, input, output);
        case PF_PixelFormat_ARGB128:
            return SampleMiddle<PF_PixelFloat>(in, kPFSamplingFloatSuite, &PF_SamplingFloatSuite1::nn_sample_float,
                                               input, output);
        default:
            return PF_Err_NONE;
    }
}

// Clears the output and fills it grey with 8-bit colours at whatever depth
// it has, as published effects do, and checks that the grey arrived at
// that depth (16 bits: 128 * 32768 / 255; float: 128 / 255).
PF_Err FillGrey(PF_InData* in, PF_PixelFormat format, PF_EffectWorld* output) {
    const auto* fills = Acquire<PF_FillMatteSuite2>(in, kPFFillMatteSuite, 2);
    if (!fills) return PF_Err_BAD_CALLBACK_PARAM;
    // PF_Pixel is ordered alpha, red, green, blue: opaque, with 128 in each colour.
    const PF_Pixel grey{255, 128, 128, 128};
    // First the utility fill with no colour and no rect over the output, then the fill suite's
    // grey.
    PF_Err err = in->utils->fill(in->effect_ref, nullptr, nullptr, output);
    if (!err) err = fills->fill(in->effect_ref, &grey, nullptr, output);
    in->pica_basicP->ReleaseSuite(kPFFillMatteSuite, 2);
    bool arrived = true;
    // 128 × 32768 / 255 = 16448.25, so 16448 is expected.
    if (format == PF_PixelFormat_ARGB64) arrived = static_cast<const PF_Pixel16*>(output->data)->green == 16448;
    if (format == PF_PixelFormat_ARGB128) {
        // 128 / 255 ≈ 0.50196 is expected, within 1e-6.
        arrived = std::fabs(static_cast<const PF_PixelFloat*>(output->data)->green - 128 / 255.0f) < 1e-6f;
    }
    if (format == PF_PixelFormat_ARGB32) arrived = static_cast<const PF_Pixel8*>(output->data)->green == 128;
    // A fill error comes first. Otherwise a grey that did not arrive is reported as damaged data.
    return err ? err : arrived ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

PF_Err Render(PF_InData* in, PF_OutData* out, PF_SmartRenderExtra* extra) {
    PF_EffectWorld* input = nullptr;
    PF_EffectWorld* output = nullptr;
    // Parameter 0 is the input layer. Its pixels and the output are both checked out before
    // anything is drawn.
    PF_Err err = extra->cb->checkout_layer_pixels(in->effect_ref, 0, &input);
    if (!err) err = extra->cb->checkout_output(in->effect_ref, &output);
    const auto* worlds = Acquire<PF_WorldSuite2>(in, kPFWorldSuite, 2);
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    // Without the world suite, `format` stays INVALID. FillGrey then checks no depth and
    // SampleMiddle skips its check.
    if (!err && worlds) err = worlds->PF_GetPixelFormat(input, &format);
    if (!err) err = FillGrey(in, format, output);
    // The copy overwrites the grey, so the grey is checked before this line and the middle pixel
    // after it.
    if (!err) err = in->utils->copy(in->effect_ref, input, output, nullptr, nullptr);
    if (!err) err = SampleMiddle(in, format, input, output);
    if (worlds) in->pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
    if (!err && AmountNow(in) == kTellTails) TellRenderTails(in, out, extra, *output);
    if (err) {
        // On any error the host is asked to show the message, which carries the error code.
        out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        in->utils->ansi.sprintf(out->return_msg, "render failed: %d", err);
    }
    return err;
}

// Asks for what the host does not serve: a suite, twice, and a function.
PF_Err AskForTheAbsent(PF_InData* in) {
    // The unserved suite is asked for twice. Either attempt succeeding counts as damaged data; a
    // failed acquire needs no release.
    for (int i = 0; i < 2; ++i) {
        if (Acquire<PF_HandleSuite1>(in, "Knotwell Absent Suite", 1)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    // The function's result is cast to PF_Err and returned as the DO_DIALOG result.
    return static_cast<PF_Err>(in->utils->get_platform_data());
}

}  // namespace

// Dispatches each command to its handler; any command not listed succeeds without doing anything.
extern "C" KNOTWELL_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                                 PF_LayerDef*, void* extra) {
    switch (cmd) {
        case PF_Cmd_ABOUT:
            in->utils->ansi.sprintf(out->return_msg, "Test effect v%d", 1);
            return PF_Err_NONE;
        case PF_Cmd_GLOBAL_SETUP:
            return GlobalSetup(in, out);
        case PF_Cmd_DO_DIALOG:
            return AskForTheAbsent(in);
        case PF_Cmd_FRAME_SETUP:
            // Tells the tests what the host put into PF_InData.
            in->utils->ansi.sprintf(out->return_msg, "%d.%d %x %d %d %d", in->version.major, in->version.minor,
                                    static_cast<unsigned>(in->appl_id), in->quality, in->shutter_angle / PF_Fixed_ONE,
                                    in->num_params);
            return PF_Err_NONE;
        case PF_Cmd_GLOBAL_SETDOWN:
            // Only current hosts get the global handle freed.
            if (Current(in)) DisposeHandle(in, in->global_data);
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in, out);
        case PF_Cmd_SEQUENCE_RESETUP:
            // A new record in place of the one the host holds; the flags told.
            DisposeHandle(in, in->sequence_data);
            in->utils->ansi.sprintf(out->return_msg, "resetup flags %d", in->in_flags);
            [[fallthrough]];
        case PF_Cmd_SEQUENCE_SETUP:
            out->sequence_data = NewHandle(in, sizeof(PF_State));
            // The sequence data must be a block the size of PF_State, because ParamsChanged reads
            // and writes it as a PF_State snapshot.
            return out->sequence_data ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
        case PF_Cmd_SEQUENCE_SETDOWN:
            DisposeHandle(in, in->sequence_data);
            return PF_Err_NONE;
        case PF_Cmd_USER_CHANGED_PARAM:
            return ParamsChanged(in, out, params);
        case PF_Cmd_SMART_PRE_RENDER:
            return PreRender(in, out, static_cast<PF_PreRenderExtra*>(extra));
        case PF_Cmd_SMART_RENDER:
            return Render(in, out, static_cast<PF_SmartRenderExtra*>(extra));
        default:
            return PF_Err_NONE;
    }
}
