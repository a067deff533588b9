// "PF AngleParamSuite", "PF ColorParamSuite" and "PF PointParamSuite" 1: a
// checked-out parameter's value at full precision. This host keeps angles
// and points in the 16.16 fixed point it hands out and colours at 8 bits,
// so full precision is that value, exactly.
#include "headless_host/driving/instance_call.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

constexpr A_FpLong kFixedOne = 65536.0;

// `def` of `type`, or the function's error.
template <class Out, class Read>
PF_Err ReadValue(const char* name, PF_ProgPtr effect_ref, const PF_ParamDef* def, PF_ParamType type, Out* out,
                 Read read) {
    return CallOnInstance(name, effect_ref, [&](EffectInstance&) -> PF_Err {
        if (!def || !out || def->param_type != type) return PF_Err_BAD_CALLBACK_PARAM;
        *out = read(def->u);
        return PF_Err_NONE;
    });
}

PF_Err AngleValue(PF_ProgPtr effect_ref, const PF_ParamDef* def, A_FpLong* value) {
    return ReadValue("PF_GetFloatingPointValueFromAngleDef", effect_ref, def, PF_Param_ANGLE, value,
                     [](const PF_ParamDefUnion& u) { return u.ad.value / kFixedOne; });
}

PF_Err ColorValue(PF_ProgPtr effect_ref, const PF_ParamDef* def, PF_PixelFloat* color) {
    return ReadValue("PF_GetFloatingPointColorFromColorDef", effect_ref, def, PF_Param_COLOR, color,
                     [](const PF_ParamDefUnion& u) {
                         const PF_Pixel& c = u.cd.value;
                         return PF_PixelFloat{c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f};
                     });
}

PF_Err PointValue(PF_ProgPtr effect_ref, const PF_ParamDef* def, A_FloatPoint* point) {
    return ReadValue("PF_GetFloatingPointValueFromPointDef", effect_ref, def, PF_Param_POINT, point,
                     [](const PF_ParamDefUnion& u) {
                         return A_FloatPoint{u.td.x_value / kFixedOne, u.td.y_value / kFixedOne};
                     });
}

}  // namespace

const PF_AngleParamSuite1& AngleParamSuite() {
    static const PF_AngleParamSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_GetFloatingPointValueFromAngleDef, AngleValue),
    };
    return suite;
}

const PF_ColorParamSuite1& ColorParamSuite() {
    static const PF_ColorParamSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_GetFloatingPointColorFromColorDef, ColorValue),
    };
    return suite;
}

const PF_PointParamSuite1& PointParamSuite() {
    static const PF_PointParamSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_GetFloatingPointValueFromPointDef, PointValue),
    };
    return suite;
}

}  // namespace knotwell::host
