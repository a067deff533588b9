// "PF Sampling8 Suite", "PF Sampling16 Suite" and "PF SamplingFloat Suite":
// one pixel of an image at a fixed-point position; and "PF Batch Sampling
// Suite", whose begin_sampling and end_sampling bracket a run of samples
// with one record. The utils callbacks hand out the same functions.
#include "headless_host/host.h"
#include "headless_host/pixels/sampling.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

// The interpolating samplers take the nearest pixel in a session begun in
// draft quality.
template <CallName Name, class Pixel, Sampling Kind>
PF_Err Sample(PF_ProgPtr, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, Pixel* dst_pixel) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    const bool draft = Kind != Sampling::kNearest && params && host.sampling().QualityOf(params) != PF_Quality_HI;
    return SamplePixel<Pixel>(draft ? Sampling::kNearest : Kind, x, y, params, dst_pixel);
}

PF_Err BeginSampling(PF_ProgPtr, PF_Quality quality, PF_ModeFlags, PF_SampPB* params) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("begin_sampling");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!params) return PF_Err_BAD_CALLBACK_PARAM;
    host.sampling().Begin(params, quality, "begin_sampling");
    return PF_Err_NONE;
}

PF_Err EndSampling(PF_ProgPtr, PF_Quality, PF_ModeFlags, PF_SampPB* params) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("end_sampling");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return host.sampling().End(params, "end_sampling") ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

const PF_Sampling8Suite1& Sampling8Suite() {
    static const PF_Sampling8Suite1 suite{
        KNOTWELL_HOST_FUNCTION(nn_sample, (Sample<"nn_sample", PF_Pixel8, Sampling::kNearest>)),
        KNOTWELL_HOST_FUNCTION(subpixel_sample, (Sample<"subpixel_sample", PF_Pixel8, Sampling::kBilinear>)),
        KNOTWELL_HOST_FUNCTION(area_sample, (Sample<"area_sample", PF_Pixel8, Sampling::kArea>)),
    };
    return suite;
}

const PF_Sampling16Suite1& Sampling16Suite() {
    static const PF_Sampling16Suite1 suite{
        KNOTWELL_HOST_FUNCTION(nn_sample16, (Sample<"nn_sample16", PF_Pixel16, Sampling::kNearest>)),
        KNOTWELL_HOST_FUNCTION(subpixel_sample16, (Sample<"subpixel_sample16", PF_Pixel16, Sampling::kBilinear>)),
        KNOTWELL_HOST_FUNCTION(area_sample16, (Sample<"area_sample16", PF_Pixel16, Sampling::kArea>)),
    };
    return suite;
}

const PF_SamplingFloatSuite1& SamplingFloatSuite() {
    static const PF_SamplingFloatSuite1 suite{
        KNOTWELL_HOST_FUNCTION(nn_sample_float, (Sample<"nn_sample_float", PF_PixelFloat, Sampling::kNearest>)),
        KNOTWELL_HOST_FUNCTION(subpixel_sample_float,
                               (Sample<"subpixel_sample_float", PF_PixelFloat, Sampling::kBilinear>)),
        KNOTWELL_HOST_FUNCTION(area_sample_float, (Sample<"area_sample_float", PF_PixelFloat, Sampling::kArea>)),
    };
    return suite;
}

// The batch functions' own type is not published: they refuse by name.
const PF_BatchSamplingSuite1& BatchSamplingSuite() {
    static const PF_BatchSamplingSuite1 suite{
        KNOTWELL_HOST_FUNCTION(begin_sampling, BeginSampling),
        KNOTWELL_HOST_FUNCTION(end_sampling, EndSampling),
        KNOTWELL_UNIMPLEMENTED(get_batch_func),
        KNOTWELL_UNIMPLEMENTED(get_batch_func16),
    };
    return suite;
}

}  // namespace knotwell::host
