// "PF World Suite" 2, and in_data->utils: the image copy and the ANSI table.
#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/host_function.h"

namespace knotwell::host {

namespace {

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
    const CallVerdict verdict = Host::Active().calls().Enter("PF_GetPixelFormat");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!format) return PF_Err_BAD_CALLBACK_PARAM;
    const auto known = PixelFormatOf(world);
    *format = known.value_or(PF_PixelFormat_INVALID);
    return known ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err Copy(PF_ProgPtr, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect,
            PF_Rect* dst_rect) {
    const CallVerdict verdict = Host::Active().calls().Enter("copy");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return CopyWorld(src, dst, src_rect, dst_rect);
}

}  // namespace

const PF_WorldSuite2& WorldSuite() {
    static const PF_WorldSuite2 suite{
        KNOTWELL_UNIMPLEMENTED(PF_NewWorld),
        KNOTWELL_UNIMPLEMENTED(PF_DisposeWorld),
        KNOTWELL_HOST_FUNCTION(PF_GetPixelFormat, GetPixelFormat),
    };
    return suite;
}

PF_UtilCallbacks& UtilCallbacks() {
    static PF_UtilCallbacks utils = [] {
        PF_UtilCallbacks filled{
            KNOTWELL_UNIMPLEMENTED(begin_sampling),
            KNOTWELL_UNIMPLEMENTED(subpixel_sample),
            KNOTWELL_UNIMPLEMENTED(area_sample),
            .get_batch_func_is_deprecated = nullptr,
            KNOTWELL_UNIMPLEMENTED(end_sampling),
            KNOTWELL_UNIMPLEMENTED(composite_rect),
            KNOTWELL_UNIMPLEMENTED(blend),
            KNOTWELL_UNIMPLEMENTED(convolve),
            KNOTWELL_HOST_FUNCTION(copy, Copy),
            KNOTWELL_UNIMPLEMENTED(fill),
            KNOTWELL_UNIMPLEMENTED(gaussian_kernel),
            .util_slots_11_to_25 = {},
            .ansi = AnsiCallbacks(),
        };
        FillUnnamedSlots<"utils", 11>(filled.util_slots_11_to_25);
        return filled;
    }();
    return utils;
}

}  // namespace knotwell::host
