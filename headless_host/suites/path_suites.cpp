// "PF Path Query Suite" 1 and "PF Path Data Suite" 1: the masks of the
// effect's own layer as paths. A path's id is its mask's position from 1,
// as path parameters hold it. A checked-out path is the mask's outline at
// the time asked for, kept by the instance until checked in; it and each
// segment measure are open in the ledger until given back.
#include <algorithm>
#include <cstring>
#include <string>

#include "headless_host/driving/instance_call.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

// Ledger kind for checked-out paths. PF_CheckoutPath opens entries under this string and
// PF_CheckinPath closes them, so both must use the same kind.
constexpr const char* kPathCheckout = "path checkout";
// Ledger kind for prepared segment measures, opened by PF_PathPrepareSegLength and closed by
// PF_PathCleanupSegLength.
constexpr const char* kSegmentMeasure = "path segment measure";
// Samples of a segment measured without a preparation, or with a frequency
// of none.
constexpr A_long kDefaultSamples = 100;

// Path ids count from 1 while the vector counts from 0. With two masks, id 1 gives masks[0], id 2
// gives masks[1], and id 0 or 3 gives null.
const model::Mask* MaskOf(EffectInstance& instance, PF_PathID id) {
    auto& masks = instance.layer().masks;
    return id >= 1 && id <= masks.size() ? &masks[id - 1] : nullptr;
}

// Only the effect's own layer (0) has paths here; another is refused by name.
bool OwnLayer(const char* call, PF_LayerIndex layer_index) {
    // A nonzero index is logged as a refusal. The callers then return PF_Err_BAD_CALLBACK_PARAM.
    if (layer_index == 0) return true;
    Host::Active().RecordRefusal(std::string(call) + ": layer index " + std::to_string(layer_index) +
                                 " (only the effect's own layer, 0, has paths here)");
    return false;
}

// The count is the number of masks on the instance's layer, so it always agrees with the ids
// PF_PathInfo hands out.
PF_Err NumPaths(PF_ProgPtr effect_ref, PF_LayerIndex layer_index, A_long* num_paths) {
    return CallOnInstance("PF_NumPaths", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        if (!num_paths || !OwnLayer("PF_NumPaths", layer_index)) return PF_Err_BAD_CALLBACK_PARAM;
        *num_paths = static_cast<A_long>(instance.layer().masks.size());
        return PF_Err_NONE;
    });
}

PF_Err PathInfo(PF_ProgPtr effect_ref, PF_LayerIndex layer_index, A_long path_index, PF_PathID* id) {
    return CallOnInstance("PF_PathInfo", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        if (!id || !OwnLayer("PF_PathInfo", layer_index)) return PF_Err_BAD_CALLBACK_PARAM;
        // An out-of-range index gives PF_Err_BAD_CALLBACK_PARAM here, not PF_Err_INVALID_INDEX as
        // in the AEGP mask suite. Example: index 0 yields id 1.
        if (path_index < 0 || static_cast<std::size_t>(path_index) >= instance.layer().masks.size()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        *id = static_cast<PF_PathID>(path_index + 1);
        return PF_Err_NONE;
    });
}

// No path (PF_PathID_NONE) checks out as null.
PF_Err CheckoutPath(PF_ProgPtr effect_ref, PF_PathID id, A_long what_time, A_long, A_u_long, PF_PathOutlinePtr* path) {
    // The two unnamed parameters after what_time are ignored. what_time goes straight to the mask
    // stream.
    return CallOnInstance("PF_CheckoutPath", effect_ref, [&](EffectInstance& instance) -> PF_Err {
        if (!path) return PF_Err_BAD_CALLBACK_PARAM;
        *path = nullptr;
        // *path is cleared before this return and before any later failure. A caller that gets an
        // error, or asked for no path, always sees null.
        if (id == PF_PathID_NONE) return PF_Err_NONE;
        const model::Mask* mask = MaskOf(instance, id);
        if (!mask) return PF_Err_BAD_CALLBACK_PARAM;
        // The checkout is a heap-allocated copy of the outline. Later edits to the mask do not
        // change a path already checked out.
        auto out = std::make_unique<CheckedOutPath>();
        out->id = id;
        // The mask as it is shown: after its path's expression.
        out->outline = std::get<model::MaskOutline>(mask->outline.ValueAfterExpressionAt(what_time));
        // The address is taken before the unique_ptr is moved into the map, since the moved-from
        // pointer is null. The heap object does not move, so the address stays the map key and the
        // plug-in's handle.
        void* handed = out.get();
        instance.checked_out_paths().emplace(handed, std::move(out));
        Host::Active().ledger().Open(kPathCheckout, handed, "PF_CheckoutPath");
        *path = static_cast<PF_PathOutlinePtr>(handed);
        return PF_Err_NONE;
    });
}

// The id and the boolean are ignored. Only the pointer picks what is checked in.
PF_Err CheckinPath(PF_ProgPtr effect_ref, PF_PathID, PF_Boolean, PF_PathOutlinePtr path) {
    return CallOnInstance(
        "PF_CheckinPath", effect_ref,
        [&](EffectInstance& instance) -> PF_Err {
            // Matches CheckoutPath, which hands out null for PF_PathID_NONE. Checking in that null
            // succeeds without touching the ledger.
            if (!path) return PF_Err_NONE;  // the null of PF_PathID_NONE
            auto& paths = instance.checked_out_paths();
            const auto found = paths.find(path);
            // The ledger close runs first. If it succeeds, the entry is closed even when this
            // instance's map has no such path and the call then fails.
            if (!Host::Active().ledger().Close(kPathCheckout, path, "PF_CheckinPath") || found == paths.end()) {
                return PF_Err_BAD_CALLBACK_PARAM;
            }
            // Erasing destroys the CheckedOutPath together with its measures map. Any measure
            // still in it is freed without its ledger entry being closed.
            paths.erase(found);  // measures never cleaned up stay open in the ledger
            return PF_Err_NONE;
        },
        CallKind::kGiveBack);
}

// `action(path)` for a path checked out by this instance.
template <class Action>
PF_Err OnPath(const char* name, PF_ProgPtr effect_ref, PF_PathOutlinePtr path, Action&& action) {
    // Only paths in this instance's checked_out_paths are found. A path from another instance, or
    // one already checked in, gives PF_Err_BAD_CALLBACK_PARAM before the action runs.
    return CallOnInstance(name, effect_ref, [&](EffectInstance& instance) -> PF_Err {
        const auto found = instance.checked_out_paths().find(path);
        if (found == instance.checked_out_paths().end()) return PF_Err_BAD_CALLBACK_PARAM;
        return action(*found->second);
    });
}

// Valid segments run from 0 to NumSegments-1 of the checked-out outline.
bool HasSegment(const CheckedOutPath& path, A_long segment) {
    return segment >= 0 && segment < model::NumSegments(path.outline);
}

// Reports the outline's open flag as stored. Unlike AEGP_IsMaskOutlineOpen, an open outline with
// no vertices still reports open.
PF_Err IsOpen(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_Boolean* open) {
    return OnPath("PF_PathIsOpen", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        if (!open) return PF_Err_BAD_CALLBACK_PARAM;
        *open = out.outline.open;
        return PF_Err_NONE;
    });
}

PF_Err NumSegments(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* segments) {
    return OnPath("PF_PathNumSegments", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        if (!segments) return PF_Err_BAD_CALLBACK_PARAM;
        *segments = model::NumSegments(out.outline);
        return PF_Err_NONE;
    });
}

// Copies position, in-tangent and out-tangent in that order from the AEGP vertex into the PF
// vertex. An index outside the vertices gives PF_Err_BAD_CALLBACK_PARAM.
PF_Err VertexInfo(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which, PF_PathVertex* vertex) {
    return OnPath("PF_PathVertexInfo", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        const auto& vertices = out.outline.vertices;
        if (!vertex || which < 0 || static_cast<std::size_t>(which) >= vertices.size()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        const AEGP_MaskVertex& v = vertices[static_cast<std::size_t>(which)];
        *vertex = {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
        return PF_Err_NONE;
    });
}

// A frequency of 0 or below measures with kDefaultSamples, so 0 gives 100 samples and 20 gives 20.
// The measure is owned by the checked-out path and lives until cleaned up or until the path is
// checked in.
PF_Err PrepareSegLength(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long segment, A_long frequency,
                        PF_PathSegPrepPtr* prep) {
    return OnPath("PF_PathPrepareSegLength", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        if (!prep || !HasSegment(out, segment)) return PF_Err_BAD_CALLBACK_PARAM;
        auto measure = std::make_unique<SegmentLengths>(
            MeasureSegment(out.outline, segment, frequency > 0 ? frequency : kDefaultSamples));
        // The address is taken before the move, for the same reason as in CheckoutPath. It keys
        // out.measures and is handed to the plug-in.
        void* handed = measure.get();
        out.measures.emplace(handed, std::move(measure));
        Host::Active().ledger().Open(kSegmentMeasure, handed, "PF_PathPrepareSegLength");
        *prep = static_cast<PF_PathSegPrepPtr>(handed);
        return PF_Err_NONE;
    });
}

// The measure of `segment`: the prepared one when given (it must be of
// that segment), else one made for the call.
const SegmentLengths* MeasureOf(CheckedOutPath& out, A_long segment, PF_PathSegPrepPtr* prep, SegmentLengths& made) {
    // An out-of-range segment fails even when a prepared measure is given. A prepared measure must
    // also belong to this path and have been made for this same segment; otherwise the result is
    // null.
    if (!HasSegment(out, segment)) return nullptr;
    if (prep && *prep) {
        const auto found = out.measures.find(*prep);
        return found != out.measures.end() && found->second->segment == segment ? found->second.get() : nullptr;
    }
    // With no preparation, a measure is made into the caller's `made`. The returned pointer is
    // valid only while that local lives.
    made = MeasureSegment(out.outline, segment, kDefaultSamples);
    return &made;
}

PF_Err GetSegLength(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long segment, PF_PathSegPrepPtr* prep,
                    PF_FpLong* length) {
    return OnPath("PF_PathGetSegLength", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        // `made` lives in the lambda so the pointer MeasureOf may return stays valid through its
        // use below.
        SegmentLengths made;
        const SegmentLengths* measure = MeasureOf(out, segment, prep, made);
        if (!measure || !length) return PF_Err_BAD_CALLBACK_PARAM;
        *length = measure->total();
        return PF_Err_NONE;
    });
}

// The point `length` along `segment` into x and y, and with `derivative`
// its derivative into dx and dy.
PF_Err PointAtLength(const char* name, PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_PathSegPrepPtr* prep,
                     A_long segment, PF_FpLong length, PF_FpLong* x, PF_FpLong* y, bool derivative, PF_FpLong* dx,
                     PF_FpLong* dy) {
    // Shared by both evaluate functions. With `derivative` false, dx and dy are neither checked
    // for null nor written.
    return OnPath(name, effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        SegmentLengths made;
        const SegmentLengths* measure = MeasureOf(out, segment, prep, made);
        if (!measure || !x || !y || (derivative && (!dx || !dy))) return PF_Err_BAD_CALLBACK_PARAM;
        // The point is found on the outline itself, using the measure to turn the length along the
        // segment into a position.
        const PathPoint at = SegmentAtLength(out.outline, *measure, length);
        *x = at.x;
        *y = at.y;
        if (derivative) {
            *dx = at.dx;
            *dy = at.dy;
        }
        return PF_Err_NONE;
    });
}

PF_Err EvalSegLengthDeriv1(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_PathSegPrepPtr* prep, A_long segment,
                           PF_FpLong length, PF_FpLong* x, PF_FpLong* y, PF_FpLong* dx, PF_FpLong* dy) {
    // Asks for the point and its first derivative, so dx and dy must both be non-null.
    return PointAtLength("PF_PathEvalSegLengthDeriv1", effect_ref, path, prep, segment, length, x, y, true, dx, dy);
}

PF_Err EvalSegLength(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_PathSegPrepPtr* prep, A_long segment,
                     PF_FpLong length, PF_FpLong* x, PF_FpLong* y) {
    // Asks for the point only, passing null for dx and dy, which PointAtLength never touches in
    // this mode.
    return PointAtLength("PF_PathEvalSegLength", effect_ref, path, prep, segment, length, x, y, false, nullptr,
                         nullptr);
}

// The segment argument is ignored, and the measure is found by its pointer alone.
PF_Err CleanupSegLength(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long, PF_PathSegPrepPtr* prep) {
    return OnPath("PF_PathCleanupSegLength", effect_ref, path, [&](CheckedOutPath& out) -> PF_Err {
        if (!prep) return PF_Err_BAD_CALLBACK_PARAM;
        const auto found = out.measures.find(*prep);
        // The ledger close is tried before the map test. A measure from another path, or one
        // already cleaned up, is refused.
        if (!Host::Active().ledger().Close(kSegmentMeasure, *prep, "PF_PathCleanupSegLength") ||
            found == out.measures.end()) {
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        out.measures.erase(found);
        *prep = nullptr;
        return PF_Err_NONE;
    });
}

// What a path's mask is beyond its outline. This host's masks are never
// inverted and always add.
template <class Answer>
PF_Err OnMask(const char* name, PF_ProgPtr effect_ref, PF_PathID id, Answer&& answer) {
    // The id is checked first, so an unknown id fails even for queries whose answer does not
    // depend on the mask.
    return CallOnInstance(name, effect_ref, [&](EffectInstance& instance) -> PF_Err {
        const model::Mask* mask = MaskOf(instance, id);
        return mask ? answer(*mask) : PF_Err_BAD_CALLBACK_PARAM;
    });
}

PF_Err IsInverted(PF_ProgPtr effect_ref, PF_PathID id, PF_Boolean* inverted) {
    // Always false once the id names a mask, because this host's masks carry no invert state.
    return OnMask("PF_PathIsInverted", effect_ref, id, [&](const model::Mask&) -> PF_Err {
        if (!inverted) return PF_Err_BAD_CALLBACK_PARAM;
        *inverted = false;
        return PF_Err_NONE;
    });
}

PF_Err GetMaskMode(PF_ProgPtr effect_ref, PF_PathID id, PF_MaskMode* mode) {
    // Always PF_MaskMode_ADD once the id names a mask.
    return OnMask("PF_PathGetMaskMode", effect_ref, id, [&](const model::Mask&) -> PF_Err {
        if (!mode) return PF_Err_BAD_CALLBACK_PARAM;
        *mode = PF_MaskMode_ADD;
        return PF_Err_NONE;
    });
}

// The name cut to PF_MAX_PATH_NAME_LEN bytes, into the plug-in's buffer of
// that and a terminator.
PF_Err GetName(PF_ProgPtr effect_ref, PF_PathID id, A_char* name) {
    return OnMask("PF_PathGetName", effect_ref, id, [&](const model::Mask& mask) -> PF_Err {
        // Host::Fits must confirm the buffer holds the limit plus the terminator. Otherwise
        // nothing is written.
        if (!name || !Host::Active().Fits(name, PF_MAX_PATH_NAME_LEN + 1)) return PF_Err_BAD_CALLBACK_PARAM;
        const std::size_t size = std::min<std::size_t>(mask.name.size(), PF_MAX_PATH_NAME_LEN);
        std::memcpy(name, mask.name.data(), size);
        // The terminator follows the copied bytes. A 3-byte name fills name[0] to name[2] and puts
        // the terminator at name[3], while a name longer than the limit is cut to exactly the
        // limit.
        name[size] = '\0';
        return PF_Err_NONE;
    });
}

}  // namespace

// Once-built positional table whose order must follow PF_PathQuerySuite1's fields.
const PF_PathQuerySuite1& PathQuerySuite() {
    static const PF_PathQuerySuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_NumPaths, NumPaths),
        KNOTWELL_HOST_FUNCTION(PF_PathInfo, PathInfo),
        KNOTWELL_HOST_FUNCTION(PF_CheckoutPath, CheckoutPath),
        KNOTWELL_HOST_FUNCTION(PF_CheckinPath, CheckinPath),
    };
    return suite;
}

// Once-built positional table whose order must follow PF_PathDataSuite1's fields. EvalSegLength
// precedes EvalSegLengthDeriv1, as the struct lists them.
const PF_PathDataSuite1& PathDataSuite() {
    static const PF_PathDataSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_PathIsOpen, IsOpen),
        KNOTWELL_HOST_FUNCTION(PF_PathNumSegments, NumSegments),
        KNOTWELL_HOST_FUNCTION(PF_PathVertexInfo, VertexInfo),
        KNOTWELL_HOST_FUNCTION(PF_PathPrepareSegLength, PrepareSegLength),
        KNOTWELL_HOST_FUNCTION(PF_PathGetSegLength, GetSegLength),
        KNOTWELL_HOST_FUNCTION(PF_PathEvalSegLength, EvalSegLength),
        KNOTWELL_HOST_FUNCTION(PF_PathEvalSegLengthDeriv1, EvalSegLengthDeriv1),
        KNOTWELL_HOST_FUNCTION(PF_PathCleanupSegLength, CleanupSegLength),
        KNOTWELL_HOST_FUNCTION(PF_PathIsInverted, IsInverted),
        KNOTWELL_HOST_FUNCTION(PF_PathGetMaskMode, GetMaskMode),
        KNOTWELL_HOST_FUNCTION(PF_PathGetName, GetName),
    };
    return suite;
}

}  // namespace knotwell::host
