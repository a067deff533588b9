// Basic scalar and record types of the After Effects effect interface,
// declared by us from the host's public documentation (see
// docs/host-interface.md for every layout fact and where it comes from).
// C-compatible, no dependency on the plug-ins or the headless host.
//
// The records follow the host's published member order with the
// compiler's natural alignment: no page documents a packing pragma, and the
// 64-bit offsets observed from a plug-in built with the vendor's own
// compiler agree with natural alignment. Function pointers use the C
// calling convention of the target (cdecl on 32-bit Windows).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef char A_char;
typedef uint8_t A_u_char;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int64_t A_longlong;
typedef uint64_t A_u_longlong;
typedef uint8_t A_Boolean;
typedef double A_FpLong;
typedef float A_FpShort;
typedef A_long A_Err;
/* The AEGP suites' general failure; the render thread answers it to a call it refuses. */
enum {
    A_Err_GENERIC = 1
};

typedef A_long PF_Err;
typedef A_char PF_Boolean;
typedef A_long PF_ParamIndex;
typedef A_long PF_Fixed; /* 16.16 fixed point */
typedef A_FpLong PF_FpLong;
typedef A_FpShort PF_FpShort;
typedef A_long PF_Quality;
typedef A_long PF_Field;
typedef A_long PF_ChangeFlags;
enum {
    PF_ChangeFlag_CHANGED_VALUE = 0x1
};

/* The size of a host memory block. Passed as 64 bits on both targets: a
   32-bit host reading only the low half of a cdecl argument still sees the
   right number, where the other way round it would read garbage. */
typedef A_u_longlong A_HandleSize;

/* A moment as a rational number of seconds: value / scale. */
typedef struct A_Time {
    A_long value;
    A_u_long scale;
} A_Time;

typedef struct PF_RationalScale {
    A_long num;
    A_u_long den;
} PF_RationalScale;

/* Integer rectangle; empty when left >= right or top >= bottom. */
typedef struct PF_LRect {
    A_long left;
    A_long top;
    A_long right;
    A_long bottom;
} PF_LRect;
typedef PF_LRect PF_Rect;

typedef struct PF_Point {
    A_long h;
    A_long v;
} PF_Point;

typedef struct PF_Pixel {
    A_u_char alpha;
    A_u_char red;
    A_u_char green;
    A_u_char blue;
} PF_Pixel;
typedef PF_Pixel PF_Pixel8;

/* 16 bits a channel, 0 to 32768. */
typedef struct PF_Pixel16 {
    A_u_short alpha;
    A_u_short red;
    A_u_short green;
    A_u_short blue;
} PF_Pixel16;

/* 32-bit float channels, 0 to 1 and beyond. */
typedef struct PF_PixelFloat {
    PF_FpShort alpha;
    PF_FpShort red;
    PF_FpShort green;
    PF_FpShort blue;
} PF_PixelFloat;
typedef PF_PixelFloat PF_Pixel32;

/* A host memory block: a pointer to the block's master pointer, so that
 *handle is the block's current address. */
typedef void** PF_Handle;

/* The host's opaque token for one effect instance during one call. */
typedef struct _PF_ProgressInfo* PF_ProgPtr;

/* The host's opaque record of an effect's parameter state. */
typedef struct PF_State {
    A_long reserved[4];
} PF_State;

/* A slot of a host function table that the plug-ins never call: it keeps
   the place of the host's function of that name, whose signature we do not
   declare. Never called through. */
typedef A_long (*UnusedSlot)(void);

#define PF_Fixed_ONE 65536

/* Error codes. */
enum {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_INDEX = 513,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
    PF_Interrupt_CANCEL = 517,
    PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518
};

#define PF_MAX_EFFECT_MSG_LEN 255
#define PF_MAX_EFFECT_NAME_LEN 31

#ifdef __cplusplus
}
#endif
