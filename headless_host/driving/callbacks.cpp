#include "headless_host/driving/callbacks.h"

#include "headless_host/driving/instance_call.h"
#include "headless_host/suites/host_function.h"

namespace knotwell::host {

namespace {

constexpr const char* kParamCheckout = "param checkout";

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
    return CallOnInstance("add_param", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        return def ? instance.AddParam(index, *def) : PF_Err_BAD_CALLBACK_PARAM;
    });
}

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long, A_u_long,
                     PF_ParamDef* param) {
    return CallOnInstance("checkout_param", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        const PF_Err err = instance.CheckoutParam(index, what_time, param);
        if (err == PF_Err_NONE) Host::Active().ledger().Open(kParamCheckout, param, "checkout_param");
        return err;
    });
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
    return CallOnInstance(
        "checkin_param", effect_ref,
        [&](EffectInstance& instance) -> PF_Err {
            if (!Host::Active().ledger().Close(kParamCheckout, param, "checkin_param")) {
                return PF_Err_BAD_CALLBACK_PARAM;
            }
            instance.CheckinParam(*param);
            return PF_Err_NONE;
        },
        CallKind::kGiveBack);
}

PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* request,
                     A_long, A_long, A_u_long, PF_CheckoutResult* result) {
    return CallOnInstance("checkout_layer", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        return request ? instance.CheckoutLayer(index, checkout_id, result) : PF_Err_BAD_CALLBACK_PARAM;
    });
}

// This host keeps no cache of rendered frames, so there is nothing to key:
// the bytes are only checked to be there.
PF_Err GuidMixInPtr(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf) {
    return CallOnInstance("GuidMixInPtr", effect_ref, [&](EffectInstance&) {
        return buf || buf_size == 0 ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    });
}

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels) {
    return CallOnInstance("checkout_layer_pixels", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        return instance.CheckoutLayerPixels(checkout_id, pixels);
    });
}

PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
    return CallOnInstance("checkin_layer_pixels", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        PF_EffectWorld* ignored = nullptr;
        return instance.CheckoutLayerPixels(checkout_id, &ignored);
    });
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
    return CallOnInstance("checkout_output", effect_ref,
                          [&](EffectInstance& instance) -> PF_Err { return instance.CheckoutOutput(output); });
}

// Nobody cancels a render here.
PF_Err Abort(PF_ProgPtr effect_ref) {
    return CallOnInstance("abort", effect_ref, [](EffectInstance&) { return PF_Err_NONE; });
}

PF_Err Progress(PF_ProgPtr effect_ref, A_long, A_long) {
    return CallOnInstance("progress", effect_ref, [](EffectInstance&) { return PF_Err_NONE; });
}

// No panel to draw in: the registration is taken and nothing is drawn.
PF_Err RegisterUi(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info) {
    return CallOnInstance("register_ui", effect_ref,
                          [&](EffectInstance&) { return cust_info ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; });
}

}  // namespace

const PF_InteractCallbacks& InteractCallbacks() {
    static const PF_InteractCallbacks callbacks = [] {
        PF_InteractCallbacks filled{
            KNOTWELL_HOST_FUNCTION(checkout_param, CheckoutParam),
            KNOTWELL_HOST_FUNCTION(checkin_param, CheckinParam),
            KNOTWELL_HOST_FUNCTION(add_param, AddParam),
            KNOTWELL_HOST_FUNCTION(abort, Abort),
            KNOTWELL_HOST_FUNCTION(progress, Progress),
            KNOTWELL_HOST_FUNCTION(register_ui, RegisterUi),
            KNOTWELL_UNIMPLEMENTED(checkout_layer_audio),
            KNOTWELL_UNIMPLEMENTED(checkin_layer_audio),
            KNOTWELL_UNIMPLEMENTED(get_audio_data),
            .reserved = {},
        };
        FillUnnamedSlots<"inter", 9>(filled.reserved);
        return filled;
    }();
    return callbacks;
}

PF_PreRenderCallbacks& PreRenderCallbacks() {
    static PF_PreRenderCallbacks callbacks{
        KNOTWELL_HOST_FUNCTION(checkout_layer, CheckoutLayer),
        KNOTWELL_HOST_FUNCTION(GuidMixInPtr, GuidMixInPtr),
    };
    return callbacks;
}

PF_SmartRenderCallbacks& SmartRenderCallbacks() {
    static PF_SmartRenderCallbacks callbacks{
        KNOTWELL_HOST_FUNCTION(checkout_layer_pixels, CheckoutLayerPixels),
        KNOTWELL_HOST_FUNCTION(checkin_layer_pixels, CheckinLayerPixels),
        KNOTWELL_HOST_FUNCTION(checkout_output, CheckoutOutput),
    };
    return callbacks;
}

}  // namespace knotwell::host
