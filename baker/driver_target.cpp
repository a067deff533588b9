// A driver's vertex from the values of its controls, reading each control
// no more often than it can change.
#include <cmath>

#include "baker/drivers.h"
#include "baker/stream_variation.h"
#include "vertex_editor/geometry.h"
#include "vertex_editor/params.h"

namespace knotwell {

Driver::Driver(EffectRef::Dispose dispose, const suite::Stream* streams) : ref(dispose), streams_(streams) {}

PF_Err Driver::GetStreams(const ActionContext& action) {
    PF_Err err = PF_Err_NONE;
    for (PF_ParamIndex index = kKnotwellPoint; index <= kKnotwellSymmetric && !err; ++index) {
        controls_.emplace_back(streams_);
        err = streams_->AEGP_GetNewEffectStreamByIndex(action.plugin_id, ref.get(), index,
                                                       controls_.back().stream.out());
    }
    return err;
}

PF_Err Driver::ReleaseStreams() {
    PF_Err err = PF_Err_NONE;
    for (DriverControl& control : controls_) KeepFirst(err, control.stream.Release());
    return err;
}

PF_Err Driver::Read(const ActionContext& action, PF_ParamIndex index, const A_Time& time, bool ask,
                    AEGP_StreamVal2* value, bool* still) {
    using Variation = DriverControl::Variation;
    DriverControl& control = controls_.at(static_cast<std::size_t>(index - kKnotwellPoint));
    *still = control.variation == Variation::kStill;
    if (control.still_value) {
        *value = *control.still_value;
        return PF_Err_NONE;
    }
    PF_Err err = PF_Err_NONE;
    if (control.variation == Variation::kUnknown) {
        bool varies = true;
        if (ask) err = StreamVaries(action, control.stream.get(), true, &varies);
        if (err) return err;
        control.variation = varies ? Variation::kVaries : Variation::kStill;
        *still = !varies;
    }
    StreamValue read(streams_);
    err = read.Fetch(action.plugin_id, control.stream.get(), time, false);
    if (!err) {
        *value = read.value().val;
        if (*still) control.still_value = *value;
    }
    KeepFirst(err, read.Release());
    return err;
}

PF_Err Driver::Target(const ActionContext& action, const A_Time& time, bool ask, bool roto_bezier,
                      AEGP_MaskVertex* target, bool* still) {
    if (still_target_) {
        *target = *still_target_;
        *still = true;
        return PF_Err_NONE;
    }
    PF_Err err = PF_Err_NONE;
    bool all_still = true;
    // The value of one control, or a zero value once a read has failed.
    const auto read = [&](PF_ParamIndex index) {
        AEGP_StreamVal2 value{};
        bool control_still = false;
        if (!err) err = Read(action, index, time, ask, &value, &control_still);
        all_still = all_still && control_still;
        return value;
    };
    // Stream values of the popup and the check box are doubles; rounding
    // gives the item the control shows.
    const auto item = [](double value) { return std::floor(value + 0.5); };

    const AEGP_TwoDVal point = read(kKnotwellPoint).two_d;
    TangentControls controls;
    // A RotoBezier mask keeps its own tangents: the position is all.
    if (!roto_bezier) {
        controls.form = item(read(kKnotwellCoordinate).one_d) == static_cast<double>(kKnotwellCartesian)
                            ? kKnotwellCartesian
                            : kKnotwellPolar;
        if (controls.form == kKnotwellCartesian) {
            const AEGP_TwoDVal tan_in = read(kKnotwellTanIn).two_d;
            const AEGP_TwoDVal tan_out = read(kKnotwellTanOut).two_d;
            controls.tan_in = {tan_in.x, tan_in.y};
            controls.tan_out = {tan_out.x, tan_out.y};
        } else {
            controls.in_radius = read(kKnotwellTanInRadius).one_d;
            controls.in_theta = RadiansFromDegrees(read(kKnotwellTanInAngle).one_d);
            controls.symmetric = item(read(kKnotwellSymmetric).one_d) != 0.0;
            // The out tangent of a symmetric vertex mirrors the in tangent.
            if (!controls.symmetric) {
                controls.out_radius = read(kKnotwellTanOutRadius).one_d;
                controls.out_theta = RadiansFromDegrees(read(kKnotwellTanOutAngle).one_d);
            }
        }
    }
    if (err) return err;
    *target = TargetVertex({point.x, point.y}, controls);
    *still = all_still;
    if (all_still) still_target_ = *target;
    return PF_Err_NONE;
}

}  // namespace knotwell
