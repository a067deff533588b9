// The driver table of one baked mask: which Knotwell instance on the layer
// drives each of its vertices, and the reference and the streams the
// sampling reads it by.
#pragma once

#include <optional>
#include <vector>

#include "frame/action_context.h"
#include "frame/aegp_refs.h"

namespace knotwell {

// One control a driver's vertex is made of: its stream, held for the whole
// sampling, and, once known not to vary, its value.
struct DriverControl {
    explicit DriverControl(const suite::Stream* streams) : stream(streams->AEGP_DisposeStream) {}

    enum class Variation {
        kUnknown,
        kVaries,
        kStill
    };

    StreamRef stream;
    Variation variation = Variation::kUnknown;
    std::optional<AEGP_StreamVal2> still_value;
};

class Driver {
public:
    Driver(EffectRef::Dispose dispose, const suite::Stream* streams);

    // The vertex the driver gives at `time`, from the values after
    // expressions of just the controls its form uses; for a RotoBezier mask
    // only the position, from "Point". With `ask` set the host is asked once
    // per control whether it can vary, and one that cannot is read once;
    // without, every control is read at every sample. *still tells whether
    // every control used is still, so that the vertex is the same at every
    // sample; it is then kept. A failed host call ends the read.
    PF_Err Target(const ActionContext& action, const A_Time& time, bool ask, bool roto_bezier, AEGP_MaskVertex* target,
                  bool* still);

    // Gets the streams of the geometry controls, "Point" to "Symmetric".
    PF_Err GetStreams(const ActionContext& action);
    // Gives the streams back in the order obtained; the first failure.
    PF_Err ReleaseStreams();

    AEGP_EffectIndex effect_index = -1;  // in the layer's effect list; -1: not driven
    // Later instances that name the vertex too and leave it to this one;
    // switched off with it, so that none takes the baked vertex over.
    std::vector<AEGP_EffectIndex> yielding;
    EffectRef ref;               // obtained for the sampling
    bool still_written = false;  // its still vertex is in a still mask shape

private:
    PF_Err Read(const ActionContext& action, PF_ParamIndex index, const A_Time& time, bool ask, AEGP_StreamVal2* value,
                bool* still);

    const suite::Stream* streams_;
    // Indexed from "Point"; declared after `ref`, so they are given back
    // before the effect.
    std::vector<DriverControl> controls_;
    std::optional<AEGP_MaskVertex> still_target_;
};

using DriverTable = std::vector<Driver>;

// One undriven entry per vertex. Throws std::bad_alloc when there is no
// memory for it.
DriverTable MakeDriverTable(const ActionContext& action, A_long vertex_count);

// Scans the layer's active effects for Knotwell instances that drive a
// vertex of mask `mask_index` (vertex_editor/vertex_drivers): the first in
// the effect list wins a vertex. *found tells whether any vertex is driven.
PF_Err FindDrivers(const ActionContext& action, AEGP_InstalledEffectKey knotwell, A_long mask_index,
                   DriverTable& drivers, bool* found);

// Obtains a reference to every driving instance, then the streams of its
// geometry controls.
PF_Err ReferToDrivers(const ActionContext& action, DriverTable& drivers);

// Takes the running code: each driver's streams are given back, then,
// while the code is 0, the driver and the instances yielding to it are
// switched off (active flag cleared).
// Every stream and reference is given back whatever the code; the updated
// code is returned.
PF_Err SwitchOffDrivers(const ActionContext& action, DriverTable& drivers, PF_Err err);

}  // namespace knotwell
