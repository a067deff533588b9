// Linking one vertex of one mask of Knotwell's own layer with its controls
// at the current time: "Index" and "No" pulled into range and written back,
// then with "ON" set the controls drive the vertex, with it cleared they
// follow it. Older hosts do this in the pre-render; from CC 2015 the UI
// thread does it when a supervised control changes.
#pragma once

#include "frame/frame_records.h"
#include "frame/host/pf_effect.h"
#include "frame/host_release.h"
#include "frame/interface_generation.h"
#include "frame/suite_handler.h"

namespace knotwell {

// The controls as the command at hand sees them, in render-resolution
// units; the link takes its decisions from this record.
struct VertexPreRenderData {
    double downsample_x;
    double downsample_y;
    A_long index;
    A_long vertex;
    PF_Fixed point_x;
    PF_Fixed point_y;
    A_long form;
    PF_Fixed in_x;
    PF_Fixed in_y;
    PF_Fixed out_x;
    PF_Fixed out_y;
    double in_radius;
    double in_theta;
    double out_radius;
    double out_theta;
    A_long symmetric;
    A_long link;
};

// `params[i]` is control i's definition, for 1 to kKnotwellOn.
void FillRecord(const PF_InData* in_data, const PF_ParamDef* const params[], VertexPreRenderData* d);

// Where a mask's path expression drives the vertex, the link only pulls
// "Index" and "No" into range and follows the vertex as it is shown.
enum class LinkMode {
    kDriveOrFollow,
    kFollowShown
};

// Finds the effect's own layer and links its vertex as the record says; an
// instance that leaves its vertex to an earlier one writes nothing and
// tells which in `out_data`. Returns the first failing host call's code.
PF_Err LinkVertexNow(SuiteHandler& suites, const PF_InData* in_data, PF_OutData* out_data, const GlobalRecord& global,
                     const VertexPreRenderData& d, LinkMode mode = LinkMode::kDriveOrFollow);

// Whether the host of this command wants the work on its UI thread rather
// than in the pre-render. The 32-bit build always meets an older host.
inline bool LinksOnUiThread(const PF_InData* in_data) {
    return !kLegacyInterface && RendersOnItsOwnThread(in_data->version);
}

}  // namespace knotwell
