// The pixel loops: "PF Iterate8 Suite", "PF iterate16 Suite" and "PF
// iterateFloat Suite" (versions 1 and 2 alike), whose functions the utils
// callbacks hand out too.
#include "headless_host/host.h"
#include "headless_host/pixels/iterate.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/image_depth.h"

namespace knotwell::host {

namespace {

// Progress is not shown: the loop takes no longer for it.
template <CallName Name, class Pixel>
PF_Err IterateOrigin(PF_InData*, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                     void* refcon, PixelFunction<Pixel> pix_fn, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!ImageOfDepth<Pixel>(Name.value, "input", src) || !ImageOfDepth<Pixel>(Name.value, "output", dst)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return IteratePixels<Pixel>(src, area, origin, refcon, pix_fn, dst);
}

template <CallName Name, class Pixel>
PF_Err Iterate(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
               const PF_Rect* area, void* refcon, PixelFunction<Pixel> pix_fn, PF_EffectWorld* dst) {
    return IterateOrigin<Name, Pixel>(in_data, progress_base, progress_final, src, area, nullptr, refcon, pix_fn, dst);
}

PF_Err IterateLut(PF_InData*, A_long, A_long, PF_EffectWorld* src, const PF_Rect* area, A_u_char* a_lut0,
                  A_u_char* r_lut0, A_u_char* g_lut0, A_u_char* b_lut0, PF_EffectWorld* dst) {
    const CallVerdict verdict = Host::Active().calls().Enter("iterate_lut");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!ImageOfDepth<PF_Pixel8>("iterate_lut", "input", src) ||
        !ImageOfDepth<PF_Pixel8>("iterate_lut", "output", dst)) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const A_u_char* const luts[4] = {a_lut0, r_lut0, g_lut0, b_lut0};
    return LookUpPixels(src, area, luts, dst);
}

PF_Err Generic(A_long iterations, void* refcon, PF_Err (*fn)(void*, A_long, A_long, A_long)) {
    const CallVerdict verdict = Host::Active().calls().Enter("iterate_generic");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return IterateGeneric(iterations, refcon, fn);
}

}  // namespace

const PF_Iterate8Suite1& Iterate8Suite() {
    static const PF_Iterate8Suite1 suite{
        KNOTWELL_HOST_FUNCTION(iterate, (Iterate<"iterate", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(iterate_origin, (IterateOrigin<"iterate_origin", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(iterate_lut, IterateLut),
        KNOTWELL_HOST_FUNCTION(iterate_origin_non_clip_src, (IterateOrigin<"iterate_origin_non_clip_src", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(iterate_generic, Generic),
    };
    return suite;
}

const PF_iterate16Suite1& Iterate16Suite() {
    static const PF_iterate16Suite1 suite{
        KNOTWELL_HOST_FUNCTION(iterate, (Iterate<"iterate16", PF_Pixel16>)),
        KNOTWELL_HOST_FUNCTION(iterate_origin, (IterateOrigin<"iterate_origin16", PF_Pixel16>)),
        KNOTWELL_HOST_FUNCTION(iterate_origin_non_clip_src,
                               (IterateOrigin<"iterate_origin_non_clip_src16", PF_Pixel16>)),
    };
    return suite;
}

const PF_iterateFloatSuite1& IterateFloatSuite() {
    static const PF_iterateFloatSuite1 suite{
        KNOTWELL_HOST_FUNCTION(iterate, (Iterate<"iterate_float", PF_PixelFloat>)),
        KNOTWELL_HOST_FUNCTION(iterate_origin, (IterateOrigin<"iterate_origin_float", PF_PixelFloat>)),
        KNOTWELL_HOST_FUNCTION(iterate_origin_non_clip_src,
                               (IterateOrigin<"iterate_origin_non_clip_src_float", PF_PixelFloat>)),
    };
    return suite;
}

}  // namespace knotwell::host
