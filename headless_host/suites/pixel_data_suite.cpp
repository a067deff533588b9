// "PF Pixel Data Suite" 1 and 2: the pixels of an image as the depth asked
// for, or those of `pixelsP0` taken as the image's; null, and an error,
// when the image is one of the host's of another depth. The utils
// callbacks hand out the 8 and 16-bit ones. There is no GPU to hand pixels
// from.
#include "headless_host/host.h"
#include "headless_host/pixels/pixel_access.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

template <CallName Name, class Pixel>
PF_Err PixelData(PF_EffectWorld* world, PF_PixelPtr pixels0, Pixel** pixels) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!pixels) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = nullptr;
    if (!OfDepth<Pixel>(world)) return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = static_cast<Pixel*>(pixels0 ? pixels0 : world->data);
    return PF_Err_NONE;
}

}  // namespace

const PF_PixelDataSuite2& PixelDataSuite() {
    static const PF_PixelDataSuite2 suite{
        KNOTWELL_HOST_FUNCTION(get_pixel_data8, (PixelData<"get_pixel_data8", PF_Pixel8>)),
        KNOTWELL_HOST_FUNCTION(get_pixel_data16, (PixelData<"get_pixel_data16", PF_Pixel16>)),
        KNOTWELL_HOST_FUNCTION(get_pixel_data_float, (PixelData<"get_pixel_data_float", PF_PixelFloat>)),
        KNOTWELL_UNIMPLEMENTED(get_pixel_data_float_gpu),
    };
    return suite;
}

}  // namespace knotwell::host
