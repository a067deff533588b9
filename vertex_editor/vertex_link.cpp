/*
 * Links one vertex of one mask on the effect's own layer with the instance's controls at the
 * current time. FillRecord copies the controls into a VertexPreRenderData record. LinkVertexNow
 * finds the instance's layer and either resets a layer without masks to idle or hands the record
 * to LinkVertex. LinkVertex pulls "Index" and "No" into range, writes the pulled values back,
 * opens the mask and reads the vertex. With "ON" cleared, Follow copies that vertex into the
 * controls; with it set in kDriveOrFollow mode, Drive merges the record's target into the vertex
 * and writes the outline back, unless an earlier instance drives it.
 */
#include "vertex_editor/vertex_link.h"

#include "frame/action_context.h"
#include "frame/aegp_refs.h"
#include "frame/mask_outline.h"
#include "frame/param_write.h"
#include "vertex_editor/geometry.h"
#include "vertex_editor/params.h"
#include "vertex_editor/vertex_drivers.h"

namespace knotwell {

// Starts from a value-initialised record so no field keeps an earlier value. Each field is read
// from the definition at its control's index, so `p` must hold a valid pointer for every index
// read here.
void FillRecord(const PF_InData* in_data, const PF_ParamDef* const p[], VertexPreRenderData* d) {
    *d = VertexPreRenderData{};
    d->downsample_x = DownsampleRatio(in_data->downsample_x);
    d->downsample_y = DownsampleRatio(in_data->downsample_y);
    d->index = p[kKnotwellIndex]->u.sd.value;
    d->vertex = p[kKnotwellNo]->u.sd.value;
    d->point_x = p[kKnotwellPoint]->u.td.x_value;
    d->point_y = p[kKnotwellPoint]->u.td.y_value;
    d->form = p[kKnotwellCoordinate]->u.pd.value;
    d->in_x = p[kKnotwellTanIn]->u.td.x_value;
    d->in_y = p[kKnotwellTanIn]->u.td.y_value;
    d->out_x = p[kKnotwellTanOut]->u.td.x_value;
    d->out_y = p[kKnotwellTanOut]->u.td.y_value;
    d->in_radius = p[kKnotwellTanInRadius]->u.fs_d.value;
    // Angles are kept in radians here, while Follow writes degrees back, so the two directions use
    // different units.
    d->in_theta = RadiansFromFixedAngle(p[kKnotwellTanInAngle]->u.ad.value);
    d->out_radius = p[kKnotwellTanOutRadius]->u.fs_d.value;
    d->out_theta = RadiansFromFixedAngle(p[kKnotwellTanOutAngle]->u.ad.value);
    d->symmetric = p[kKnotwellSymmetric]->u.bd.value;
    d->link = p[kKnotwellOn]->u.bd.value;
}

namespace {

// Turns the record into the vertex the controls ask for. Each fixed-point position goes through
// PixelFromFixed with its axis's downsample ratio before TargetVertex combines the point and
// tangents according to form and symmetric.
AEGP_MaskVertex TargetFromRecord(const VertexPreRenderData& d) {
    TangentControls controls;
    controls.form = d.form;
    controls.tan_in = {PixelFromFixed(d.in_x, d.downsample_x), PixelFromFixed(d.in_y, d.downsample_y)};
    controls.tan_out = {PixelFromFixed(d.out_x, d.downsample_x), PixelFromFixed(d.out_y, d.downsample_y)};
    controls.in_radius = d.in_radius;
    controls.in_theta = d.in_theta;
    controls.out_radius = d.out_radius;
    controls.out_theta = d.out_theta;
    controls.symmetric = d.symmetric;
    const Vector2 point{PixelFromFixed(d.point_x, d.downsample_x), PixelFromFixed(d.point_y, d.downsample_y)};
    return TargetVertex(point, controls);
}

// Writes the target into the vertex when it differs, unless an earlier
// instance drives the same vertex: that one wins, and this one says so.
// Only a write needs the question, so an instance that agrees with the
// mask costs no walk over the layer.
PF_Err Drive(const ActionContext& action, PF_OutData* out_data, A_long mask_index, AEGP_MaskRefH mask,
             AEGP_StreamRefH outline_stream, AEGP_StreamValue2& outline, A_long vertex_number,
             const AEGP_MaskVertex& vertex, const AEGP_MaskVertex& target) {
    A_Boolean roto_bezier = false;
    PF_Err err = action.suites.LayerMaskSuite()->AEGP_GetMaskIsRotoBezier(mask, &roto_bezier);
    if (err) return err;
    const MergeResult merged = MergeVertex(vertex, target, roto_bezier != 0);
    // When the merge changes nothing, there is no write and no walk over the layer's instances.
    if (!merged.changed) return PF_Err_NONE;
    LeftVertex left;
    err = FindEarlierDriver(action, mask_index, vertex_number, &left);
    if (err) return err;
    if (!left.winner.empty()) {
        WriteLeftToNotice(action.in_data, out_data, left);
        return PF_Err_NONE;
    }
    // The vertex is set in the local outline value first, and the whole value is then written to
    // the outline stream.
    err = action.suites.MaskOutlineSuite()->AEGP_SetMaskOutlineVertexInfo(outline.val.mask, vertex_number,
                                                                          &merged.vertex);
    if (!err) {
        err = action.suites.StreamSuite()->AEGP_SetStreamValue(action.plugin_id, outline_stream, &outline);
    }
    return err;
}

// Works in the reverse direction to Drive: the vertex's geometry goes into the instance's own
// controls at the action's time. Point and tangents are written as points, and each tangent is
// also written as radius and angle in degrees.
PF_Err Follow(const ActionContext& action, const AEGP_MaskVertex& vertex) {
    const GeometryControls c = ControlsFromVertex(vertex);
    const ParamWrite writes[] = {
        {kKnotwellPoint, c.point.x, c.point.y, true},
        {kKnotwellTanIn, c.tan_in.x, c.tan_in.y, true},
        {kKnotwellTanOut, c.tan_out.x, c.tan_out.y, true},
        {kKnotwellTanInRadius, c.in.radius},
        {kKnotwellTanInAngle, c.in.degrees},
        {kKnotwellTanOutRadius, c.out.radius},
        {kKnotwellTanOutAngle, c.out.degrees},
    };
    return WriteParams(action.suites, action.plugin_id, action.self, action.now, writes);
}

// The mask the record's "Index" addresses (pulled into range), its vertex
// (likewise), and the link in the record's direction.
PF_Err LinkVertex(const ActionContext& action, PF_OutData* out_data, A_long mask_count, const VertexPreRenderData& d,
                  LinkMode mode) {
    SuiteHandler& suites = action.suites;
    const AEGP_MaskOutlineSuite3* outlines = suites.MaskOutlineSuite();
    PF_Err err = PF_Err_NONE;

    A_long mask_index = d.index;
    // Only the upper end is pulled, since LinkVertexNow passes only an Index of 0 or more.
    // Example: with 3 masks, Index 5 gives mask 2, and 2 is written back to "Index".
    if (mask_index + 1 > mask_count) {
        mask_index = mask_count - 1;
        err = WriteOwnParam(action, kKnotwellIndex, mask_index);
    }
    OpenedMask opened(suites);
    if (!err) err = OpenMask(action, mask_index, opened, mode == LinkMode::kFollowShown);
    const A_long last_vertex = opened.vertex_count - 1;
    // An outline without vertices has nothing to link.
    if (!err && last_vertex >= 0) {
        A_long vertex_number = d.vertex;
        // Example: with 4 vertices, No 7 gives vertex 3, and 3 is written back to "No".
        if (vertex_number > last_vertex) {
            vertex_number = last_vertex;
            err = WriteOwnParam(action, kKnotwellNo, vertex_number);
        }
        AEGP_MaskVertex vertex{};
        if (!err) {
            err = outlines->AEGP_GetMaskOutlineVertexInfo(opened.outline.value().val.mask, vertex_number, &vertex);
        }
        // With "ON" cleared the controls follow the vertex in either mode; with it set,
        // kFollowShown does nothing beyond the pulls above.
        if (!err && !d.link) err = Follow(action, vertex);
        if (!err && d.link && mode == LinkMode::kDriveOrFollow) {
            err = Drive(action, out_data, mask_index, opened.mask.get(), opened.stream.get(), opened.outline.value(),
                        vertex_number, vertex, TargetFromRecord(d));
        }
    }
    // Releases the opened mask on every path; a release failure is returned only when nothing
    // failed before it.
    KeepFirst(err, opened.Release());
    return err;
}

// A layer without masks leaves the effect idle: no mask, link switched off.
PF_Err ResetToIdle(const ActionContext& action) {
    // Index -1 makes later calls of LinkVertexNow skip the layer until "Index" is set again.
    const ParamWrite writes[] = {{kKnotwellIndex, -1.0}, {kKnotwellOn, 0.0}};
    return WriteParams(action.suites, action.plugin_id, action.self, action.now, writes);
}

}  // namespace

PF_Err LinkVertexNow(SuiteHandler& suites, const PF_InData* in_data, PF_OutData* out_data, const GlobalRecord& global,
                     const VertexPreRenderData& d, LinkMode mode) {
    // The instance's own effect reference, released at the end on every path.
    EffectRef self(suites.EffectSuite3()->AEGP_DisposeEffect);
    PF_Err err = suites.PFInterfaceSuite()->AEGP_GetNewEffectForEffect(global.plugin_id, in_data->effect_ref,
                                                                       self.out());
    // An Index below 0 is the idle state ResetToIdle writes, so nothing is read or written for it.
    if (!err && d.index >= 0) {
        AEGP_LayerH layer = nullptr;
        A_long mask_count = 0;
        err = suites.PFInterfaceSuite()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
        if (!err) err = suites.LayerMaskSuite()->AEGP_GetLayerNumMasks(layer, &mask_count);
        // The context is built even after a failure but is only used when err is clear; its time
        // is the command's current time in the command's time scale.
        const ActionContext action{suites,     in_data, global.plugin_id,
                                   self.get(), layer,   A_Time{in_data->current_time, in_data->time_scale}};
        if (!err) err = mask_count <= 0 ? ResetToIdle(action) : LinkVertex(action, out_data, mask_count, d, mode);
    }
    KeepFirst(err, self.Release());
    return err;
}

}  // namespace knotwell
