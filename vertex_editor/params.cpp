/*
 * Declares Knotwell's twelve controls with the host in the order of KnotwellParam, which the maker
 * and the baker rely on, so each Add call's index must match its position. Each Add runs only
 * after the previous one succeeded, and the parameter count is reported only when all of them did.
 */
#include "vertex_editor/params.h"

#include "frame/effect.h"
#include "frame/param_setup.h"
#include "vertex_editor/vertex_link.h"

namespace knotwell::effect {
namespace {

// Shared by both radius sliders so the in and out tangents accept the same lengths.
constexpr FloatSliderRange kRadiusRange{0, 30000, 0, 10};
constexpr A_short kRadiusPrecision = 2;

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
    // Where the link runs on the UI thread, a change to any control may
    // move the vertex or choose another, so the host must report each one.
    const PF_ParamFlags supervise = LinksOnUiThread(in_data) ? PF_ParamFlag_SUPERVISE : 0;
    // Index, No, Coordinate, Symmetric and ON use the static flags; Point, the tangents, radii and
    // angles use the animated ones.
    const PF_ParamFlags static_flags = kStaticParamFlags | supervise;
    const PF_ParamFlags animated_flags = kAnimatedParamFlags | supervise;
    // The default of -1 addresses no vertex, the value SyncOwnLayer reads as driving none.
    PF_Err err = AddSlider(in_data, kKnotwellIndex, "Index", static_flags, {-1, 10000, -1, 10}, -1);
    if (!err) {
        err = AddSlider(in_data, kKnotwellNo, "No", static_flags, {0, 10000, 0, 10}, 0);
    }
    if (!err) {
        err = AddPoint(in_data, kKnotwellPoint, "Point", animated_flags);
    }
    if (!err) {
        // Popup items count from 1, so kKnotwellCartesian (1) selects the first item.
        err = AddPopup(in_data, kKnotwellCoordinate, "Coordinate", static_flags, "Cartesian|Polar", 2,
                       kKnotwellCartesian);
    }
    if (!err) {
        err = AddPoint(in_data, kKnotwellTanIn, "Tan In", animated_flags);
    }
    if (!err) {
        err = AddPoint(in_data, kKnotwellTanOut, "Tan Out", animated_flags);
    }
    if (!err) {
        err = AddFloatSlider(in_data, kKnotwellTanInRadius, "Tan In Radius", animated_flags, kRadiusRange,
                             kRadiusPrecision, 0);
    }
    if (!err) {
        err = AddAngle(in_data, kKnotwellTanInAngle, "Tan In Angle", animated_flags);
    }
    if (!err) {
        err = AddFloatSlider(in_data, kKnotwellTanOutRadius, "Tan Out Radius", animated_flags, kRadiusRange,
                             kRadiusPrecision, 0);
    }
    if (!err) {
        err = AddAngle(in_data, kKnotwellTanOutAngle, "Tan Out Angle", animated_flags);
    }
    if (!err) {
        err = AddCheckbox(in_data, kKnotwellSymmetric, "Symmetric", static_flags, "", false);
    }
    if (!err) {
        // ON has no name and shows its label beside the box instead.
        err = AddCheckbox(in_data, kKnotwellOn, "", static_flags, "ON", false);
    }
    if (!err) {
        // This count includes the input layer at index 0, so it is one more than the controls
        // added.
        out_data->num_params = kKnotwellParamCount;
    }
    return err;
}

}  // namespace knotwell::effect
