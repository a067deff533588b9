// transform_world: utils slot 19, and the last slot of "PF World Transform
// Suite" 1, the same function in both.
#include "headless_host/host.h"
#include "headless_host/pixels/transform.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

// The field is not rendered apart: the host renders whole frames. A mask
// is not applied; a plug-in that passes one is refused by name.
PF_Err Transform(PF_ProgPtr, PF_Quality quality, PF_ModeFlags, PF_Field, const PF_EffectWorld* src_world,
                 const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices,
                 A_long num_matrices, PF_Boolean src2dst_matrix, const PF_Rect* dest_rect, PF_EffectWorld* dst_world) {
    const CallVerdict verdict = Host::Active().calls().Enter("transform_world");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (mask_world0) return RecordUnimplemented("transform_world with a mask");
    return TransformWorld(quality, src_world, comp_mode, matrices, num_matrices, src2dst_matrix != 0, dest_rect,
                          dst_world);
}

}  // namespace

PF_TransformWorldFunc TransformWorldFunction() { return Contained<"transform_world", Transform>; }

}  // namespace knotwell::host
