// Slots the host serves that the plug-ins' own declarations (frame/host)
// stop short of: the stream suite's expression functions and the memory
// suite whose handles AEGP_GetExpression hands out. Their layout is held
// by the static_asserts below; docs/host-interface.md gives the sources.
#pragma once

#include <cstddef>

#include "frame/host/aegp_suites.h"

namespace knotwell::host {

// Opaque to the plug-in; behind it, a block of the host's HandleStore.
struct AEGP_MemHandleBlock;
using AEGP_MemHandle = AEGP_MemHandleBlock*;
using AEGP_MemSize = A_u_longlong;
using A_UTF16Char = A_u_short;

// "AEGP Stream Suite" 9 and 7 (one layout) to slot 20.
struct StreamSuiteTable {
    AEGP_StreamSuite9 declared;  // slots 0-17
    A_Err (*AEGP_SetExpressionState)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, A_Boolean enabledB);
    A_Err (*AEGP_GetExpression)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH, AEGP_MemHandle* unicodeHZ);
    A_Err (*AEGP_SetExpression)(AEGP_PluginID aegp_plugin_id, AEGP_StreamRefH streamH,
                                const A_UTF16Char* expressionP);
};
static_assert(offsetof(StreamSuiteTable, AEGP_SetExpressionState) == 18 * sizeof(UnusedSlot));
static_assert(offsetof(StreamSuiteTable, AEGP_GetExpression) == 19 * sizeof(UnusedSlot));
static_assert(offsetof(StreamSuiteTable, AEGP_SetExpression) == 20 * sizeof(UnusedSlot));

#define kAEGPMemorySuite "AEGP Memory Suite"
#define kAEGPMemorySuiteVersion1 1
struct AEGP_MemorySuite1 {
    UnusedSlot AEGP_NewMemHandle;
    A_Err (*AEGP_FreeMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_LockMemHandle)(AEGP_MemHandle memH, void** ptr_to_ptr);
    A_Err (*AEGP_UnlockMemHandle)(AEGP_MemHandle memH);
    A_Err (*AEGP_GetMemHandleSize)(AEGP_MemHandle memH, AEGP_MemSize* sizeP);
    UnusedSlot AEGP_ResizeMemHandle;
    UnusedSlot AEGP_SetMemReportingOn;
    UnusedSlot AEGP_GetMemStats;
};
static_assert(offsetof(AEGP_MemorySuite1, AEGP_GetMemHandleSize) == 4 * sizeof(UnusedSlot));
static_assert(sizeof(AEGP_MemorySuite1) == 8 * sizeof(UnusedSlot));

const StreamSuiteTable& WholeStreamSuite();
const AEGP_MemorySuite1& MemorySuite();

// The memory handle of a HandleStore block, and back.
inline AEGP_MemHandle ToMemHandle(PF_Handle handle) { return reinterpret_cast<AEGP_MemHandle>(handle); }
inline PF_Handle FromMemHandle(AEGP_MemHandle handle) { return reinterpret_cast<PF_Handle>(handle); }

}  // namespace knotwell::host
