#include "headless_host/core/sampling_sessions.h"

namespace knotwell::host {

void SamplingSessions::Begin(const PF_SampPB* params, PF_Quality quality, std::string_view call) {
    const HostLock held(lock_);
    open_[params].push_back(quality);
    ledger_.Open("sampling", params, call);
}

bool SamplingSessions::End(const PF_SampPB* params, std::string_view call) {
    const HostLock held(lock_);
    if (!ledger_.Close("sampling", params, call)) return false;
    auto found = open_.find(params);
    found->second.pop_back();
    if (found->second.empty()) open_.erase(found);
    return true;
}

PF_Quality SamplingSessions::QualityOf(const PF_SampPB* params) const {
    const HostLock held(lock_);
    const auto found = open_.find(params);
    return found == open_.end() ? PF_Quality_HI : found->second.back();
}

}  // namespace knotwell::host
