// "AEGP Memory Suite" 1: what a plug-in needs to read and free the memory
// handles the host hands out (AEGP_GetExpression). Each is a block of the
// host's HandleStore, open in the ledger until freed.
#include "headless_host/suites/aegp_support.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/memory_handles.h"

namespace knotwell::host {

namespace {

// Checks liveness before disposing. A second free of the same handle, or a pointer that never came
// from the HandleStore, is refused and the store is left untouched. Runs as a CallKind::kGiveBack
// call.
A_Err FreeMemHandle(AEGP_MemHandle memH) {
    constexpr const char* kCall = "AEGP_FreeMemHandle";
    return AegpCall(
        kCall,
        [&](Host& host) -> A_Err {
            if (!host.handles().IsAlive(FromMemHandle(memH))) return Refuse(host, kCall, "not a live memory handle");
            host.handles().Dispose(FromMemHandle(memH), kCall);
            return PF_Err_NONE;
        },
        CallKind::kGiveBack);
}

// The result pointer is checked before the handle. Only a live block is locked, and its address is
// written to *ptr_to_ptr.
A_Err LockMemHandle(AEGP_MemHandle memH, void** ptr_to_ptr) {
    constexpr const char* kCall = "AEGP_LockMemHandle";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {ptr_to_ptr})) return err;
        if (!host.handles().IsAlive(FromMemHandle(memH))) return Refuse(host, kCall, "not a live memory handle");
        *ptr_to_ptr = host.handles().Lock(FromMemHandle(memH), kCall);
        return PF_Err_NONE;
    });
}

// Refuses a dead handle before unlocking, so the store's Unlock is only reached for live blocks.
// Runs as a CallKind::kGiveBack call, like the free.
A_Err UnlockMemHandle(AEGP_MemHandle memH) {
    constexpr const char* kCall = "AEGP_UnlockMemHandle";
    return AegpCall(
        kCall,
        [&](Host& host) -> A_Err {
            if (!host.handles().IsAlive(FromMemHandle(memH))) return Refuse(host, kCall, "not a live memory handle");
            host.handles().Unlock(FromMemHandle(memH), kCall);
            return PF_Err_NONE;
        },
        CallKind::kGiveBack);
}

A_Err GetMemHandleSize(AEGP_MemHandle memH, AEGP_MemSize* sizeP) {
    constexpr const char* kCall = "AEGP_GetMemHandleSize";
    return AegpCall(kCall, [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, kCall, {sizeP})) return err;
        // An empty optional from SizeOf marks a dead handle. One lookup thus serves both as the
        // liveness check and as the size.
        const std::optional<std::size_t> size = host.handles().SizeOf(FromMemHandle(memH));
        if (!size) return Refuse(host, kCall, "not a live memory handle");
        *sizeP = *size;
        return PF_Err_NONE;
    });
}

}  // namespace

// Once-built positional table. AEGP_NewMemHandle, AEGP_ResizeMemHandle and the reporting entries
// are unimplemented, so plug-ins can only read and free the handles the host itself hands out.
const AEGP_MemorySuite1& MemorySuite() {
    static const AEGP_MemorySuite1 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_NewMemHandle),
        KNOTWELL_HOST_FUNCTION(AEGP_FreeMemHandle, FreeMemHandle),
        KNOTWELL_HOST_FUNCTION(AEGP_LockMemHandle, LockMemHandle),
        KNOTWELL_HOST_FUNCTION(AEGP_UnlockMemHandle, UnlockMemHandle),
        KNOTWELL_HOST_FUNCTION(AEGP_GetMemHandleSize, GetMemHandleSize),
        KNOTWELL_UNIMPLEMENTED(AEGP_ResizeMemHandle),
        KNOTWELL_UNIMPLEMENTED(AEGP_SetMemReportingOn),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMemStats),
    };
    return suite;
}

}  // namespace knotwell::host
