#include "headless_host/suites/unimplemented.h"

namespace knotwell::host {

A_long RecordUnimplemented(const std::string& name) {
    Host& host = Host::Active();
    host.calls().Enter(name);
    host.ledger().RecordFault("unimplemented host function " + name);
    return PF_Err_INVALID_CALLBACK;
}

}  // namespace knotwell::host
