// "AEGP PF Interface Suite" 1: from an effect_ref to the project, its time
// and the camera it is seen through.
#include <algorithm>
#include <cmath>

#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/aegp_support.h"
#include "headless_host/suites/host_function.h"

namespace knotwell::host {

namespace {

EffectInstance* InstanceFor(Host& host, PF_ProgPtr effect_ref, const char* call) {
    EffectInstance* instance = host.InstanceOf(effect_ref);
    if (!instance) Refuse(host, call, "unknown effect_ref " + Ledger::IdOf(effect_ref));
    return instance;
}

// The layer needs no disposal: it belongs to the project.
A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH) {
    return AegpCall("AEGP_GetEffectLayer", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetEffectLayer", {layerPH})) return err;
        EffectInstance* instance = InstanceFor(host, effect_ref, "AEGP_GetEffectLayer");
        if (!instance) return PF_Err_BAD_CALLBACK_PARAM;
        *layerPH = reinterpret_cast<AEGP_LayerH>(&instance->layer());
        return PF_Err_NONE;
    });
}

A_Err GetNewEffectForEffect(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effectPH) {
    return AegpCall("AEGP_GetNewEffectForEffect", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetNewEffectForEffect", {effectPH}, plugin_id)) return err;
        EffectInstance* instance = InstanceFor(host, effect_ref, "AEGP_GetNewEffectForEffect");
        if (!instance) return PF_Err_BAD_CALLBACK_PARAM;
        *effectPH = NewEffectRef(host, *instance, "AEGP_GetNewEffectForEffect");
        return PF_Err_NONE;
    });
}

// Effect time is the layer's time; the layer starts at `start` in the
// composition. The answer keeps the scale asked in.
A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale, A_Time* comp_time) {
    return AegpCall("AEGP_ConvertEffectToCompTime", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_ConvertEffectToCompTime", {comp_time})) return err;
        EffectInstance* instance = InstanceFor(host, effect_ref, "AEGP_ConvertEffectToCompTime");
        if (!instance) return PF_Err_BAD_CALLBACK_PARAM;
        if (time_scale == 0) return Refuse(host, "AEGP_ConvertEffectToCompTime", "time scale 0");
        const double start = static_cast<double>(instance->layer().start) * time_scale /
                             host.project().composition().time_scale;
        *comp_time = {static_cast<A_long>(what_time + std::llround(start)), time_scale};
        return PF_Err_NONE;
    });
}

// The project has no cameras: the composition is seen without one, which
// the host answers with a null camera layer.
A_Err GetEffectCamera(PF_ProgPtr effect_ref, const A_Time*, AEGP_LayerH* camera_layer) {
    return AegpCall("AEGP_GetEffectCamera", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetEffectCamera", {camera_layer})) return err;
        if (!InstanceFor(host, effect_ref, "AEGP_GetEffectCamera")) return PF_Err_BAD_CALLBACK_PARAM;
        *camera_layer = nullptr;
        return PF_Err_NONE;
    });
}

// Without a camera the layer is not moved (identity) and its image plane
// is its own size, seen from the distance of the default camera (a 50 mm
// lens on 36 mm film across the layer's width).
A_Err GetEffectCameraMatrix(PF_ProgPtr effect_ref, const A_Time*, A_Matrix4* matrix, A_FpLong* distance,
                            A_short* plane_width, A_short* plane_height) {
    return AegpCall("AEGP_GetEffectCameraMatrix", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetEffectCameraMatrix",
                                        {matrix, distance, plane_width, plane_height})) {
            return err;
        }
        EffectInstance* instance = InstanceFor(host, effect_ref, "AEGP_GetEffectCameraMatrix");
        if (!instance) return PF_Err_BAD_CALLBACK_PARAM;
        *matrix = A_Matrix4{};
        for (int i = 0; i < 4; ++i) matrix->mat[i][i] = 1;
        const auto side = [](A_long pixels) { return static_cast<A_short>(std::clamp<A_long>(pixels, 0, 32767)); };
        *plane_width = side(instance->layer().width);
        *plane_height = side(instance->layer().height);
        *distance = instance->layer().width * 50.0 / 36.0;
        return PF_Err_NONE;
    });
}

}  // namespace

const AEGP_PFInterfaceSuite1& PFInterfaceSuite() {
    static const AEGP_PFInterfaceSuite1 suite{
        KNOTWELL_HOST_FUNCTION(AEGP_GetEffectLayer, GetEffectLayer),
        KNOTWELL_HOST_FUNCTION(AEGP_GetNewEffectForEffect, GetNewEffectForEffect),
        KNOTWELL_HOST_FUNCTION(AEGP_ConvertEffectToCompTime, ConvertEffectToCompTime),
        KNOTWELL_HOST_FUNCTION(AEGP_GetEffectCamera, GetEffectCamera),
        KNOTWELL_HOST_FUNCTION(AEGP_GetEffectCameraMatrix, GetEffectCameraMatrix),
    };
    return suite;
}

}  // namespace knotwell::host
