// Tables as the host hands them out: whole. A plug-in built against the
// published table may call any of its slots, also those past the ones this
// host declares; every such slot is filled and refuses under the published
// name of its function, so no call reads past the table and every refusal
// says what was asked for.
#pragma once

#include <cstddef>

#include "frame/host/ae_types.h"
#include "headless_host/suites/host_function.h"

namespace knotwell::host {

template <class Table>
inline constexpr std::size_t kDeclaredSlots = sizeof(Table) / sizeof(UnusedSlot);

template <class Table, std::size_t Rest>
struct WholeTable {
    static_assert(sizeof(Table) % sizeof(UnusedSlot) == 0, "a table holds function pointers only");
    Table declared;
    UnusedSlot rest[Rest];
};

// `table`, grown by the functions `Rest` of the published table, the first
// of them in slot `First`, the slot after the last one `table` declares.
template <std::size_t First, CallName... Rest, class Table>
const void* Whole(const Table& table) {
    static_assert(kDeclaredSlots<Table> == First, "the names start where the declared table ends");
    static const WholeTable<Table, sizeof...(Rest)> whole{table, {Unimplemented<Rest>...}};
    return &whole;
}

}  // namespace knotwell::host
