// How this host fills the slots of the tables it hands out. Every slot is
// filled, each function under the name of its slot:
// - KNOTWELL_HOST_FUNCTION(slot, function): an implemented one. It is
//   entered from plug-in code, through which no C++ exception may pass (a
//   plug-in library has its own C++ runtime, or none), so what it throws
//   becomes what a failed call of its kind gives: an error code
//   (PF_Err_OUT_OF_MEMORY for want of memory; PF_Err_INTERNAL_STRUCT_DAMAGED,
//   recorded as a fault, for anything else), null, or nothing.
// - KNOTWELL_UNIMPLEMENTED(slot): one this host does not implement. It
//   records "unimplemented host function <name>" in the ledger and returns
//   an error, so a plug-in that calls through a wrong slot fails loudly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frame/host/ae_types.h"
#include "headless_host/suites/call_arguments.h"

namespace knotwell::host {

// A name fixed at compile time, so that each function knows its own.
template <std::size_t N>
struct CallName {
    // Implicit: a string literal names the function as a template argument.
    // NOLINTNEXTLINE(google-explicit-constructor)
    constexpr CallName(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// Records what the host's own work threw; never throws.
void RecordHostFailure(const char* function, const std::exception* failure) noexcept;

// With the host tracing its calls, one line for each call: its arguments
// and its result (a number, or for a pointer whether it is null).
bool TracingCalls() noexcept;
void TraceCall(std::string_view function, const std::string& result) noexcept;

template <class Result>
std::string ResultText(const Result& result) {
    if constexpr (std::is_pointer_v<Result>) {
        return result ? "a pointer" : "null";
    } else {
        return std::to_string(static_cast<long long>(result));
    }
}

// `result` null for a function that returns nothing.
template <class Result, class... Args>
void TraceContained(const char* function, const Result* result, const Args&... args) noexcept {
    try {
        TraceCall(function + ArgumentsText(args...), result ? ResultText(*result) : "done");
    } catch (...) {
        // Out of memory for the line: the call itself still answers.
    }
}

template <CallName Name, auto Function>
struct ContainedCall;

template <CallName Name, class Result, class... Args, Result (*Function)(Args...)>
struct ContainedCall<Name, Function> {
    static Result Call(Args... args) noexcept {
        try {
            if constexpr (std::is_void_v<Result>) {
                Function(args...);
                if (TracingCalls()) TraceContained<int>(Name.value, nullptr, args...);
                return;
            } else {
                const Result result = Function(args...);
                if (TracingCalls()) TraceContained(Name.value, &result, args...);
                return result;
            }
        } catch (const std::bad_alloc&) {
            return Failed(PF_Err_OUT_OF_MEMORY);
        } catch (const std::exception& failure) {
            RecordHostFailure(Name.value, &failure);
        } catch (...) {
            RecordHostFailure(Name.value, nullptr);
        }
        return Failed(PF_Err_INTERNAL_STRUCT_DAMAGED);
    }

private:
    static Result Failed([[maybe_unused]] PF_Err err) noexcept {
        if constexpr (std::is_void_v<Result>) {
            return;
        } else if constexpr (std::is_pointer_v<Result>) {
            return nullptr;
        } else {
            return static_cast<Result>(err);
        }
    }
};

template <CallName Name, auto Function>
inline constexpr auto Contained = &ContainedCall<Name, Function>::Call;

A_long RecordUnimplemented(const std::string& name) noexcept;

template <CallName Name>
A_long Unimplemented() {
    return RecordUnimplemented(Name.value);
}

// The slots of a table whose names no public page gives, by number.
template <CallName Table, std::size_t First, std::size_t... I>
void FillUnnamedSlots(UnusedSlot* slots, std::index_sequence<I...>) {
    ((slots[I] = [] { return RecordUnimplemented(std::string(Table.value) + " slot " + std::to_string(First + I)); }),
     ...);
}

template <CallName Table, std::size_t First, std::size_t Count>
void FillUnnamedSlots(UnusedSlot (&slots)[Count]) {
    FillUnnamedSlots<Table, First>(slots, std::make_index_sequence<Count>());
}

}  // namespace knotwell::host

#define KNOTWELL_HOST_FUNCTION(slot, function) .slot = ::knotwell::host::Contained<#slot, function>
#define KNOTWELL_UNIMPLEMENTED(slot) .slot = ::knotwell::host::Unimplemented<#slot>
