// "AEGP Layer Mask Suite" 5 and "AEGP Mask Outline Suite" 3: a layer's
// masks, and the outlines that AEGP_GetNewStreamValue hands out. A vertex
// index outside the outline is refused, never read or written.
#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/aegp_support.h"
#include "headless_host/suites/host_function.h"

namespace knotwell::host {

namespace {

// Reports the size of the layer's mask vector as it stands now. CheckArgs runs before the layer
// lookup, so a null result pointer is refused even when the layer handle is good.
A_Err GetLayerNumMasks(AEGP_LayerH layerH, A_long* num_masksPL) {
    return AegpCall("AEGP_GetLayerNumMasks", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetLayerNumMasks", {num_masksPL})) return err;
        const model::Layer* layer = FindLayer(host, layerH, "AEGP_GetLayerNumMasks");
        if (!layer) return PF_Err_BAD_CALLBACK_PARAM;
        *num_masksPL = static_cast<A_long>(layer->masks.size());
        return PF_Err_NONE;
    });
}

// Opens a MaskRefRecord in the references ledger. The record holds the address of the layer and
// the address of the chosen element of layer->masks, not copies of them. The handle stays open
// until AEGP_DisposeMask closes it.
A_Err GetLayerMaskByIndex(AEGP_LayerH layerH, AEGP_MaskIndex index, AEGP_MaskRefH* maskPH) {
    return AegpCall("AEGP_GetLayerMaskByIndex", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetLayerMaskByIndex", {maskPH})) return err;
        model::Layer* layer = FindLayer(host, layerH, "AEGP_GetLayerMaskByIndex");
        if (!layer) return PF_Err_BAD_CALLBACK_PARAM;
        // Indices run from 0. With three masks, 0 to 2 are accepted, and 3 or -1 gives
        // PF_Err_INVALID_INDEX. The sign is tested before the cast to size_t, so a negative index
        // cannot wrap into a huge valid-looking one.
        if (index < 0 || static_cast<std::size_t>(index) >= layer->masks.size()) return PF_Err_INVALID_INDEX;
        *maskPH = static_cast<AEGP_MaskRefH>(
            host.references().Open(kMaskRefKind, MaskRefRecord{layer, &layer->masks[static_cast<std::size_t>(index)]},
                                   "AEGP_GetLayerMaskByIndex"));
        return PF_Err_NONE;
    });
}

// Closes a reference opened by AEGP_GetLayerMaskByIndex, handing DisposeReference the mask kind.
A_Err DisposeMask(AEGP_MaskRefH maskH) { return DisposeReference("AEGP_DisposeMask", maskH, kMaskRefKind); }

// Reads the flag through the mask address kept in the reference. The answer is whatever the mask
// holds at call time, not at the time the handle was opened.
A_Err GetMaskIsRotoBezier(AEGP_MaskRefH maskH, A_Boolean* is_roto_bezierPB) {
    return AegpCall("AEGP_GetMaskIsRotoBezier", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_GetMaskIsRotoBezier", {is_roto_bezierPB})) return err;
        const auto* mask = host.references().Find<MaskRefRecord>(maskH, kMaskRefKind, "AEGP_GetMaskIsRotoBezier");
        if (!mask) return PF_Err_BAD_CALLBACK_PARAM;
        *is_roto_bezierPB = mask->mask->roto_bezier;
        return PF_Err_NONE;
    });
}

// The outline behind a handle, for the function `call` with its result
// pointer `out`.
template <class Action>
A_Err OnOutline(const char* call, AEGP_MaskOutlineValH outlineH, const void* out, Action&& action) {
    // Shared by every outline function. The result pointer is checked first, then the handle is
    // looked up under kStreamValueKind, because outlines are handed out as stream values. A bad or
    // closed handle gives PF_Err_BAD_CALLBACK_PARAM, and `action` is not run.
    return AegpCall(call, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, call, {out})) return err;
        auto* record = host.references().Find<OutlineRecord>(outlineH, kStreamValueKind, call);
        // The action gets the record's outline by reference. The setter's lambda takes it as
        // non-const and edits it in place.
        return record ? action(record->outline) : PF_Err_BAD_CALLBACK_PARAM;
    });
}

// An outline without vertices counts as closed, so that its 0 segments
// imply no vertex.
A_Err IsMaskOutlineOpen(AEGP_MaskOutlineValH outlineH, A_Boolean* openPB) {
    // Example: an outline flagged open with no vertices reports closed (false). An open outline
    // with two vertices reports true.
    return OnOutline("AEGP_IsMaskOutlineOpen", outlineH, openPB, [&](const model::MaskOutline& outline) {
        *openPB = outline.open && !outline.vertices.empty();
        return PF_Err_NONE;
    });
}

A_Err GetMaskOutlineNumSegments(AEGP_MaskOutlineValH outlineH, A_long* num_segmentsPL) {
    // Uses model::NumSegments, the same count the path data suite reports for a checked-out path.
    return OnOutline("AEGP_GetMaskOutlineNumSegments", outlineH, num_segmentsPL,
                     [&](const model::MaskOutline& outline) {
                         *num_segmentsPL = model::NumSegments(outline);
                         return PF_Err_NONE;
                     });
}

// Valid vertex indices are 0 to size-1. With four vertices, 0 to 3 pass and 4 fails. The sign is
// tested first so -1 never wraps to a large unsigned value.
bool HasVertex(const model::MaskOutline& outline, AEGP_VertexIndex index) {
    return index >= 0 && static_cast<std::size_t>(index) < outline.vertices.size();
}

A_Err GetMaskOutlineVertexInfo(AEGP_MaskOutlineValH outlineH, AEGP_VertexIndex index, AEGP_MaskVertex* vertexP) {
    return OnOutline("AEGP_GetMaskOutlineVertexInfo", outlineH, vertexP, [&](const model::MaskOutline& outline) {
        // An out-of-range index gives PF_Err_INVALID_INDEX. A bad handle or a null pointer gives
        // PF_Err_BAD_CALLBACK_PARAM instead, from OnOutline.
        if (!HasVertex(outline, index)) return PF_Err_INVALID_INDEX;
        *vertexP = outline.vertices[static_cast<std::size_t>(index)];
        return PF_Err_NONE;
    });
}

A_Err SetMaskOutlineVertexInfo(AEGP_MaskOutlineValH outlineH, AEGP_VertexIndex index, const AEGP_MaskVertex* vertexP) {
    return OnOutline("AEGP_SetMaskOutlineVertexInfo", outlineH, vertexP, [&](model::MaskOutline& outline) {
        if (!HasVertex(outline, index)) return PF_Err_INVALID_INDEX;
        // Overwrites the whole vertex in the outline kept behind this handle. A later get on the
        // same handle returns this vertex.
        outline.vertices[static_cast<std::size_t>(index)] = *vertexP;
        return PF_Err_NONE;
    });
}

}  // namespace

// Built once on first use, and every call returns the same table. The entries are positional
// aggregate initialisers, so their order must follow the suite struct's field order. Unimplemented
// entries are filled by KNOTWELL_UNIMPLEMENTED.
const AEGP_LayerMaskSuite5& LayerMaskSuite() {
    static const AEGP_LayerMaskSuite5 suite{
        KNOTWELL_HOST_FUNCTION(AEGP_GetLayerNumMasks, GetLayerNumMasks),
        KNOTWELL_HOST_FUNCTION(AEGP_GetLayerMaskByIndex, GetLayerMaskByIndex),
        KNOTWELL_HOST_FUNCTION(AEGP_DisposeMask, DisposeMask),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskInvert),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskInvert),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskMode),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskMode),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskMotionBlurState),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskMotionBlurState),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskName),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskName),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskID),
        KNOTWELL_UNIMPLEMENTED(AEGP_CreateNewMask),
        KNOTWELL_UNIMPLEMENTED(AEGP_DeleteMaskFromLayer),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskColor),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskColor),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMaskLockState),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskLockState),
        KNOTWELL_HOST_FUNCTION(AEGP_GetMaskIsRotoBezier, GetMaskIsRotoBezier),
    };
    return suite;
}

// Same once-built, positional table as the layer mask suite. AEGP_SetMaskOutlineOpen is the one
// unimplemented entry.
const AEGP_MaskOutlineSuite3& MaskOutlineSuite() {
    static const AEGP_MaskOutlineSuite3 suite{
        KNOTWELL_HOST_FUNCTION(AEGP_IsMaskOutlineOpen, IsMaskOutlineOpen),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMaskOutlineOpen),
        KNOTWELL_HOST_FUNCTION(AEGP_GetMaskOutlineNumSegments, GetMaskOutlineNumSegments),
        KNOTWELL_HOST_FUNCTION(AEGP_GetMaskOutlineVertexInfo, GetMaskOutlineVertexInfo),
        KNOTWELL_HOST_FUNCTION(AEGP_SetMaskOutlineVertexInfo, SetMaskOutlineVertexInfo),
    };
    return suite;
}

}  // namespace knotwell::host
