// PF suites: function tables handed out by the basic suite, each with
// every slot in the host's order up to the last one the plug-ins call.
// Slots the plug-ins never call are UnusedSlot. Where one layout serves
// every version of a name that the plug-ins request, there is one table.
#pragma once

#include "pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion1 1
#define kPFHandleSuiteVersion2 2
typedef struct PF_HandleSuite1 {
    PF_Handle (*host_new_handle)(A_HandleSize size);
    void* (*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    A_HandleSize (*host_get_handle_size)(PF_Handle pf_handle);
    PF_Err (*host_resize_handle)(A_HandleSize new_sizeL, PF_Handle* handlePH);
} PF_HandleSuite1;
typedef PF_HandleSuite1 PF_HandleSuite2;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion1 1
#define kPFParamUtilsSuiteVersion2 2
typedef struct PF_ParamUtilsSuite1 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
    PF_Err (*PF_GetCurrentState)(PF_ProgPtr effect_ref, PF_State* stateP);
    PF_Err (*PF_HasParamChanged)(PF_ProgPtr effect_ref, const PF_State* stateP, PF_ParamIndex param_index,
                                 PF_Boolean* changedPB);
} PF_ParamUtilsSuite1;
typedef PF_ParamUtilsSuite1 PF_ParamUtilsSuite2;

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion1 1
#define kPFWorldSuiteVersion2 2
/* Images of the host's, and given back: version 1 as the utils callbacks
   make them (PF_NewWorldFlags), version 2 in any pixel format. */
typedef PF_Err (*PF_DisposeWorldFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* worldP);
typedef struct PF_WorldSuite1 {
    PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                        PF_EffectWorld* world);
    PF_DisposeWorldFunc dispose_world;
} PF_WorldSuite1;
typedef struct PF_WorldSuite2 {
    PF_Err (*PF_NewWorld)(PF_ProgPtr effect_ref, A_long widthL, A_long heightL, PF_Boolean clear_pixB,
                          PF_PixelFormat pixel_format, PF_EffectWorld* worldP);
    PF_DisposeWorldFunc PF_DisposeWorld;
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* worldP, PF_PixelFormat* pixel_formatP);
} PF_WorldSuite2;

/* The ANSI block of the utility callbacks, offered as a suite. */
#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
typedef PF_ANSICallbacks PF_ANSISuite1;

#define kPFAdvAppSuite "PF AE Adv App Suite"
#define kPFAdvAppSuiteVersion2 2
typedef struct PF_AdvAppSuite2 {
    UnusedSlot PF_SetProjectDirty;
    UnusedSlot PF_SaveProject;
    UnusedSlot PF_SaveBackgroundState;
    UnusedSlot PF_ForceForeground;
    UnusedSlot PF_RestoreBackgroundState;
    UnusedSlot PF_RefreshAllWindows;
    /* Shows two lines of text in the host's Info panel. */
    PF_Err (*PF_InfoDrawText)(const A_char* line1Z0, const A_char* line2Z0);
} PF_AdvAppSuite2;

#define kPFIterate8Suite "PF Iterate8 Suite"
#define kPFIterate16Suite "PF iterate16 Suite"
#define kPFIterateFloatSuite "PF iterateFloat Suite"
/* The pixel loops of the utils callbacks, by depth; version 1 and 2 of each
   table are the same. */
typedef struct PF_Iterate8Suite1 {
    PF_IterateFunc8 iterate;
    PF_IterateOriginFunc8 iterate_origin;
    PF_IterateLutFunc iterate_lut;
    PF_IterateOriginFunc8 iterate_origin_non_clip_src;
    PF_IterateGenericFunc iterate_generic;
} PF_Iterate8Suite1;
typedef struct PF_iterate16Suite1 {
    PF_IterateFunc16 iterate;
    PF_IterateOriginFunc16 iterate_origin;
    PF_IterateOriginFunc16 iterate_origin_non_clip_src;
} PF_iterate16Suite1;
typedef struct PF_iterateFloatSuite1 {
    PF_IterateFuncFloat iterate;
    PF_IterateOriginFuncFloat iterate_origin;
    PF_IterateOriginFuncFloat iterate_origin_non_clip_src;
} PF_iterateFloatSuite1;

/* One colour into an area of an image (the whole when null), by depth. */
#define kPFFillMatteSuite "PF Fill Matte Suite"
#define kPFFillMatteSuiteVersion2 2
typedef struct PF_FillMatteSuite2 {
    PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
    PF_Err (*fill16)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
    PF_Err (*fill_float)(PF_ProgPtr effect_ref, const PF_PixelFloat* color, const PF_Rect* dst_rect,
                         PF_EffectWorld* world);
    PF_PremultiplyFunc premultiply;
    PF_PremultiplyColorFunc8 premultiply_color;
    PF_PremultiplyColorFunc16 premultiply_color16;
    PF_PremultiplyColorFuncFloat premultiply_color_float;
} PF_FillMatteSuite2;

/* The sequence data of an instance, for reading while it renders. */
#define kPFEffectSequenceDataSuite "PF Effect Sequence Data Suite"
#define kPFEffectSequenceDataSuiteVersion1 1
typedef struct PF_EffectSequenceDataSuite1 {
    PF_Err (*PF_GetConstSequenceData)(PF_ProgPtr effect_ref, const void** sequence_data);
} PF_EffectSequenceDataSuite1;

#define kPFAppSuite "PF AE App Suite"
#define kPFAppSuiteVersion1 1
/* A colour of the host's user interface, 16 bits a channel. */
typedef struct PF_App_Color {
    A_u_short red;
    A_u_short green;
    A_u_short blue;
} PF_App_Color;
typedef struct PF_AppSuite1 {
    /* The background colour of the host's panels. */
    PF_Err (*PF_AppGetBgColor)(PF_App_Color* bg_colorP);
    UnusedSlot PF_AppGetColor;
    /* The language of the host's user interface as a tag ("en_US") in a
       buffer of PF_APP_LANG_TAG_SIZE bytes. */
    PF_Err (*PF_AppGetLanguage)(A_char* lang_tagZ);
} PF_AppSuite1;
#define PF_APP_LANG_TAG_SIZE 6

/* The pixel formats an effect renders in, for hosts that ask; version 1
   also makes images of a format and names colours in it. Formats are
   four-character codes, as PF_PixelFormat. */
#define kPFPixelFormatSuite "PF Pixel Format Suite"
#define kPFPixelFormatSuiteVersion1 1
#define kPFPixelFormatSuiteVersion2 2
typedef A_u_long PrPixelFormat;
typedef struct PF_PixelFormatSuite1 {
    PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PrPixelFormat pixelFormat);
    PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
    PF_Err (*NewWorldOfPixelFormat)(PF_ProgPtr effect_ref, A_u_long width, A_u_long height, PF_NewWorldFlags flags,
                                    PrPixelFormat pixelFormat, PF_EffectWorld* world);
    PF_DisposeWorldFunc DisposeWorld;
    PF_Err (*GetPixelFormat)(PF_EffectWorld* inWorld, PrPixelFormat* pixelFormat);
    PF_Err (*GetBlackForPixelFormat)(PrPixelFormat pixelFormat, void* pixelData);
    PF_Err (*GetWhiteForPixelFormat)(PrPixelFormat pixelFormat, void* pixelData);
    PF_Err (*ConvertColorToPixelFormattedData)(PrPixelFormat pixelFormat, float alpha, float red, float green,
                                               float blue, void* pixelData);
} PF_PixelFormatSuite1;
typedef struct PF_PixelFormatSuite2 {
    PF_Err (*PF_AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PF_PixelFormat pixel_format);
    PF_Err (*PF_ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
} PF_PixelFormatSuite2;

/* The colour conversions of the utility callbacks, offered as a suite at
   each depth. */
#define kPFColorCallbacksSuite "PF Color Suite"
#define kPFColorCallbacksSuiteVersion1 1
typedef PF_ColorCallbacks PF_ColorCallbacksSuite1;
#define kPFColorCallbacks16Suite "PF Color16 Suite"
#define kPFColorCallbacks16SuiteVersion1 1
typedef PF_ColorCallbacks16 PF_ColorCallbacks16Suite1;
#define kPFColorCallbacksFloatSuite "PF ColorFloat Suite"
#define kPFColorCallbacksFloatSuiteVersion1 1
typedef PF_ColorCallbacksFloat PF_ColorCallbacksFloatSuite1;

/* Whether an effect may be left out of the cache of loaded effects. */
#define kPFCacheOnLoadSuite "PF Cache On Load Suite"
#define kPFCacheOnLoadSuiteVersion1 1
typedef struct PF_CacheOnLoadSuite1 {
    PF_Err (*PF_SetNoCacheOnLoad)(PF_ProgPtr effect_ref, long effectAvailable);
} PF_CacheOnLoadSuite1;

/* The masks of a layer as paths: found by number, checked out at a time,
   and read vertex by vertex or along a segment's length. Vertices are in
   the layer's full-resolution coordinates; tangents are relative to their
   vertex, as a mask's are. */
#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
typedef struct PF_PathOutline* PF_PathOutlinePtr;
typedef struct PF_PathSegPrep* PF_PathSegPrepPtr;
typedef struct PF_PathVertex {
    PF_FpLong x, y;
    PF_FpLong tan_in_x, tan_in_y;
    PF_FpLong tan_out_x, tan_out_y;
} PF_PathVertex;
typedef A_long PF_MaskMode;
enum {
    PF_MaskMode_NONE = 0,
    PF_MaskMode_ADD = 1
};
#define PF_MAX_PATH_NAME_LEN 31
typedef A_long PF_LayerIndex;
typedef struct PF_PathQuerySuite1 {
    PF_Err (*PF_NumPaths)(PF_ProgPtr effect_ref, PF_LayerIndex layer_index, A_long* num_pathsPL);
    PF_Err (*PF_PathInfo)(PF_ProgPtr effect_ref, PF_LayerIndex layer_index, A_long path_index, PF_PathID* unique_idP);
    PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                              A_u_long time_scale, PF_PathOutlinePtr* pathPP);
    PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changedB, PF_PathOutlinePtr pathP);
} PF_PathQuerySuite1;
typedef struct PF_PathDataSuite1 {
    PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, PF_Boolean* openPB);
    PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, A_long* num_segmentsPL);
    PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, A_long which_pointL,
                                PF_PathVertex* vertexP);
    PF_Err (*PF_PathPrepareSegLength)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, A_long which_segL,
                                      A_long frequencyL, PF_PathSegPrepPtr* lengthPrepPP);
    PF_Err (*PF_PathGetSegLength)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, A_long which_segL,
                                  PF_PathSegPrepPtr* lengthPrepP0, PF_FpLong* lengthPF);
    PF_Err (*PF_PathEvalSegLength)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, PF_PathSegPrepPtr* lengthPrepPP0,
                                   A_long which_segL, PF_FpLong lengthF, PF_FpLong* x, PF_FpLong* y);
    PF_Err (*PF_PathEvalSegLengthDeriv1)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP,
                                         PF_PathSegPrepPtr* lengthPrepPP0, A_long which_segL, PF_FpLong lengthF,
                                         PF_FpLong* x, PF_FpLong* y, PF_FpLong* deriv1x, PF_FpLong* deriv1y);
    PF_Err (*PF_PathCleanupSegLength)(PF_ProgPtr effect_ref0, PF_PathOutlinePtr pathP, A_long which_segL,
                                      PF_PathSegPrepPtr* lengthPrepPP);
    PF_Err (*PF_PathIsInverted)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean* invertedB);
    PF_Err (*PF_PathGetMaskMode)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_MaskMode* modeP);
    PF_Err (*PF_PathGetName)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_char* nameZ);
} PF_PathDataSuite1;

/* Parameter values at full precision, from a checked-out parameter. */
typedef struct A_FloatPoint {
    A_FpLong x;
    A_FpLong y;
} A_FloatPoint;
#define kPFAngleParamSuite "PF AngleParamSuite"
#define kPFAngleParamSuiteVersion1 1
typedef struct PF_AngleParamSuite1 {
    PF_Err (*PF_GetFloatingPointValueFromAngleDef)(PF_ProgPtr effect_ref, const PF_ParamDef* angle_defP,
                                                   A_FpLong* fp_valueP);
} PF_AngleParamSuite1;
#define kPFColorParamSuite "PF ColorParamSuite"
#define kPFColorParamSuiteVersion1 1
typedef struct PF_ColorParamSuite1 {
    PF_Err (*PF_GetFloatingPointColorFromColorDef)(PF_ProgPtr effect_ref, const PF_ParamDef* color_defP,
                                                   PF_PixelFloat* fp_colorP);
} PF_ColorParamSuite1;
#define kPFPointParamSuite "PF PointParamSuite"
#define kPFPointParamSuiteVersion1 1
typedef struct PF_PointParamSuite1 {
    PF_Err (*PF_GetFloatingPointValueFromPointDef)(PF_ProgPtr effect_ref, const PF_ParamDef* point_defP,
                                                   A_FloatPoint* fp_pointP);
} PF_PointParamSuite1;
/* ---- "PF World Transform Suite" 1: compositing, blending, convolution and
   copies between images; composite_rect, blend, convolve, copy and
   transfer_rect are the utils callbacks of those names. ---- */
#define kPFWorldTransformSuite "PF World Transform Suite"
#define kPFWorldTransformSuiteVersion1 1
typedef struct PF_WorldTransformSuite1 {
    PF_CompositeRectFunc composite_rect;
    PF_BlendFunc blend;
    PF_ConvolveFunc convolve;
    PF_CopyWorldFunc copy;
    /* copy, stretched with bilinear sampling where the rectangles differ. */
    PF_CopyWorldFunc copy_hq;
    PF_TransferRectFunc transfer_rect;
    PF_TransformWorldFunc transform_world;
} PF_WorldTransformSuite1;
/* ---- end of "PF World Transform Suite" ---- */
/* ---- Sampling, pixel data and world transforms ---- */

/* One pixel of an image at a fixed-point position, by depth: nearest,
   bilinear, or the average of an area. */
#define kPFSampling8Suite "PF Sampling8 Suite"
#define kPFSampling16Suite "PF Sampling16 Suite"
#define kPFSamplingFloatSuite "PF SamplingFloat Suite"
#define kPFSamplingSuiteVersion1 1
typedef struct PF_Sampling8Suite1 {
    PF_SampleFunc8 nn_sample;
    PF_SampleFunc8 subpixel_sample;
    PF_SampleFunc8 area_sample;
} PF_Sampling8Suite1;
typedef struct PF_Sampling16Suite1 {
    PF_SampleFunc16 nn_sample16;
    PF_SampleFunc16 subpixel_sample16;
    PF_SampleFunc16 area_sample16;
} PF_Sampling16Suite1;
typedef struct PF_SamplingFloatSuite1 {
    PF_SampleFuncFloat nn_sample_float;
    PF_SampleFuncFloat subpixel_sample_float;
    PF_SampleFuncFloat area_sample_float;
} PF_SamplingFloatSuite1;

/* The sampling functions as a batch; the batch functions themselves have
   no published signature. */
#define kPFBatchSamplingSuite "PF Batch Sampling Suite"
#define kPFBatchSamplingSuiteVersion1 1
typedef struct PF_BatchSamplingSuite1 {
    PF_SamplingFunc begin_sampling;
    PF_SamplingFunc end_sampling;
    UnusedSlot get_batch_func;
    UnusedSlot get_batch_func16;
} PF_BatchSamplingSuite1;

/* The pixels of an image as the depth asked for: null when it has another. */
#define kPFPixelDataSuite "PF Pixel Data Suite"
#define kPFPixelDataSuiteVersion1 1
#define kPFPixelDataSuiteVersion2 2
typedef struct PF_PixelDataSuite1 {
    PF_GetPixelDataFunc8 get_pixel_data8;
    PF_GetPixelDataFunc16 get_pixel_data16;
    PF_GetPixelDataFuncFloat get_pixel_data_float;
} PF_PixelDataSuite1;
typedef struct PF_PixelDataSuite2 {
    PF_GetPixelDataFunc8 get_pixel_data8;
    PF_GetPixelDataFunc16 get_pixel_data16;
    PF_GetPixelDataFuncFloat get_pixel_data_float;
    UnusedSlot get_pixel_data_float_gpu;
} PF_PixelDataSuite2;

/* ---- end of sampling, pixel data and world transforms ---- */

#ifdef __cplusplus
}
#endif
