/*
 * Converts between effect parameter definitions and stream values in project units. DeclaredValue
 * reads the value a definition declares, ValueIn reuses it to read what a plug-in left and divides
 * points by the render scale, and StoreValue goes the other way, multiplying points by the scale
 * and then rounding, clamping or converting to fixed point as each type's field needs. HoldsValue,
 * IsChosenWhole and CanVaryInTime classify types so callers know which streams can hold keys.
 */
#include "headless_host/params/param_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace knotwell::host {
namespace {

// A checked-out number: a value beyond the 32-bit range is held at its
// edge rather than wrapped around to another place.
A_long Whole(double number) {
    // Clamping before std::lround keeps the result inside A_long; halves round away from zero, so
    // 2.5 gives 3 and -2.5 gives -3, and 3e9 is held at the largest A_long.
    constexpr double kLow = std::numeric_limits<A_long>::min();
    constexpr double kHigh = std::numeric_limits<A_long>::max();
    return static_cast<A_long>(std::lround(std::clamp(number, kLow, kHigh)));
}
// Scaling to fixed point comes before the clamp, so a number whose fixed form leaves the 32-bit
// range is held at the edge.
PF_Fixed Fixed(double number) { return Whole(number * PF_Fixed_ONE); }
// A channel is clamped to 0 to 255 and then rounded: 255.6 gives 255, -3 gives 0 and 127.5 gives
// 128.
A_u_char Channel(double channel) { return static_cast<A_u_char>(std::lround(std::clamp(channel, 0.0, 255.0))); }

}  // namespace

bool HoldsValue(PF_ParamType type) {
    switch (type) {
        case PF_Param_NO_DATA:
        case PF_Param_GROUP_START:
        case PF_Param_GROUP_END:
        case PF_Param_BUTTON:
            return false;
        default:
            return true;
    }
}

bool IsChosenWhole(PF_ParamType type) {
    return type == PF_Param_LAYER || type == PF_Param_PATH || type == PF_Param_ARBITRARY_DATA;
}

bool CanVaryInTime(const PF_ParamDef& def) {
    // A type that can vary must hold a value, must not be chosen whole and must not carry
    // PF_ParamFlag_CANNOT_TIME_VARY.
    return HoldsValue(def.param_type) && !IsChosenWhole(def.param_type) &&
           (def.flags & PF_ParamFlag_CANNOT_TIME_VARY) == 0;
}

std::optional<model::StreamValue> DeclaredValue(const PF_ParamDef& def, double own_layer) {
    // Types without a value get a fixed zero stream.
    if (!HoldsValue(def.param_type)) return 0.0;
    switch (def.param_type) {
        case PF_Param_SLIDER:
            return static_cast<double>(def.u.sd.value);
        case PF_Param_FIX_SLIDER:
            return static_cast<double>(def.u.fd.value) / PF_Fixed_ONE;
        case PF_Param_FLOAT_SLIDER:
            return def.u.fs_d.value;
        case PF_Param_ANGLE:
            return static_cast<double>(def.u.ad.value) / PF_Fixed_ONE;
        case PF_Param_CHECKBOX:
            return static_cast<double>(def.u.bd.value);
        case PF_Param_POPUP:
            return static_cast<double>(def.u.pd.value);
        case PF_Param_POINT:
            return AEGP_TwoDVal{static_cast<double>(def.u.td.x_value) / PF_Fixed_ONE,
                                static_cast<double>(def.u.td.y_value) / PF_Fixed_ONE};
        case PF_Param_POINT_3D:
            // The 3-D point fields are already floating point and need no fixed-point conversion.
            return AEGP_ThreeDVal{def.u.point3d_d.x_value, def.u.point3d_d.y_value, def.u.point3d_d.z_value};
        case PF_Param_COLOR: {
            const PF_Pixel& color = def.u.cd.value;
            // The channels become 0 to 255 doubles in the order alpha, red, green, blue.
            return AEGP_ColorVal{static_cast<double>(color.alpha), static_cast<double>(color.red),
                                 static_cast<double>(color.green), static_cast<double>(color.blue)};
        }
        case PF_Param_LAYER:
            // Only PF_LayerDefault_MYSELF yields a layer, the effect's own position; any other
            // default gives 0, no layer.
            return def.u.ld.dephault == PF_LayerDefault_MYSELF ? own_layer : 0.0;
        case PF_Param_PATH:
            // A negative default is held at 0, no mask.
            return static_cast<double>(std::max<A_long>(def.u.path_d.dephault, 0));
        case PF_Param_ARBITRARY_DATA:
            return 0.0;
        default:
            // A type listed nowhere above gets no value, so the host keeps no stream for it.
            return std::nullopt;
    }
}

std::optional<model::StreamValue> ValueIn(const PF_ParamDef& def, double scale_x, double scale_y) {
    // Chosen-whole and valueless types return before DeclaredValue, so its layer branch is never
    // reached here and own_layer can be 0.
    if (!HoldsValue(def.param_type) || IsChosenWhole(def.param_type)) return std::nullopt;
    std::optional<model::StreamValue> value = DeclaredValue(def, 0);
    // Only the x and y of a point are divided, never z; at scale 0.5 a plug-in's x of 50 becomes
    // 100 at full resolution.
    if (auto* point = value ? std::get_if<AEGP_TwoDVal>(&*value) : nullptr) {
        point->x /= scale_x;
        point->y /= scale_y;
    } else if (auto* point3 = value ? std::get_if<AEGP_ThreeDVal>(&*value) : nullptr) {
        point3->x /= scale_x;
        point3->y /= scale_y;
    }
    return value;
}

void StoreValue(const model::StreamValue& value, double scale_x, double scale_y, PF_ParamDef& def) {
    // Streams hold none, but an expression may compute one: refused as a
    // broken expression is.
    if (!model::IsFinite(value)) throw std::domain_error("the value is not a finite number");
    // Points are multiplied by the scale, the inverse of ValueIn; the 2-D fields then take fixed
    // point.
    if (const auto* point = std::get_if<AEGP_TwoDVal>(&value)) {
        def.u.td.x_value = Fixed(point->x * scale_x);
        def.u.td.y_value = Fixed(point->y * scale_y);
        return;
    }
    if (const auto* point = std::get_if<AEGP_ThreeDVal>(&value)) {
        def.u.point3d_d.x_value = point->x * scale_x;
        def.u.point3d_d.y_value = point->y * scale_y;
        def.u.point3d_d.z_value = point->z;
        return;
    }
    if (const auto* color = std::get_if<AEGP_ColorVal>(&value)) {
        // The brace order follows PF_Pixel's fields: alpha, red, green, blue.
        def.u.cd.value = {Channel(color->alphaF), Channel(color->redF), Channel(color->greenF), Channel(color->blueF)};
        return;
    }
    // Any other kind must be a 1-D number here; an outline makes std::get throw
    // std::bad_variant_access.
    const double number = std::get<double>(value);
    switch (def.param_type) {
        case PF_Param_SLIDER:
            def.u.sd.value = Whole(number);
            break;
        case PF_Param_FIX_SLIDER:
            def.u.fd.value = Fixed(number);
            break;
        case PF_Param_FLOAT_SLIDER:
            def.u.fs_d.value = number;
            break;
        case PF_Param_ANGLE:
            def.u.ad.value = Fixed(number);
            break;
        case PF_Param_CHECKBOX:
            // Any number that rounds to nonzero checks the box: 0.4 unchecks it and 0.6 checks it.
            def.u.bd.value = Whole(number) != 0;
            break;
        case PF_Param_POPUP:
            def.u.pd.value = Whole(number);
            break;
        case PF_Param_PATH:
            // Negative numbers are held at 0, no mask; masks count from 1.
            def.u.path_d.path_id = static_cast<PF_PathID>(std::max<A_long>(Whole(number), 0));
            break;
        // Layer, arbitrary-data and valueless types leave def untouched.
        default:
            break;
    }
}

}  // namespace knotwell::host
