#include "headless_host/core/reference_table.h"

namespace knotwell::host {

ReferenceTable::Entry* ReferenceTable::Check(const void* ref, std::string_view kind, std::string_view call) {
    const std::string prefix = std::string(call) + ": " + std::string(kind) + " " + Ledger::IdOf(ref);
    const auto found = entries_.find(ref);
    if (found == entries_.end()) {
        ledger_.RecordFault(prefix + (ref ? " was never handed out" : " is null"));
        return nullptr;
    }
    Entry& entry = *found->second;
    if (entry.kind != kind) {
        ledger_.RecordFault(prefix + " is a " + entry.kind + ", not a " + std::string(kind));
        return nullptr;
    }
    if (!entry.open) {
        ledger_.RecordFault(prefix + " was already disposed");
        return nullptr;
    }
    return &entry;
}

bool ReferenceTable::Close(const void* ref, std::string_view kind, std::string_view call) {
    Entry* entry = Check(ref, kind, call);
    if (!entry) return false;
    entry->open = false;
    // The address stays taken, but the record goes with the reference (a
    // mask outline value holds the whole outline): a long run would keep a
    // copy per frame. A stream's target stays, as values read from the
    // stream may be given back after it (Peek).
    if (kind != kStreamKind) entry->record.reset();
    ledger_.Close(kind, ref, call);
    return true;
}

}  // namespace knotwell::host
