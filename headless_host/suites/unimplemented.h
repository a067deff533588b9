// The slots of the host's tables that this host does not implement. Every
// slot of every table it hands out is filled: one it does not implement
// records "unimplemented host function <name>" in the ledger and returns
// an error, so a plug-in that calls through a wrong slot fails loudly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "frame/host/ae_types.h"
#include "headless_host/host.h"

namespace knotwell::host {

// A name fixed at compile time, so that each function knows its own.
template <std::size_t N>
struct CallName {
    constexpr CallName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

A_long RecordUnimplemented(const std::string& name);

template <CallName Name>
A_long Unimplemented() {
    return RecordUnimplemented(Name.value);
}

// The slots of a table whose names no public page gives, by number.
template <CallName Table, std::size_t First, std::size_t... I>
void FillUnnamedSlots(UnusedSlot* slots, std::index_sequence<I...>) {
    ((slots[I] = [] { return RecordUnimplemented(std::string(Table.value) + " slot " +
                                                  std::to_string(First + I)); }),
     ...);
}

template <CallName Table, std::size_t First, std::size_t Count>
void FillUnnamedSlots(UnusedSlot (&slots)[Count]) {
    FillUnnamedSlots<Table, First>(slots, std::make_index_sequence<Count>());
}

}  // namespace knotwell::host

// A designated initializer for an unimplemented slot, named as the table names it.
#define KNOTWELL_UNIMPLEMENTED(slot) .slot = ::knotwell::host::Unimplemented<#slot>
