// AEGP suites: the project interface (layers, masks, effects, streams,
// keyframes). Each table has every slot in the host's order up to the last
// one the plug-ins call; slots never called are UnusedSlot. A table is
// named after the version number the plug-ins request it with; where two
// requested versions of a name share one layout, the second is an alias.
#pragma once

#include "pf_effect.h"

#ifdef __cplusplus
extern "C" {
#endif

// The id the host writes through AEGP_RegisterWithAEGP; GlobalRecord keeps it, and most suite
// calls below take it as their first argument.
typedef A_long AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
// AEGP_GetNextInstalledEffect takes one of these and writes the key after it, so a walk over the
// installed effects feeds each result back in, for as many steps as AEGP_GetNumInstalledEffects
// reports.
typedef A_long AEGP_InstalledEffectKey;
typedef A_long AEGP_EffectIndex;
typedef A_long AEGP_MaskIndex;
typedef A_long AEGP_VertexIndex;
/* A key's place among its stream's keys, from 0 in time order. */
typedef A_long AEGP_KeyframeIndex;

// Opaque handles, used only through pointers; each one a Get or GetNew call hands out has a
// matching release in these tables: streams with AEGP_DisposeStream, effects with
// AEGP_DisposeEffect, masks with AEGP_DisposeMask.
typedef struct _AEGP_Layer* AEGP_LayerH;
typedef struct _AEGP_EffectRef* AEGP_EffectRefH;
typedef struct _AEGP_MaskRef* AEGP_MaskRefH;
typedef struct _AEGP_StreamRef* AEGP_StreamRefH;
typedef struct _AEGP_MaskOutlineVal* AEGP_MaskOutlineValH;
typedef struct _AEGP_AddKeyframesInfo* AEGP_AddKeyframesInfoH;
/* A block of the host's memory; texts come in it as NUL-ended UTF-16. */
typedef struct _AEGP_MemHandle* AEGP_MemHandle;
typedef A_u_longlong AEGP_MemSize;
// The unit of the UTF-16 texts: AEGP_SetExpression takes a NUL-ended array of them.
typedef A_u_short A_UTF16Char;

#define AEGP_InstalledEffectKey_NONE 0

// Chooses how a time argument is read: in the layer's own time or in the composition's.
// AEGP_GetNewStreamValue, AEGP_GetKeyframeTime and AEGP_AddKeyframes each take one.
typedef A_long AEGP_LTimeMode;
enum {
    AEGP_LTimeMode_LayerTime = 0,
    AEGP_LTimeMode_CompTime = 1
};

// The which_stream argument of AEGP_GetNewMaskStream.
typedef A_long AEGP_MaskStream;
enum {
    AEGP_MaskStream_OUTLINE = 400,
    AEGP_MaskStream_OPACITY = 401,
    AEGP_MaskStream_FEATHER = 402,
    AEGP_MaskStream_EXPANSION = 403
};

// AEGP_SetEffectFlags changes only the bits set in its mask: a mask of ACTIVE with flags NONE
// switches the effect off and leaves every other bit as it was.
typedef A_long AEGP_EffectFlags;
enum {
    AEGP_EffectFlags_NONE = 0,
    AEGP_EffectFlags_ACTIVE = 0x1
};

// AEGP_SetDynamicStreamFlag takes one of these at a time, with setB choosing between setting and
// clearing it.
typedef A_long AEGP_DynStreamFlags;
enum {
    AEGP_DynStreamFlag_ACTIVE_EYEBALL = 0x1,
    AEGP_DynStreamFlag_HIDDEN = 0x2
};

/* One vertex of a mask outline, in full-resolution layer pixels, x to the
   right and y downwards; the tangents are relative to the position. */
typedef struct AEGP_MaskVertex {
    A_FpLong x;
    A_FpLong y;
    A_FpLong tan_in_x;
    A_FpLong tan_in_y;
    // Worked example: a vertex at (100, 50) with tan_out (20, 0) has its outgoing handle at (120,
    // 50) in layer pixels.
    A_FpLong tan_out_x;
    A_FpLong tan_out_y;
} AEGP_MaskVertex;

typedef struct AEGP_TwoDVal {
    A_FpLong x;
    A_FpLong y;
} AEGP_TwoDVal;

typedef struct AEGP_ThreeDVal {
    A_FpLong x;
    A_FpLong y;
    A_FpLong z;
} AEGP_ThreeDVal;

// Four doubles in alpha, red, green, blue order, unlike the 8-bit integer channels of PF_Pixel.
typedef struct AEGP_ColorVal {
    A_FpLong alphaF;
    A_FpLong redF;
    A_FpLong greenF;
    A_FpLong blueF;
} AEGP_ColorVal;

typedef A_FpLong AEGP_OneDVal;
typedef A_FpLong AEGP_FourDVal[4];
typedef A_long AEGP_LayerIDVal;
typedef A_long AEGP_MaskIDVal;

/* Every published member: the host writes whole values into records the
   plug-ins own. */
typedef union AEGP_StreamVal2 {
    // four_d and color are each four doubles, 32 bytes, the largest members, so they set the
    // union's size; the pointer and id members share those bytes.
    AEGP_FourDVal four_d;
    AEGP_ThreeDVal three_d;
    AEGP_TwoDVal two_d;
    AEGP_OneDVal one_d;
    AEGP_ColorVal color;
    struct _AEGP_ArbBlock* arbH;
    struct _AEGP_MarkerVal* markerP;
    AEGP_LayerIDVal layer_id;
    AEGP_MaskIDVal mask_id;
    AEGP_MaskOutlineValH mask;
    struct _AEGP_TextDocument* text_documentH;
} AEGP_StreamVal2;

// streamH names the stream the value belongs to; a value got with AEGP_GetNewStreamValue goes back
// through AEGP_DisposeStreamValue, which takes the whole record.
typedef struct AEGP_StreamValue2 {
    AEGP_StreamRefH streamH;
    AEGP_StreamVal2 val;
} AEGP_StreamValue2;

#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion7 7
// The five unused slots come first, so AEGP_StartUndoGroup sits in slot 5: offset 40 on a 64-bit
// target, 20 on a 32-bit one, as layout_checks.cpp measures a slot at its index times the pointer
// size.
typedef struct AEGP_UtilitySuite7 {
    UnusedSlot AEGP_ReportInfo;
    UnusedSlot AEGP_GetDriverPluginInitFuncVersion;
    UnusedSlot AEGP_GetDriverImplementationVersion;
    UnusedSlot AEGP_StartQuietErrors;
    UnusedSlot AEGP_EndQuietErrors;
    // Paired with AEGP_EndUndoGroup; the changes made between the two calls form one undo step
    // named by undo_name.
    A_Err (*AEGP_StartUndoGroup)(const A_char* undo_name);
    A_Err (*AEGP_EndUndoGroup)(void);
    // Writes the id that the global record keeps for the loaded plug-in.
    A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                   AEGP_PluginID* plugin_id);
    UnusedSlot AEGP_GetMainHWND;
} AEGP_UtilitySuite7;

/* The render queue: whether it renders, and compositions added to it. */
#define kAEGPRenderQueueSuite "AEGP Render Queue Suite"
#define kAEGPRenderQueueSuiteVersion1 1
typedef A_long AEGP_RenderQueueState;
enum {
    AEGP_RenderQueueState_STOPPED = 0
};
typedef struct AEGP_RenderQueueSuite1 {
    UnusedSlot AEGP_AddCompToRenderQueue;
    // Takes the same state values that AEGP_GetRenderQueueState writes, STOPPED among them.
    A_Err (*AEGP_SetRenderQueueState)(AEGP_RenderQueueState state);
    A_Err (*AEGP_GetRenderQueueState)(AEGP_RenderQueueState* stateP);
} AEGP_RenderQueueSuite1;

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
/* Rows of four; a point is a row vector times the matrix. */
typedef struct A_Matrix4 {
    A_FpLong mat[4][4];
} A_Matrix4;
typedef struct AEGP_PFInterfaceSuite1 {
    A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH);
    // Gives a project-side effect reference for the calling instance, identified by its
    // effect_ref; it is released with AEGP_DisposeEffect of the Effect Suite.
    A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID aegp_plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effectPH);
    // what_timeL and time_scaleLu take the form of in_data's current_time and time_scale: 48 at a
    // scale of 24 is two seconds of layer time, turned into composition time.
    A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_timeL, A_u_long time_scaleLu,
                                          A_Time* comp_timePT);
    A_Err (*AEGP_GetEffectCamera)(PF_ProgPtr effect_ref, const A_Time* comp_timePT, AEGP_LayerH* camera_layerPH);
    // Besides the matrix, writes the camera's distance to the image plane and the plane's width
    // and height, the last two as 16-bit numbers.
    A_Err (*AEGP_GetEffectCameraMatrix)(PF_ProgPtr effect_ref, const A_Time* comp_timePT, A_Matrix4* camera_matrixP,
                                        A_FpLong* dist_to_image_planePF, A_short* image_plane_widthPL,
                                        A_short* image_plane_heightPL);
} AEGP_PFInterfaceSuite1;

#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion7 7
#define kAEGPStreamSuiteVersion9 9
// One layout serves both requested versions; AEGP_StreamSuite7 below is an alias of it.
typedef struct AEGP_StreamSuite9 {
    UnusedSlot AEGP_IsStreamLegal;
    UnusedSlot AEGP_CanVaryOverTime;
    UnusedSlot AEGP_GetValidInterpolations;
    UnusedSlot AEGP_GetNewLayerStream;
    UnusedSlot AEGP_GetEffectNumParamStreams;
    A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_EffectRefH effectH,
                                            PF_ParamIndex param_index, AEGP_StreamRefH* streamPH);
    A_Err (*AEGP_GetNewMaskStream)(AEGP_PluginID aegp_plugin_id, AEGP_MaskRefH maskH, AEGP_MaskStream which_stream,
                                   AEGP_StreamRefH* mask_streamPH);
    // Releases every stream reference the GetNew calls hand out, the parent reference of the
    // Dynamic Stream Suite among them.
    A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH streamH);
    A_Err (*AEGP_GetStreamName)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, A_Boolean force_englishB,
                                AEGP_MemHandle* utf_stream_namePH);
    UnusedSlot AEGP_GetStreamUnitsText;
    UnusedSlot AEGP_GetStreamProperties;
    UnusedSlot AEGP_IsStreamTimevarying;
    UnusedSlot AEGP_GetStreamType;
    // timePT is read in time_mode; with pre_expression set the value is the one before any
    // expression runs. The record is released with AEGP_DisposeStreamValue.
    A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_LTimeMode time_mode,
                                    const A_Time* timePT, A_Boolean pre_expression, AEGP_StreamValue2* valueP);
    A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2* valueP);
    A_Err (*AEGP_SetStreamValue)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_StreamValue2* valueP);
    UnusedSlot AEGP_GetLayerStreamValue;
    A_Err (*AEGP_GetExpressionState)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, A_Boolean* enabledPB);
    A_Err (*AEGP_SetExpressionState)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, A_Boolean enabledB);
    // Writes a memory handle holding the expression as NUL-ended UTF-16, which the caller frees
    // through the Memory Suite.
    A_Err (*AEGP_GetExpression)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_MemHandle* unicodeHZ);
    A_Err (*AEGP_SetExpression)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, const A_UTF16Char* expressionP);
} AEGP_StreamSuite9;
typedef AEGP_StreamSuite9 AEGP_StreamSuite7;

#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion2 2
#define kAEGPDynamicStreamSuiteVersion5 5
typedef A_Err (*AEGP_SetDynamicStreamFlagFunc)(AEGP_StreamRefH streamH, AEGP_DynStreamFlags one_flag,
                                               A_Boolean undoableB, A_Boolean setB);
/* An effect parameter's parent is the effect's own group, which carries
 * the instance's name as the Effect Controls panel shows it. */
typedef A_Err (*AEGP_GetNewParentStreamRefFunc)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                                AEGP_StreamRefH* parent_streamPH);
// Version 2's layout: SetDynamicStreamFlag is slot 5 and GetNewParentStreamRef slot 15.
typedef struct AEGP_DynamicStreamSuite2 {
    UnusedSlot AEGP_GetNewStreamRefForLayer;
    UnusedSlot AEGP_GetStreamDepth;
    UnusedSlot AEGP_GetStreamGroupingType;
    UnusedSlot AEGP_GetNumStreamsInGroup;
    UnusedSlot AEGP_GetDynamicStreamFlags;
    AEGP_SetDynamicStreamFlagFunc AEGP_SetDynamicStreamFlag;
    UnusedSlot AEGP_GetNewStreamRefByIndex;
    UnusedSlot AEGP_GetNewStreamRefByMatchname;
    UnusedSlot AEGP_DeleteStream;
    UnusedSlot AEGP_ReorderStream;
    UnusedSlot AEGP_DuplicateStream;
    UnusedSlot AEGP_SetStreamName;
    UnusedSlot AEGP_CanAddStream;
    UnusedSlot AEGP_AddStream;
    UnusedSlot AEGP_GetMatchName;
    AEGP_GetNewParentStreamRefFunc AEGP_GetNewParentStreamRef;
} AEGP_DynamicStreamSuite2;
/* The later layout: mask streams reached from the layer's stream tree. */
typedef struct AEGP_DynamicStreamSuite5 {
    UnusedSlot AEGP_GetNewStreamRefForLayer;
    UnusedSlot AEGP_GetNewStreamRefForMask;
    UnusedSlot AEGP_GetStreamDepth;
    UnusedSlot AEGP_GetStreamGroupingType;
    UnusedSlot AEGP_GetNumStreamsInGroup;
    UnusedSlot AEGP_GetDynamicStreamFlags;
    AEGP_SetDynamicStreamFlagFunc AEGP_SetDynamicStreamFlag;
    UnusedSlot AEGP_GetNewStreamRefByIndex;
    UnusedSlot AEGP_GetNewStreamRefByMatchname;
    UnusedSlot AEGP_DeleteStream;
    UnusedSlot AEGP_ReorderStream;
    UnusedSlot AEGP_DuplicateStream;
    UnusedSlot AEGP_SetStreamName;
    UnusedSlot AEGP_CanAddStream;
    UnusedSlot AEGP_AddStream;
    UnusedSlot AEGP_GetMatchName;
    AEGP_GetNewParentStreamRefFunc AEGP_GetNewParentStreamRef;
} AEGP_DynamicStreamSuite5;

#define kAEGPMemorySuite "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
typedef struct AEGP_MemorySuite1 {
    UnusedSlot AEGP_NewMemHandle;
    A_Err (*AEGP_FreeMemHandle)(AEGP_MemHandle memH);
    // Writes the block's current address; it stays valid until AEGP_UnlockMemHandle, and a block
    // is unlocked before it is freed.
    A_Err (*AEGP_LockMemHandle)(AEGP_MemHandle memH, void** ptr_to_ptr);
    A_Err (*AEGP_UnlockMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_GetMemHandleSize)(AEGP_MemHandle memH, AEGP_MemSize* sizeP);
    UnusedSlot AEGP_ResizeMemHandle;
    UnusedSlot AEGP_SetMemReportingOn;
    UnusedSlot AEGP_GetMemStats;
} AEGP_MemorySuite1;

#define kAEGPKeyframeSuite "AEGP Keyframe Suite"
#define kAEGPKeyframeSuiteVersion3 3
#define kAEGPKeyframeSuiteVersion4 4
// Keys are added in a batch: AEGP_StartAddKeyframes opens it, AEGP_AddKeyframes places a key at a
// time and writes its index, AEGP_SetAddKeyframe gives that index its value, and
// AEGP_EndAddKeyframes applies the batch when addB is set or drops it otherwise.
typedef struct AEGP_KeyframeSuite4 {
    // With three keys the valid indices are 0 to 2, and 2 is the latest.
    A_Err (*AEGP_GetStreamNumKFs)(AEGP_StreamRefH streamH, A_long* num_kfsPL);
    A_Err (*AEGP_GetKeyframeTime)(AEGP_StreamRefH streamH, AEGP_KeyframeIndex key_index, AEGP_LTimeMode time_mode,
                                  A_Time* timePT);
    UnusedSlot AEGP_InsertKeyframe;
    UnusedSlot AEGP_DeleteKeyframe;
    UnusedSlot AEGP_GetNewKeyframeValue;
    UnusedSlot AEGP_SetKeyframeValue;
    UnusedSlot AEGP_GetStreamValueDimensionality;
    UnusedSlot AEGP_GetStreamTemporalDimensionality;
    UnusedSlot AEGP_GetNewKeyframeSpatialTangents;
    UnusedSlot AEGP_SetKeyframeSpatialTangents;
    UnusedSlot AEGP_GetKeyframeTemporalEase;
    UnusedSlot AEGP_SetKeyframeTemporalEase;
    UnusedSlot AEGP_GetKeyframeFlags;
    UnusedSlot AEGP_SetKeyframeFlag;
    UnusedSlot AEGP_GetKeyframeInterpolation;
    UnusedSlot AEGP_SetKeyframeInterpolation;
    A_Err (*AEGP_StartAddKeyframes)(AEGP_StreamRefH streamH, AEGP_AddKeyframesInfoH* akPH);
    A_Err (*AEGP_AddKeyframes)(AEGP_AddKeyframesInfoH akH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                               A_long* key_indexPL);
    A_Err (*AEGP_SetAddKeyframe)(AEGP_AddKeyframesInfoH akH, A_long key_indexL, const AEGP_StreamValue2* valueP);
    A_Err (*AEGP_EndAddKeyframes)(A_Boolean addB, AEGP_AddKeyframesInfoH akH);
} AEGP_KeyframeSuite4;
// Version 3 is requested with the same layout as version 4.
typedef AEGP_KeyframeSuite4 AEGP_KeyframeSuite3;

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion2 2
#define kAEGPEffectSuiteVersion3 3
typedef struct AEGP_EffectSuite3 {
    // Layer effect indices run from 0 to the count less one; each reference from
    // AEGP_GetLayerEffectByIndex or AEGP_ApplyEffect is released with AEGP_DisposeEffect.
    A_Err (*AEGP_GetLayerNumEffects)(AEGP_LayerH layerH, A_long* num_effectsPL);
    A_Err (*AEGP_GetLayerEffectByIndex)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH,
                                        AEGP_EffectIndex layer_effect_index, AEGP_EffectRefH* effectPH);
    A_Err (*AEGP_GetInstalledKeyFromLayerEffect)(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* installed_keyP);
    UnusedSlot AEGP_GetEffectParamUnionByIndex;
    A_Err (*AEGP_GetEffectFlags)(AEGP_EffectRefH effectH, AEGP_EffectFlags* effect_flagsP);
    A_Err (*AEGP_SetEffectFlags)(AEGP_EffectRefH effectH, AEGP_EffectFlags mask, AEGP_EffectFlags effect_flags);
    UnusedSlot AEGP_ReorderEffect;
    UnusedSlot AEGP_EffectCallGeneric;
    A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effectH);
    A_Err (*AEGP_ApplyEffect)(AEGP_PluginID aegp_plugin_id, AEGP_LayerH layerH, AEGP_InstalledEffectKey installed_key,
                              AEGP_EffectRefH* effectPH);
    UnusedSlot AEGP_DeleteLayerEffect;
    A_Err (*AEGP_GetNumInstalledEffects)(A_long* num_installed_effectsPL);
    A_Err (*AEGP_GetNextInstalledEffect)(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* next_keyPH);
    // nameZ must hold AEGP_MAX_EFFECT_NAME_SIZE characters and the terminator, 49 chars in all.
    A_Err (*AEGP_GetEffectName)(AEGP_InstalledEffectKey installed_key, A_char* nameZ);
} AEGP_EffectSuite3;
typedef AEGP_EffectSuite3 AEGP_EffectSuite2;

/* The longest effect name the host writes; a buffer for one holds this
   many characters and the terminator. */
#define AEGP_MAX_EFFECT_NAME_SIZE 48

#define kAEGPLayerMaskSuite "AEGP Layer Mask Suite"
#define kAEGPLayerMaskSuiteVersion5 5
// Masks are counted, fetched by index from 0 and each released with AEGP_DisposeMask.
// AEGP_GetMaskIsRotoBezier sits in slot 18: offset 144 on a 64-bit target, 72 on a 32-bit one.
typedef struct AEGP_LayerMaskSuite5 {
    A_Err (*AEGP_GetLayerNumMasks)(AEGP_LayerH aegp_layerH, A_long* num_masksPL);
    A_Err (*AEGP_GetLayerMaskByIndex)(AEGP_LayerH aegp_layerH, AEGP_MaskIndex mask_indexL, AEGP_MaskRefH* maskPH);
    A_Err (*AEGP_DisposeMask)(AEGP_MaskRefH mask_refH);
    UnusedSlot AEGP_GetMaskInvert;
    UnusedSlot AEGP_SetMaskInvert;
    UnusedSlot AEGP_GetMaskMode;
    UnusedSlot AEGP_SetMaskMode;
    UnusedSlot AEGP_GetMaskMotionBlurState;
    UnusedSlot AEGP_SetMaskMotionBlurState;
    UnusedSlot AEGP_GetMaskName;
    UnusedSlot AEGP_SetMaskName;
    UnusedSlot AEGP_GetMaskID;
    UnusedSlot AEGP_CreateNewMask;
    UnusedSlot AEGP_DeleteMaskFromLayer;
    UnusedSlot AEGP_GetMaskColor;
    UnusedSlot AEGP_SetMaskColor;
    UnusedSlot AEGP_GetMaskLockState;
    UnusedSlot AEGP_SetMaskLockState;
    A_Err (*AEGP_GetMaskIsRotoBezier)(AEGP_MaskRefH mask_refH, A_Boolean* is_roto_bezierPB);
} AEGP_LayerMaskSuite5;

#define kAEGPMaskOutlineSuite "AEGP Mask Outline Suite"
#define kAEGPMaskOutlineSuiteVersion3 3
// The outline handle is reached through the mask member of a stream value read from an
// AEGP_MaskStream_OUTLINE stream.
typedef struct AEGP_MaskOutlineSuite3 {
    A_Err (*AEGP_IsMaskOutlineOpen)(AEGP_MaskOutlineValH mask_outlineH, A_Boolean* openPB);
    UnusedSlot AEGP_SetMaskOutlineOpen;
    A_Err (*AEGP_GetMaskOutlineNumSegments)(AEGP_MaskOutlineValH mask_outlineH, A_long* num_segmentsPL);
    // Vertex indices start at 0; the record is the one AEGP_MaskVertex describes, in
    // full-resolution layer pixels.
    A_Err (*AEGP_GetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                           AEGP_MaskVertex* vertexP);
    A_Err (*AEGP_SetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH mask_outlineH, AEGP_VertexIndex which_pointL,
                                           const AEGP_MaskVertex* vertexP);
} AEGP_MaskOutlineSuite3;

#ifdef __cplusplus
}
#endif
