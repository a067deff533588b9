// "AEGP Memory Suite" 1, whose handles carry the texts the stream suite
// hands out (expressions, stream names). Behind each memory handle is a
// block of the host's HandleStore.
#pragma once

#include "frame/host/aegp_suites.h"
#include "frame/host/pf_effect.h"

namespace knotwell::host {

const AEGP_MemorySuite1& MemorySuite();

// The memory handle of a HandleStore block, and back.
inline AEGP_MemHandle ToMemHandle(PF_Handle handle) { return reinterpret_cast<AEGP_MemHandle>(handle); }
inline PF_Handle FromMemHandle(AEGP_MemHandle handle) { return reinterpret_cast<PF_Handle>(handle); }

}  // namespace knotwell::host
