// "PF Handle Suite" (versions 1 and 2 share the table).
#include "headless_host/host.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

PF_Handle NewHandle(A_HandleSize size) {
    Host& host = Host::Active();
    if (host.calls().Enter("host_new_handle").Refused() || host.faults().no_memory) return nullptr;
    return host.handles().New(static_cast<std::size_t>(size), "host_new_handle");
}

void* LockHandle(PF_Handle handle) {
    Host& host = Host::Active();
    if (host.calls().Enter("host_lock_handle").Refused()) return nullptr;
    return host.handles().Lock(handle, "host_lock_handle");
}

void UnlockHandle(PF_Handle handle) {
    Host& host = Host::Active();
    host.calls().Enter("host_unlock_handle");
    host.handles().Unlock(handle, "host_unlock_handle");
}

void DisposeHandle(PF_Handle handle) {
    Host& host = Host::Active();
    host.calls().Enter("host_dispose_handle");
    host.handles().Dispose(handle, "host_dispose_handle");
}

// 0 for a handle that is not alive, with a fault.
A_HandleSize GetHandleSize(PF_Handle handle) {
    Host& host = Host::Active();
    if (host.calls().Enter("host_get_handle_size").Refused()) return 0;
    if (const auto size = host.handles().SizeOf(handle)) return *size;
    host.ledger().RecordFault("host_get_handle_size: handle " + Ledger::IdOf(handle) +
                              " is not alive (disposed, or never handed out)");
    return 0;
}

// The handle stays the same; the block behind it may move.
PF_Err ResizeHandle(A_HandleSize size, PF_Handle* handle) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("host_resize_handle");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (host.faults().no_memory) return PF_Err_OUT_OF_MEMORY;
    if (!handle) return PF_Err_BAD_CALLBACK_PARAM;
    return host.handles().Resize(*handle, static_cast<std::size_t>(size), "host_resize_handle")
               ? PF_Err_NONE
               : PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

const PF_HandleSuite1& HandleSuite() {
    static const PF_HandleSuite1 suite{
        KNOTWELL_HOST_FUNCTION(host_new_handle, NewHandle),
        KNOTWELL_HOST_FUNCTION(host_lock_handle, LockHandle),
        KNOTWELL_HOST_FUNCTION(host_unlock_handle, UnlockHandle),
        KNOTWELL_HOST_FUNCTION(host_dispose_handle, DisposeHandle),
        KNOTWELL_HOST_FUNCTION(host_get_handle_size, GetHandleSize),
        KNOTWELL_HOST_FUNCTION(host_resize_handle, ResizeHandle),
    };
    return suite;
}

}  // namespace knotwell::host
