// "PF Handle Suite" (versions 1 and 2 share the table).
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/host_function.h"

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

}  // namespace

const PF_HandleSuite1& HandleSuite() {
    static const PF_HandleSuite1 suite{
        KNOTWELL_HOST_FUNCTION(host_new_handle, NewHandle),
        KNOTWELL_HOST_FUNCTION(host_lock_handle, LockHandle),
        KNOTWELL_HOST_FUNCTION(host_unlock_handle, UnlockHandle),
        KNOTWELL_HOST_FUNCTION(host_dispose_handle, DisposeHandle),
        KNOTWELL_UNIMPLEMENTED(host_get_handle_size),
        KNOTWELL_UNIMPLEMENTED(host_resize_handle),
    };
    return suite;
}

}  // namespace knotwell::host
