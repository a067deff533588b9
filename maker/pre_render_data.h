// The maker's controls as one pre-render, or one press of "Make", reads them.
#pragma once

#include "frame/host/pf_effect.h"
#include "maker/params.h"
#include "vertex_editor/geometry.h"

namespace knotwell {

struct MakerPreRenderData {
    double downsample_x;
    double downsample_y;
    A_long index;  // lowered to the last mask by the pre-render's clamp
    A_long all;
    A_long baker;
    A_long make;
};

// The record from the controls, `param(i)` giving control i as the command
// holds it: checked out in the pre-render, in the parameter array on the
// UI thread.
template <class Param>
MakerPreRenderData ReadMakerControls(const PF_InData* in_data, Param param) {
    return MakerPreRenderData{DownsampleRatio(in_data->downsample_x), DownsampleRatio(in_data->downsample_y),
                              param(kMakerIndex).u.sd.value,          param(kMakerAll).u.bd.value,
                              param(kMakerBaker).u.bd.value,          param(kMakerMake).u.pd.value};
}

}  // namespace knotwell
