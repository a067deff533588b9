#include "headless_host/suites/host_function.h"

#include "headless_host/core/host_mutex.h"
#include "headless_host/host.h"

namespace knotwell::host {

void RecordHostFailure(const char* function, const std::exception* failure) noexcept {
    try {
        Host::Active().ledger().RecordFault(
            std::string(function) + ": the host failed: " + (failure ? failure->what() : "an unknown exception"));
    } catch (...) {
        // Out of memory for the record too: the call's error still tells.
    }
}

namespace {

// What the host records of a call may come from the threads of a pixel loop.
HostMutex& Recording() {
    static HostMutex recording;
    return recording;
}

}  // namespace

bool TracingCalls() noexcept { return Host::Active().tracing(); }

void TraceCall(std::string_view function, const std::string& result) noexcept {
    try {
        const HostLock recorded(Recording());
        Host::Active().Trace(function, result);
    } catch (...) {
        // A line lost to want of memory; the call itself still answers.
    }
}

A_long RecordUnimplemented(const std::string& name) noexcept {
    try {
        const HostLock recorded(Recording());
        Host& host = Host::Active();
        if (host.tracing()) host.Trace(name, "unimplemented, " + std::to_string(PF_Err_INVALID_CALLBACK));
        host.calls().Enter(name);
        host.ledger().RecordFault("unimplemented host function " + name);
        host.RecordRefusal("unimplemented host function " + name);
    } catch (...) {
        // The error returned tells as much.
    }
    return PF_Err_INVALID_CALLBACK;
}

}  // namespace knotwell::host
