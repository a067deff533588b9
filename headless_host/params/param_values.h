// The parameter types as the host keeps them: which hold a value, which
// can vary in time, the value a definition declares and a stream's value
// written into a definition in checked-out units.
//
// Streams hold project units: numbers as the user sees them, angles in
// degrees, points in full-resolution layer pixels, colours 0 to 255, a
// layer parameter's layer as its position in the composition from 1 and
// a path parameter's mask as its position in the layer from 1 (0: none).
// An arbitrary-data value is a handle the plug-in's callbacks make; it is
// kept with the definition, and its stream a fixed zero.
#pragma once

#include <optional>

#include "frame/host/pf_effect.h"
#include "headless_host/model/stream_value.h"

namespace knotwell::host {

// Whether a parameter of `type` holds a value a user sets: a group's start
// and end, a button and a parameter without data hold none (their streams
// keep a fixed zero).
bool HoldsValue(PF_ParamType type);

// The layer, path and arbitrary-data types: their values are chosen
// whole, never blended between keys nor computed by an expression.
bool IsChosenWhole(PF_ParamType type);

// Whether keys can change the value over time: not for a definition
// flagged PF_ParamFlag_CANNOT_TIME_VARY, nor for a type chosen whole.
bool CanVaryInTime(const PF_ParamDef& def);

// The value a definition declares at setup; none for a type this host
// keeps no stream for. `own_layer` is the position of the effect's layer,
// a layer parameter's default when it declares PF_LayerDefault_MYSELF.
std::optional<model::StreamValue> DeclaredValue(const PF_ParamDef& def, double own_layer);

// The value a plug-in left in `def`, in project units (points of the render
// resolution, `scale_x` and `scale_y` of full resolution, back to full
// resolution); none for the types chosen whole and those without a value.
std::optional<model::StreamValue> ValueIn(const PF_ParamDef& def, double scale_x, double scale_y);

// Writes a stream's value into `def`; points at the render resolution,
// `scale_x` and `scale_y` of full resolution. A layer parameter's image is
// the instance's to give. std::domain_error for a value that is not finite.
void StoreValue(const model::StreamValue& value, double scale_x, double scale_y, PF_ParamDef& def);

}  // namespace knotwell::host
