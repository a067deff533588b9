// in_data->utils: the utility callbacks, the whole table as the host
// allocates it. The block memory functions are those of "PF Handle Suite",
// the images "PF World Suite" 1's, the pixel loops those of the iterate
// suites, the fills and premultiplies "PF Fill Matte Suite"'s,
// compositing, blending, convolution, the copies and transform_world "PF
// World Transform Suite"'s, the sampling functions those of the sampling
// suites, the pixel data "PF Pixel Data Suite"'s, the ANSI block "PF ANSI
// Suite"'s and the colour block "PF Color Suite"'s; every other member is
// filled, one this host does not implement
// failing loudly under its name.
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

PF_UtilCallbacks& UtilCallbacks() {
    static PF_UtilCallbacks utils{
        .begin_sampling = BatchSamplingSuite().begin_sampling,
        .subpixel_sample = Sampling8Suite().subpixel_sample,
        .area_sample = Sampling8Suite().area_sample,
        KNOTWELL_UNIMPLEMENTED(get_batch_func_is_deprecated),
        .end_sampling = BatchSamplingSuite().end_sampling,
        .composite_rect = WorldTransformSuite().composite_rect,
        .blend = WorldTransformSuite().blend,
        .convolve = WorldTransformSuite().convolve,
        .copy = WorldTransformSuite().copy,
        .fill = FillMatteSuite().fill,
        .gaussian_kernel = GaussianKernelCallback(),
        .iterate = Iterate8Suite().iterate,
        .premultiply = FillMatteSuite().premultiply,
        .premultiply_color = FillMatteSuite().premultiply_color,
        .new_world = WorldSuite1().new_world,
        .dispose_world = WorldSuite1().dispose_world,
        .iterate_origin = Iterate8Suite().iterate_origin,
        .iterate_lut = Iterate8Suite().iterate_lut,
        .transfer_rect = WorldTransformSuite().transfer_rect,
        .transform_world = TransformWorldFunction(),
        .host_new_handle = HandleSuite().host_new_handle,
        .host_lock_handle = HandleSuite().host_lock_handle,
        .host_unlock_handle = HandleSuite().host_unlock_handle,
        .host_dispose_handle = HandleSuite().host_dispose_handle,
        KNOTWELL_UNIMPLEMENTED(get_callback_addr),
        KNOTWELL_UNIMPLEMENTED(app),
        .ansi = AnsiCallbacks(),
        .colorCB = ColorCallbacks(),
        KNOTWELL_UNIMPLEMENTED(get_platform_data),
        .host_get_handle_size = HandleSuite().host_get_handle_size,
        .iterate_origin_non_clip_src = Iterate8Suite().iterate_origin_non_clip_src,
        .iterate_generic = Iterate8Suite().iterate_generic,
        .host_resize_handle = HandleSuite().host_resize_handle,
        .subpixel_sample16 = Sampling16Suite().subpixel_sample16,
        .area_sample16 = Sampling16Suite().area_sample16,
        .fill16 = FillMatteSuite().fill16,
        .premultiply_color16 = FillMatteSuite().premultiply_color16,
        .iterate16 = Iterate16Suite().iterate,
        .iterate_origin16 = Iterate16Suite().iterate_origin,
        .iterate_origin_non_clip_src16 = Iterate16Suite().iterate_origin_non_clip_src,
        .get_pixel_data8 = PixelDataSuite().get_pixel_data8,
        .get_pixel_data16 = PixelDataSuite().get_pixel_data16,
        .reserved = 0,
    };
    return utils;
}

}  // namespace knotwell::host
