// The declarations of frame/host held against the host's layout as
// docs/host-interface.md records it: every documented member offset, record
// size, table slot and value, for the target being compiled (64-bit or
// 32-bit).
// Nothing here runs; a declaration that drifts stops the build.
#include <cstddef>

#include "frame/host/aegp_suites.h"
#include "frame/host/pf_smart_render.h"
#include "frame/host/pf_suites.h"
#include "frame/host/sp_basic_suite.h"

namespace {

constexpr bool k64Bit = sizeof(void*) == 8;
static_assert(k64Bit || sizeof(void*) == 4, "a 64-bit or a 32-bit target");

constexpr std::size_t OnTarget(std::size_t x64, std::size_t x86) { return k64Bit ? x64 : x86; }

}  // namespace

// clang-format off
#define KNOTWELL_MEMBER_FACT(record, member, x64, x86) \
    static_assert(offsetof(record, member) == OnTarget(x64, x86), \
                  #record "." #member " is not where the host puts it");
// clang-format on
#define KNOTWELL_SIZE_FACT(record, x64, x86) \
    static_assert(sizeof(record) == OnTarget(x64, x86), "sizeof " #record " differs from the host's");
#define KNOTWELL_SLOT_FACT(table, function, slot)                      \
    static_assert(offsetof(table, function) == (slot) * sizeof(void*), \
                  #table "." #function " is not in the host's slot " #slot);

#define KNOTWELL_VALUE_FACT(name, value) static_assert((name) == (value), #name " is not the host's " #value);

#include "host_layout_facts.inc"
