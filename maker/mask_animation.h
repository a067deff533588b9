// A mask's animation as the maker reads it, so that the instances it makes
// for an animated mask keep the animation: the shape, before expressions,
// at each key of the mask's path and at each frame of the layer between the
// first key and the last.
#pragma once

#include <vector>

#include "frame/action_context.h"
#include "frame/mask_outline.h"

namespace knotwell {

struct ShapeSample {
    A_Time time;  // layer time
    bool key;     // a key of the path; otherwise a frame between two keys
    std::vector<AEGP_MaskVertex> vertices;
};

// Why a mask with keys is left unmade.
enum class Unmakeable {
    kNo,
    kUserExpression,  // the path carries the user's own expression: the mask does not show its keys
    kVertexCount,     // the keys do not all have the vertex count the mask has now
};

struct MaskAnimation {
    std::vector<ShapeSample> samples;  // in time order; none for a mask without keys
    Unmakeable unmakeable = Unmakeable::kNo;

    bool Keyed() const { return !samples.empty(); }
};

// Reads the animation of the opened mask, whose vertex count at the
// action's time every sample must have. Host calls stop at the first
// failure, whose code is returned. Throws std::bad_alloc when there is no
// memory for the samples.
PF_Err ReadMaskAnimation(const ActionContext& action, const OpenedMask& opened, MaskAnimation* animation);

}  // namespace knotwell
