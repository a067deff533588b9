// SamplingSessions: the sampling records a plug-in announced with
// begin_sampling, each open in the ledger as "sampling" until its
// end_sampling, with the quality it asked for. In draft quality the
// sampling functions that interpolate take the nearest pixel instead.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "frame/host/pf_effect.h"
#include "headless_host/core/host_mutex.h"
#include "headless_host/core/ledger.h"

namespace knotwell::host {

class SamplingSessions {
public:
    explicit SamplingSessions(Ledger& ledger) : ledger_(ledger) {}

    void Begin(const PF_SampPB* params, PF_Quality quality, std::string_view call);
    // False, and a fault, when no session of `params` is open.
    bool End(const PF_SampPB* params, std::string_view call);
    // The quality of the latest open session of `params`; high quality
    // when none is open, as a plug-in that never began sampling expects.
    PF_Quality QualityOf(const PF_SampPB* params) const;

private:
    Ledger& ledger_;
    // The sampling functions ask from the threads of a pixel loop.
    mutable HostMutex lock_;
    std::map<const PF_SampPB*, std::vector<PF_Quality>> open_;
};

}  // namespace knotwell::host
