// The baker's controls as one pre-render, or one press of "Bake", reads them.
#pragma once

#include "baker/params.h"
#include "frame/host/pf_effect.h"
#include "vertex_editor/geometry.h"

namespace knotwell {

struct BakerPreRenderData {
    double downsample_x;
    double downsample_y;
    A_long index;
    A_long all;
    A_long bake;
};

// The record from the controls, `param(i)` giving control i as the command
// holds it: checked out in the pre-render, in the parameter array on the
// UI thread.
template <class Param>
BakerPreRenderData ReadBakerControls(const PF_InData* in_data, Param param) {
    return BakerPreRenderData{DownsampleRatio(in_data->downsample_x), DownsampleRatio(in_data->downsample_y),
                              param(kBakerIndex).u.sd.value, param(kBakerAll).u.bd.value, param(kBakerBake).u.pd.value};
}

}  // namespace knotwell
