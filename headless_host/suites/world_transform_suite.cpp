// "PF World Transform Suite" 1: images laid over, mixed into, convolved
// with and copied to others, at every depth; the utils callbacks hand out
// the same functions, and gaussian_kernel. A transfer mode, field or mask
// this host does not implement is refused under its name.
#include <algorithm>
#include <optional>
#include <string>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/blend.h"
#include "headless_host/pixels/composite.h"
#include "headless_host/pixels/convolve.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/pixels/stretch.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/image_depth.h"

namespace knotwell::host {

namespace {

// Both images this host's, with their pixels, the input of the output's
// depth (an input of another is named).
bool OfOneDepth(const char* call, const PF_EffectWorld* src, const PF_EffectWorld* dst) {
    const auto format = PixelFormatOf(dst);
    return format && PixelFormatOf(src) && ImageOfFormat(call, "input", src, *format) && src->data && dst->data;
}

std::optional<Transfer> TransferOf(PF_XferMode mode) {
    switch (mode) {
        case PF_Xfer_COPY:
            return Transfer::kCopy;
        case PF_Xfer_BEHIND:
            return Transfer::kBehind;
        case PF_Xfer_IN_FRONT:
            return Transfer::kInFront;
        default:
            return std::nullopt;
    }
}

// The compositing both composite_rect and transfer_rect do, once their
// arguments are read.
PF_Err Composite(const std::string& function, const PF_EffectWorld* src, const PF_Rect* src_rect, PF_Point dest,
                 PF_Field field, PF_XferMode mode, double opacity, bool rgb_only, PF_EffectWorld* dst) {
    if (!OfOneDepth(function.c_str(), src, dst)) return PF_Err_BAD_CALLBACK_PARAM;
    if (field != PF_Field_FRAME) return RecordUnimplemented(function + " field " + std::to_string(field));
    const std::optional<Transfer> transfer = TransferOf(mode);
    if (!transfer) return RecordUnimplemented(function + " transfer mode " + std::to_string(mode));
    const Compositing how{*transfer, std::clamp(opacity, 0.0, 1.0), rgb_only};
    return AtDepthOf(dst, [&](auto pixel) { return CompositePixels<decltype(pixel)>(src, src_rect, dest, how, dst); });
}

PF_Err CompositeRect(PF_ProgPtr, PF_Rect* src_rect, A_long src_opacity, PF_EffectWorld* src, A_long dest_x,
                     A_long dest_y, PF_Field field, PF_XferMode mode, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("composite_rect");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return Composite("composite_rect", src, src_rect, {dest_x, dest_y}, field, mode, src_opacity / 255.0, false, dst);
}

PF_Err TransferRect(PF_ProgPtr, PF_Quality, PF_ModeFlags m_flags, PF_Field field, const PF_Rect* src_rect,
                    const PF_EffectWorld* src, const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask,
                    A_long dest_x, A_long dest_y, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("transfer_rect");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!comp_mode) return PF_Err_BAD_CALLBACK_PARAM;
    if (mask) return RecordUnimplemented("transfer_rect with a mask");
    // This host's images are premultiplied, and whole pixels need no sampling: the quality changes nothing.
    if (m_flags != PF_MF_Alpha_PREMUL)
        return RecordUnimplemented("transfer_rect mode flags " + std::to_string(m_flags));
    return Composite("transfer_rect", src, src_rect, {dest_x, dest_y}, field, comp_mode->xfer,
                     comp_mode->opacity / 255.0, comp_mode->rgb_only != 0, dst);
}

PF_Err Blend(PF_ProgPtr, const PF_EffectWorld* src1, const PF_EffectWorld* src2, PF_Fixed ratio, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("blend");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!OfOneDepth("blend", src1, dst) || !OfOneDepth("blend", src2, dst)) return PF_Err_BAD_CALLBACK_PARAM;
    return AtDepthOf(dst, [&](auto pixel) {
        return BlendPixels<decltype(pixel)>(src1, src2, static_cast<double>(ratio) / PF_Fixed_ONE, dst);
    });
}

PF_Err Convolve(PF_ProgPtr, PF_EffectWorld* src, const PF_Rect* area, PF_KernelFlags flags, A_long kernel_size,
                void* a_kernel, void* r_kernel, void* g_kernel, void* b_kernel, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("convolve");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!OfOneDepth("convolve", src, dst)) return PF_Err_BAD_CALLBACK_PARAM;
    if (!ConvolvesWith(flags)) return RecordUnimplemented("convolve kernel flags " + std::to_string(flags));
    const Kernels kernels{{a_kernel, r_kernel, g_kernel, b_kernel}, kernel_size, flags};
    return AtDepthOf(dst, [&](auto pixel) { return ConvolvePixels<decltype(pixel)>(src, area, kernels, dst); });
}

PF_Err GaussianKernel(PF_ProgPtr, A_FpLong radius, PF_KernelFlags flags, A_FpLong multiplier, A_long* diameter,
                      void* kernel) {
    const CallVerdict verdict = Host::Active().calls().Enter("gaussian_kernel");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!ConvolvesWith(flags)) return RecordUnimplemented("gaussian_kernel kernel flags " + std::to_string(flags));
    return MakeGaussianKernel(radius, flags, multiplier, diameter, kernel);
}

PF_Err Copy(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect, PF_Rect* dst_rect) {
    const CallVerdict verdict = Host::Active().calls().Enter("copy");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return CopyWorld(src, dst, src_rect, dst_rect);
}

bool SameSize(const PF_Rect& a, const PF_Rect& b) {
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

PF_Err CopyHq(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect, PF_Rect* dst_rect) {
    const CallVerdict verdict = Host::Active().calls().Enter("copy_hq");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!OfOneDepth("copy_hq", src, dst)) return PF_Err_BAD_CALLBACK_PARAM;
    if (SameSize(src_rect ? *src_rect : WithinImage(nullptr, *src),
                 dst_rect ? *dst_rect : WithinImage(nullptr, *dst))) {
        return CopyWorld(src, dst, src_rect, dst_rect);
    }
    return AtDepthOf(dst, [&](auto pixel) { return StretchPixels<decltype(pixel)>(src, src_rect, dst_rect, dst); });
}

}  // namespace

const PF_WorldTransformSuite1& WorldTransformSuite() {
    static const PF_WorldTransformSuite1 suite{
        KNOTWELL_HOST_FUNCTION(composite_rect, CompositeRect),
        KNOTWELL_HOST_FUNCTION(blend, Blend),
        KNOTWELL_HOST_FUNCTION(convolve, Convolve),
        KNOTWELL_HOST_FUNCTION(copy, Copy),
        KNOTWELL_HOST_FUNCTION(copy_hq, CopyHq),
        KNOTWELL_HOST_FUNCTION(transfer_rect, TransferRect),
        .transform_world = TransformWorldFunction(),
    };
    return suite;
}

PF_GaussianKernelFunc GaussianKernelCallback() { return Contained<"gaussian_kernel", GaussianKernel>; }

}  // namespace knotwell::host
