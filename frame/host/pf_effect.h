// The effect command protocol: selectors, flags, parameter definitions,
// images and the records passed to EntryPointFunc.
#pragma once

#include "ae_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Command selectors. */
typedef A_long PF_Cmd;
enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_0 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
    PF_Cmd_COMPLETELY_GENERAL = 17,
    PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
    PF_Cmd_AUDIO_RENDER = 19,
    PF_Cmd_AUDIO_SETUP = 20,
    PF_Cmd_AUDIO_SETDOWN = 21,
    PF_Cmd_ARBITRARY_CALLBACK = 22,
    PF_Cmd_SMART_PRE_RENDER = 23,
    PF_Cmd_SMART_RENDER = 24
};

/* out_flags */
typedef A_long PF_OutFlags;
enum {
    PF_OutFlag_NONE = 0,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
    PF_OutFlag_REFRESH_UI = 0x20000,
    PF_OutFlag_DEEP_COLOR_AWARE = 0x02000000,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x04000000
};

/* out_flags2 */
typedef A_long PF_OutFlags2;
enum {
    PF_OutFlag2_NONE = 0,
    PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400,
    PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000,
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x08000000
};

/* Packed plug-in version word. */
#define PF_Stage_DEVELOP 0
#define PF_Stage_ALPHA 1
#define PF_Stage_BETA 2
#define PF_Stage_RELEASE 3
#define PF_VERSION(vers, subvers, bugvers, stage, build)                                                          \
    ((A_u_long)((((vers)&0x7) << 19) | (((subvers)&0xF) << 15) | (((bugvers)&0xF) << 11) | (((stage)&0x3) << 9) | \
                ((build)&0x1FF)))

/* Pixel formats: four characters that stand in memory in reading order. */
typedef A_long PF_PixelFormat;
enum {
    PF_PixelFormat_ARGB32 = 0x62677261,  /* "argb", 8 bits per channel */
    PF_PixelFormat_ARGB64 = 0x36316561,  /* "ae16", 16 bits per channel */
    PF_PixelFormat_ARGB128 = 0x32336561, /* "ae32", 32-bit float channels */
    PF_PixelFormat_INVALID = 0x66646162  /* "badf" */
};

/* An image. The host keeps what it needs to know about the image (its
   pixel format among it) behind platform_ref. */
typedef A_long PF_WorldFlags;
enum {
    PF_WorldFlag_DEEP = 0x1,
    PF_WorldFlag_WRITEABLE = 0x2
};

typedef struct PF_LayerDef {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_LRect extent_hint;
    void* platform_ref;
    A_long reserved_long1;
    void* reserved_long4;
    PF_RationalScale pix_aspect_ratio;
    void* reserved_long2;
    A_long origin_x;
    A_long origin_y;
    A_long reserved_long3;
    A_long dephault;
} PF_LayerDef;
typedef PF_LayerDef PF_EffectWorld;

/* `dephault` of a layer parameter: no layer, or the effect's own. */
enum {
    PF_LayerDefault_MYSELF = -1,
    PF_LayerDefault_NONE = 0
};

/* Parameter types. */
typedef A_long PF_ParamType;
enum {
    PF_Param_RESERVED = -1,
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_CUSTOM = 8,
    PF_Param_NO_DATA = 9,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_ARBITRARY_DATA = 11,
    PF_Param_PATH = 12,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
    PF_Param_BUTTON = 15,
    PF_Param_POINT_3D = 18
};

/* flags of a parameter definition */
typedef A_long PF_ParamFlags;
enum {
    PF_ParamFlag_RESERVED1 = 0x1,
    PF_ParamFlag_CANNOT_TIME_VARY = 0x2,
    PF_ParamFlag_CANNOT_INTERP = 0x4,
    PF_ParamFlag_START_COLLAPSED = 0x20,
    PF_ParamFlag_SUPERVISE = 0x40,
    PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED = 0x100
};

/* ui_flags of a parameter definition */
typedef A_long PF_ParamUIFlags;
enum {
    PF_PUI_NONE = 0,
    PF_PUI_DISABLED = 0x20
};

/* Parameter indices that name no single parameter: for the questions
   about the effect's parameters as a whole. */
#define PF_ParamIndex_NONE (-1)
#define PF_ParamIndex_CHECK_ALL (-2)
#define PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS (-3)
#define PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE (-4)

#define PF_MAX_PARAM_NAME_LEN 31
#define PF_MAX_PARAM_VALUE_LEN 31
#define PF_MAX_PARAM_DESCRIPTION_LEN 31

typedef struct PF_SliderDef {
    A_long value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
} PF_SliderDef;

typedef A_short PF_ValueDisplayFlags;

typedef struct PF_FixedSliderDef {
    PF_Fixed value;
    A_char value_str[PF_MAX_PARAM_VALUE_LEN + 1];
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_Fixed valid_min, valid_max;
    PF_Fixed slider_min, slider_max;
    PF_Fixed dephault;
    A_short precision;
    PF_ValueDisplayFlags display_flags;
} PF_FixedSliderDef;

typedef A_long PF_FSliderFlags;

typedef struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_FpShort valid_min, valid_max;
    PF_FpShort slider_min, slider_max;
    PF_FpShort dephault;
    A_short precision;
    PF_ValueDisplayFlags display_flags;
    PF_FSliderFlags fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
} PF_FloatSliderDef;

typedef struct PF_AngleDef {
    PF_Fixed value;
    PF_Fixed dephault;
    PF_Fixed valid_min, valid_max;
} PF_AngleDef;

typedef struct PF_CheckBoxDef {
    A_long value;
    PF_Boolean dephault;
    A_char reserved;
    A_short reserved1;
    union {
        const A_char* nameptr;
    } u;
} PF_CheckBoxDef;

typedef struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
} PF_ColorDef;

typedef struct PF_PointDef {
    PF_Fixed x_value;
    PF_Fixed y_value;
    A_char reserved[3];
    PF_Boolean restrict_bounds;
    PF_Fixed x_dephault;
    PF_Fixed y_dephault;
} PF_PointDef;

typedef struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    union {
        A_long id;
        const A_char* namesptr;
    } u;
} PF_PopupDef;

typedef PF_Handle PF_ArbitraryH;

typedef struct PF_ArbitraryDef {
    A_short id;
    A_short pad;
    PF_ArbitraryH dephault;
    PF_ArbitraryH value;
    void* refconPV;
} PF_ArbitraryDef;

/* The plug-in's own callbacks of an arbitrary-data parameter: the host
   sends PF_Cmd_ARBITRARY_CALLBACK with this record as `extra`. */
typedef A_long PF_FunctionSelector;
enum {
    PF_Arbitrary_NEW_FUNC = 0,
    PF_Arbitrary_DISPOSE_FUNC = 1,
    PF_Arbitrary_COPY_FUNC = 2,
    PF_Arbitrary_FLAT_SIZE_FUNC = 3,
    PF_Arbitrary_FLATTEN_FUNC = 4,
    PF_Arbitrary_UNFLATTEN_FUNC = 5,
    PF_Arbitrary_INTERP_FUNC = 6,
    PF_Arbitrary_COMPARE_FUNC = 7,
    PF_Arbitrary_PRINT_SIZE_FUNC = 8,
    PF_Arbitrary_PRINT_FUNC = 9,
    PF_Arbitrary_SCAN_FUNC = 10
};

typedef A_long PF_ArbCompareResult;
enum {
    PF_ArbCompare_EQUAL = 0,
    PF_ArbCompare_LESS = 1,
    PF_ArbCompare_MORE = 2,
    PF_ArbCompare_NOT_EQUAL = 3
};

typedef A_long PF_ArbPrintFlags;
enum {
    PF_ArbPrint_NONE = 0
};

typedef struct PF_ArbParamsExtra {
    PF_FunctionSelector which_function;
    A_short id;
    A_short padding;
    union {
        struct {
            void* refconPV;
            PF_ArbitraryH* arbPH;
        } new_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
        } dispose_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH src_arbH;
            PF_ArbitraryH* dst_arbPH;
        } copy_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long* flat_data_sizePLu;
        } flat_size_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long buf_sizeLu;
            void* flat_dataPV;
        } flatten_func_params;
        struct {
            void* refconPV;
            A_u_long buf_sizeLu;
            const void* flat_dataPV;
            PF_ArbitraryH* arbPH;
        } unflatten_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH left_arbH;
            PF_ArbitraryH right_arbH;
            PF_FpLong tF;
            PF_ArbitraryH* interpPH;
        } interp_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH a_arbH;
            PF_ArbitraryH b_arbH;
            PF_ArbCompareResult* compareP;
        } compare_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long* print_sizePLu;
        } print_size_func_params;
        struct {
            void* refconPV;
            PF_ArbPrintFlags print_flags;
            PF_ArbitraryH arbH;
            A_u_long print_sizeLu;
            A_char* print_bufferPC;
        } print_func_params;
        struct {
            void* refconPV;
            const A_char* bufPC;
            A_u_long bytes_to_scanLu;
            PF_ArbitraryH* arbPH;
        } scan_func_params;
    } u;
} PF_ArbParamsExtra;

typedef A_u_long PF_PathID;
#define PF_PathID_NONE 0

typedef struct PF_PathDef {
    PF_PathID path_id;
    A_long reserved0;
    A_long dephault;
} PF_PathDef;

typedef struct PF_ButtonDef {
    A_long value;
    union {
        const A_char* namesptr;
    } u;
} PF_ButtonDef;

typedef struct PF_Point3DDef {
    PF_FpLong x_value;
    PF_FpLong y_value;
    PF_FpLong z_value;
    PF_FpLong x_dephault;
    PF_FpLong y_dephault;
    PF_FpLong z_dephault;
    A_char reserved[16];
} PF_Point3DDef;

/* Every published member, so that a record the host copies in whole fits. */
typedef union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_FixedSliderDef fd;
    PF_AngleDef ad;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
    PF_PointDef td;
    PF_PopupDef pd;
    PF_FloatSliderDef fs_d;
    PF_ArbitraryDef arb_d;
    PF_PathDef path_d;
    PF_ButtonDef button_d;
    PF_Point3DDef point3d_d;
} PF_ParamDefUnion;

typedef struct PF_ParamDef {
    union {
        A_long id;                   /* disk id, at setup */
        PF_ChangeFlags change_flags; /* during the change commands */
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    PF_ParamDefUnion u;
} PF_ParamDef, *PF_ParamDefPtr, **PF_ParamList;

/* ANSI callbacks: the standard library functions of those names. The host
   has one more slot after acos, never called here. */
typedef struct PF_ANSICallbacks {
    A_FpLong (*atan)(A_FpLong);
    A_FpLong (*atan2)(A_FpLong y, A_FpLong x);
    A_FpLong (*ceil)(A_FpLong);
    A_FpLong (*cos)(A_FpLong);
    A_FpLong (*exp)(A_FpLong);
    A_FpLong (*fabs)(A_FpLong);
    A_FpLong (*floor)(A_FpLong);
    A_FpLong (*fmod)(A_FpLong x, A_FpLong y);
    A_FpLong (*hypot)(A_FpLong x, A_FpLong y);
    A_FpLong (*log)(A_FpLong);
    A_FpLong (*log10)(A_FpLong);
    A_FpLong (*pow)(A_FpLong x, A_FpLong y);
    A_FpLong (*sin)(A_FpLong);
    A_FpLong (*sqrt)(A_FpLong);
    A_FpLong (*tan)(A_FpLong);
    int (*sprintf)(A_char* dst, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dst, const A_char* src);
    A_FpLong (*asin)(A_FpLong);
    A_FpLong (*acos)(A_FpLong);
    UnusedSlot ansi_procs19;
} PF_ANSICallbacks;

/* The colour conversions of the utility callbacks, a block of eight, and
   of "PF Color16 Suite" and "PF ColorFloat Suite": the first two take the
   colour as its depth has it. HLS and YIQ pixels are three fixed-point
   numbers, for floats three floats; luminance is 100 times its value (0 to
   25500), hue, lightness and saturation 0 to 255. */
typedef PF_Fixed PF_HLS_Pixel[3];
typedef PF_Fixed PF_YIQ_Pixel[3];
typedef PF_FpShort PF_HLS_PixelF[3];
typedef PF_FpShort PF_YIQ_PixelF[3];
#define PF_COLOR_CALLBACK_TABLE(Table, Pixel, Hls, Yiq, Measure)                      \
    typedef struct Table {                                                            \
        PF_Err (*RGBtoHLS)(PF_ProgPtr effect_ref, Pixel* rgb, Hls hls);               \
        PF_Err (*HLStoRGB)(PF_ProgPtr effect_ref, Hls hls, Pixel* rgb);               \
        PF_Err (*RGBtoYIQ)(PF_ProgPtr effect_ref, Pixel* rgb, Yiq yiq);               \
        PF_Err (*YIQtoRGB)(PF_ProgPtr effect_ref, Yiq yiq, Pixel* rgb);               \
        PF_Err (*Luminance)(PF_ProgPtr effect_ref, Pixel* rgb, Measure* lum100);      \
        PF_Err (*Hue)(PF_ProgPtr effect_ref, Pixel* rgb, Measure* hue);               \
        PF_Err (*Lightness)(PF_ProgPtr effect_ref, Pixel* rgb, Measure* lightness);   \
        PF_Err (*Saturation)(PF_ProgPtr effect_ref, Pixel* rgb, Measure* saturation); \
    } Table;
PF_COLOR_CALLBACK_TABLE(PF_ColorCallbacks, PF_Pixel, PF_HLS_Pixel, PF_YIQ_Pixel, A_long)
PF_COLOR_CALLBACK_TABLE(PF_ColorCallbacks16, PF_Pixel16, PF_HLS_Pixel, PF_YIQ_Pixel, A_long)
PF_COLOR_CALLBACK_TABLE(PF_ColorCallbacksFloat, PF_PixelFloat, PF_HLS_PixelF, PF_YIQ_PixelF, PF_FpShort)
#undef PF_COLOR_CALLBACK_TABLE

/* Pixel loops: the host calls the plug-in's function once per pixel of
   `area` (the whole output when null), on as many threads as it likes;
   with an origin, the input pixel is taken that far from the output's. */
#define PF_ITERATE_TYPES(Pixel, Suffix)                                                                               \
    typedef PF_Err (*PF_IterateFunc##Suffix)(                                                                         \
        struct PF_InData * in_data, A_long progress_base, A_long progress_final, PF_EffectWorld * src,                \
        const PF_Rect* area, void* refcon, PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out), \
        PF_EffectWorld* dst);                                                                                         \
    typedef PF_Err (*PF_IterateOriginFunc##Suffix)(                                                                   \
        struct PF_InData * in_data, A_long progress_base, A_long progress_final, PF_EffectWorld * src,                \
        const PF_Rect* area, const PF_Point* origin, void* refcon,                                                    \
        PF_Err (*pix_fn)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out), PF_EffectWorld* dst);
PF_ITERATE_TYPES(PF_Pixel8, 8)
PF_ITERATE_TYPES(PF_Pixel16, 16)
PF_ITERATE_TYPES(PF_PixelFloat, Float)
#undef PF_ITERATE_TYPES
/* Each channel of each pixel of `src` through its table of 256 (none: as
   it is) into the same place of `dst`. */
typedef PF_Err (*PF_IterateLutFunc)(struct PF_InData* in_data, A_long progress_base, A_long progress_final,
                                    PF_EffectWorld* src, const PF_Rect* area, A_u_char* a_lut0, A_u_char* r_lut0,
                                    A_u_char* g_lut0, A_u_char* b_lut0, PF_EffectWorld* dst);
/* Straight colour to premultiplied (forward) and back, over black or over
   a colour. */
typedef PF_Err (*PF_PremultiplyFunc)(PF_ProgPtr effect_ref, A_long forward, PF_EffectWorld* dst);
#define PF_PREMULTIPLY_COLOR_TYPE(Pixel, Suffix)                                                                       \
    typedef PF_Err (*PF_PremultiplyColorFunc##Suffix)(PF_ProgPtr effect_ref, PF_EffectWorld * src, const Pixel* color, \
                                                      A_long forward, PF_EffectWorld* dst);
PF_PREMULTIPLY_COLOR_TYPE(PF_Pixel8, 8)
PF_PREMULTIPLY_COLOR_TYPE(PF_Pixel16, 16)
PF_PREMULTIPLY_COLOR_TYPE(PF_PixelFloat, Float)
#undef PF_PREMULTIPLY_COLOR_TYPE
/* Any loop of `iterations` steps, spread over threads. */
typedef PF_Err (*PF_IterateGenericFunc)(A_long iterations, void* refcon,
                                        PF_Err (*fn)(void* refcon, A_long thread_index, A_long i, A_long iterations));

typedef A_long PF_NewWorldFlags;
enum {
    PF_NewWorldFlag_NONE = 0,
    PF_NewWorldFlag_CLEAR_PIXELS = 1,
    PF_NewWorldFlag_DEEP_PIXELS = 2
};

/* ---- Compositing, blending, convolution, sampling and world transforms
   ("PF World Transform Suite" 1, the sampling suites and the utils
   callbacks of the same names) ---- */

/* Pixel positions of the sampling functions: 16.16 fixed point, with 0,0 on
   the centre of the top left pixel. */
#define INT2FIX(x) ((PF_Fixed)(x)*PF_Fixed_ONE)

enum {
    PF_Quality_DRAWING_AUDIO = -1,
    PF_Quality_LO = 0,
    PF_Quality_HI = 1
};
typedef A_long PF_SampleEdgeBehav;

/* How a source is laid over a destination; docs/host-interface.md says
   where the numbers come from. */
typedef A_long PF_XferMode;
typedef PF_XferMode PF_TransferMode;
enum {
    PF_Xfer_COPY = 0,
    PF_Xfer_BEHIND = 1,
    PF_Xfer_IN_FRONT = 2
};

/* The rows of an image a call works on: all of them, or every other. */
enum {
    PF_Field_FRAME = 0,
    PF_Field_UPPER = 1,
    PF_Field_LOWER = 2
};

/* How the pixels hold their colour: premultiplied by alpha, or straight. */
typedef A_long PF_ModeFlags;
enum {
    PF_MF_Alpha_PREMUL = 0,
    PF_MF_Alpha_STRAIGHT = 1
};

/* A transfer mode with its opacity (0 to 255) and the rest of a layer's
   compositing; rgb_only leaves the destination's alpha as it is. */
typedef struct PF_CompositeMode {
    PF_TransferMode xfer;
    A_long rand_seed;
    A_u_char opacity;
    PF_Boolean rgb_only;
    A_u_short opacitySu;
} PF_CompositeMode;

/* A mask over a transfer; only ever passed by pointer. */
typedef struct PF_MaskWorld PF_MaskWorld;

/* Kernel flags, ORed: of each pair the first is the default, 0; the bits
   of the others are chosen (docs/host-interface.md). */
typedef A_u_long PF_KernelFlags;
enum {
    PF_KernelFlag_2D = 0,
    PF_KernelFlag_1D = 1 << 0,
    PF_KernelFlag_UNNORMALIZED = 0,
    PF_KernelFlag_NORMALIZED = 1 << 1,
    PF_KernelFlag_CLAMP = 0,
    PF_KernelFlag_NO_CLAMP = 1 << 2,
    PF_KernelFlag_USE_LONG = 0,
    PF_KernelFlag_USE_CHAR = 1 << 3,
    PF_KernelFlag_USE_FIXED = 1 << 4,
    PF_KernelFlag_USE_UNDEFINED = (1 << 3) | (1 << 4),
    PF_KernelFlag_HORIZONTAL = 0,
    PF_KernelFlag_VERTICAL = 1 << 5,
    PF_KernelFlag_TRANSPARENT_BORDERS = 0,
    PF_KernelFlag_REPLICATE_BORDERS = 1 << 6,
    PF_KernelFlag_STRAIGHT_CONVOLVE = 0,
    PF_KernelFlag_ALPHA_WEIGHT_CONVOLVE = 1 << 7
};

typedef PF_Err (*PF_CompositeRectFunc)(PF_ProgPtr effect_ref, PF_Rect* src_rect, A_long src_opacity,
                                       PF_EffectWorld* source_wld, A_long dest_x, A_long dest_y, PF_Field field_rdr,
                                       PF_XferMode xfer_mode, PF_EffectWorld* dest_wld);
/* dst = src1 weighted 1 - ratio plus src2 weighted ratio (16.16, 0 to 1). */
typedef PF_Err (*PF_BlendFunc)(PF_ProgPtr effect_ref, const PF_EffectWorld* src1, const PF_EffectWorld* src2,
                               PF_Fixed ratio, PF_EffectWorld* dst);
/* One kernel a channel, of kernel_size (or its square for 2-D) elements of
   the type the flags name. */
typedef PF_Err (*PF_ConvolveFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* src, const PF_Rect* area, PF_KernelFlags flags,
                                  A_long kernel_size, void* a_kernel, void* r_kernel, void* g_kernel, void* b_kernel,
                                  PF_EffectWorld* dst);
typedef PF_Err (*PF_CopyWorldFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                                   PF_Rect* dst_r);
typedef PF_Err (*PF_TransferRectFunc)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                                      const PF_Rect* src_rec, const PF_EffectWorld* src_world,
                                      const PF_CompositeMode* comp_mode, const PF_MaskWorld* mask_world0, A_long dest_x,
                                      A_long dest_y, PF_EffectWorld* dst_world);
/* Fills `kernel` with a gaussian of radius kRadius and writes its diameter. */
typedef PF_Err (*PF_GaussianKernelFunc)(PF_ProgPtr effect_ref, A_FpLong kRadius, PF_KernelFlags flags,
                                        A_FpLong multiplier, A_long* diameter, void* kernel);

/* A 3x3 matrix for a point taken as the row vector [x y 1]. */
typedef struct PF_FloatMatrix {
    PF_FpLong mat[3][3];
} PF_FloatMatrix;

/* Pixels of an image, at whatever depth the image has. */
typedef void* PF_PixelPtr;

/* The plug-in's own record of what to sample: the image and, for an area,
   its half width and half height. The host reads x_radius, y_radius and
   src only; the reserved block keeps the record at its published size, so
   that a host copying it whole stays inside it. */
typedef struct PF_SampPB {
    PF_Fixed x_radius;
    PF_Fixed y_radius;
    PF_Fixed area;
    PF_EffectWorld* src;
    PF_SampleEdgeBehav samp_behave;
    A_long allow_asynch;
    A_long motion_blur;
    PF_CompositeMode comp_mode;
    PF_PixelPtr mask0;
    A_u_char* fcm_table;
    A_u_char* fcm_inverse_table;
    A_long reserved[8];
} PF_SampPB;

/* One pixel of `params->src` at x, y: nearest, bilinear or an area. */
#define PF_SAMPLE_TYPES(Pixel, Suffix)                                                                              \
    typedef PF_Err (*PF_SampleFunc##Suffix)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, \
                                            Pixel* dst_pixel);                                                      \
    typedef PF_Err (*PF_GetPixelDataFunc##Suffix)(PF_EffectWorld * worldP, PF_PixelPtr pixelsP0, Pixel * *pixPP);
PF_SAMPLE_TYPES(PF_Pixel8, 8)
PF_SAMPLE_TYPES(PF_Pixel16, 16)
PF_SAMPLE_TYPES(PF_PixelFloat, Float)
#undef PF_SAMPLE_TYPES

/* Before and after a run of samples with one record. */
typedef PF_Err (*PF_SamplingFunc)(PF_ProgPtr effect_ref, PF_Quality qual, PF_ModeFlags mf, PF_SampPB* params);

/* `src_world` through `matrices` (one per motion-blur sample) into
   `dest_rect` of `dst_world`. */
typedef PF_Err (*PF_TransformWorldFunc)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags m_flags, PF_Field field,
                                        const PF_EffectWorld* src_world, const PF_CompositeMode* comp_mode,
                                        const PF_MaskWorld* mask_world0, const PF_FloatMatrix* matrices,
                                        A_long num_matrices, PF_Boolean src2dst_matrix, const PF_Rect* dest_rect,
                                        PF_EffectWorld* dst_world);

/* ---- end of compositing, blending, convolution, sampling and world transforms ---- */

/* Utility callbacks reached through in_data->utils: the host allocates the
   whole table, and a plug-in may call any member. */
typedef struct _PF_UtilCallbacks {
    PF_SamplingFunc begin_sampling;
    PF_SampleFunc8 subpixel_sample;
    PF_SampleFunc8 area_sample;
    UnusedSlot get_batch_func_is_deprecated;
    PF_SamplingFunc end_sampling;
    PF_CompositeRectFunc composite_rect;
    PF_BlendFunc blend;
    PF_ConvolveFunc convolve;
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r);
    PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
    PF_GaussianKernelFunc gaussian_kernel;
    PF_IterateFunc8 iterate;
    PF_PremultiplyFunc premultiply;
    PF_PremultiplyColorFunc8 premultiply_color;
    /* An image of the host's: 8 bits a channel, or 16 with
       PF_NewWorldFlag_DEEP_PIXELS; cleared with PF_NewWorldFlag_CLEAR_PIXELS. */
    PF_Err (*new_world)(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                        PF_EffectWorld* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    PF_IterateOriginFunc8 iterate_origin;
    PF_IterateLutFunc iterate_lut;
    PF_TransferRectFunc transfer_rect;
    PF_TransformWorldFunc transform_world;
    PF_Handle (*host_new_handle)(A_HandleSize size);
    void* (*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    UnusedSlot get_callback_addr;
    UnusedSlot app;
    PF_ANSICallbacks ansi;
    PF_ColorCallbacks colorCB;
    UnusedSlot get_platform_data;
    A_HandleSize (*host_get_handle_size)(PF_Handle pf_handle);
    PF_IterateOriginFunc8 iterate_origin_non_clip_src;
    PF_IterateGenericFunc iterate_generic;
    PF_Err (*host_resize_handle)(A_HandleSize new_sizeL, PF_Handle* handlePH);
    PF_SampleFunc16 subpixel_sample16;
    PF_SampleFunc16 area_sample16;
    PF_Err (*fill16)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
    PF_PremultiplyColorFunc16 premultiply_color16;
    PF_IterateFunc16 iterate16;
    PF_IterateOriginFunc16 iterate_origin16;
    PF_IterateOriginFunc16 iterate_origin_non_clip_src16;
    PF_GetPixelDataFunc8 get_pixel_data8;
    PF_GetPixelDataFunc16 get_pixel_data16;
    A_long reserved;
} PF_UtilCallbacks;

/* The plug-in's description of its custom UI; the host only passes it on. */
typedef struct PF_CustomUIInfo PF_CustomUIInfo;

/* Interaction callbacks, held in in_data->inter. */
typedef struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    /* Non-zero when the user cancelled the render. */
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    /* How far a render has come: `current` of `total`; non-zero when cancelled. */
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
    /* Custom drawing in the Composition panel or Effect Controls; the record
       is the plug-in's. */
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
    UnusedSlot checkout_layer_audio;
    UnusedSlot checkin_layer_audio;
    UnusedSlot get_audio_data;
    UnusedSlot reserved[13]; /* two reserved blocks, of 3 and 10 */
} PF_InteractCallbacks;

/* Audio, as the host describes it; the plug-ins use none. */
typedef struct PF_SoundFormatInfo {
    PF_FpLong rateF;
    A_short num_channels;
    A_short format;
    A_short sample_size;
} PF_SoundFormatInfo;

typedef struct PF_SoundWorld {
    PF_SoundFormatInfo fi;
    A_long num_samples;
    void* dataP;
} PF_SoundWorld;

typedef struct PF_SpecVersion {
    A_short major;
    A_short minor;
} PF_SpecVersion;

/* The extra record of PF_Cmd_USER_CHANGED_PARAM: which parameter the user changed. */
typedef struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
} PF_UserChangedParamExtra;

typedef A_long PF_InFlags;
enum {
    PF_InFlag_NONE = 0,
    PF_InFlag_PROJECT_IS_RENDER_ONLY = 0x1
};

struct SPBasicSuite;

typedef struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    PF_Quality quality;
    PF_SpecVersion version; /* the interface version the host speaks */
    A_long serial_num;
    A_long appl_id;
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time; /* layer time, in time_scale units */
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    PF_Field field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    PF_InFlags in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    PF_SoundWorld src_snd;
    struct SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
} PF_InData;

typedef struct PF_OutData {
    A_u_long my_version;
    A_char name[PF_MAX_EFFECT_NAME_LEN + 1];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    PF_SoundWorld dest_snd;
    PF_OutFlags2 out_flags2;
} PF_OutData;

/* The one export of every plug-in library. */
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

#define PF_APPL_ID_AE 0x46585443 /* 'FXTC' */

#ifdef __cplusplus
}
#endif
