#include "baker/stream_variation.h"

namespace knotwell {

PF_Err StreamVaries(const ActionContext& action, AEGP_StreamRefH stream, bool after_expressions, bool* varies) {
    *varies = true;
    // Keys first: an animated control usually has them, which settles it in
    // one call.
    A_long keys = 0;
    PF_Err err = action.suites.KeyframeSuite()->AEGP_GetStreamNumKFs(stream, &keys);
    if (err || keys > 0) return err;
    A_Boolean expression = false;
    if (after_expressions) {
        err = action.suites.StreamSuite()->AEGP_GetExpressionState(action.plugin_id, stream, &expression);
    }
    if (!err) *varies = expression != 0;
    return err;
}

}  // namespace knotwell
