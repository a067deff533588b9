// SPBasicSuite: suites by exact name and version, each acquisition counted
// in the ledger until it is released under the same name and version.
#include <string>

#include "headless_host/host.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

constexpr const char* kSuite = "suite";

SPErr AcquireSuite(const char* name, A_long version, const void** suite) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("AcquireSuite");
    if (suite) *suite = nullptr;
    if (!name || !suite) return kSPSuiteNotFoundError;
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (verdict.null_result) return kSPNoError;

    const std::string key = SuiteKey(name, version);
    const bool withheld = host.faults().withheld_suites.contains({name, version});
    const void* table = withheld ? nullptr : host.suites().Find(name, version, host.generation());
    if (!table) {
        host.RecordRefusedSuite(key);
        if (!withheld) host.RecordRefusal("suite \"" + std::string(name) + "\" version " + std::to_string(version));
        return kSPSuiteNotFoundError;
    }
    host.ledger().Open(kSuite, key, "AcquireSuite");
    *suite = table;
    return kSPNoError;
}

SPErr ReleaseSuite(const char* name, A_long version) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("ReleaseSuite");
    if (!name) return kSPSuiteNotFoundError;
    // Given back even when the release is made to fail: the plug-in did its part.
    const bool held = host.ledger().Close(kSuite, SuiteKey(name, version), "ReleaseSuite");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return held ? kSPNoError : kSPSuiteNotFoundError;
}

}  // namespace

SPBasicSuite& BasicSuite() {
    static SPBasicSuite suite{
        KNOTWELL_HOST_FUNCTION(AcquireSuite, AcquireSuite),
        KNOTWELL_HOST_FUNCTION(ReleaseSuite, ReleaseSuite),
        KNOTWELL_UNIMPLEMENTED(IsEqual),
        KNOTWELL_UNIMPLEMENTED(AllocateBlock),
        KNOTWELL_UNIMPLEMENTED(FreeBlock),
        KNOTWELL_UNIMPLEMENTED(ReallocateBlock),
        KNOTWELL_UNIMPLEMENTED(Undefined),
    };
    return suite;
}

}  // namespace knotwell::host
