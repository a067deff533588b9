/*
 * Counts the bytes one JavaScript heap holds and the deadline of the running evaluation. Resize
 * puts each block's size in a header in front of it, so that BudgetRealloc and BudgetFree can give
 * the old size back through Allocated. Growth first asks Admits, which refuses once the armed
 * limit would be passed and sets out_of_memory. TimedOut is reached through the function pointer
 * stored first in the object, and it reads the clock only on every 1024th ask from a native loop.
 * Until Arm is called, every request is admitted and no time is checked.
 */
#include "headless_host/expressions/heap_budget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace knotwell::expressions {

namespace {

// How many asks from the engine's native loops are answered without
// reading the clock: a few microseconds of their work at most.
constexpr int kNativeAsksPerClockRead = 1024;

// Each block carries its size in front, kept at the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t SizeOf(void* block) {
    std::size_t size;
    std::memcpy(&size, static_cast<char*>(block) - kHeader, sizeof size);
    return size;
}

void* Resize(HeapBudget* budget, void* block, std::size_t size) {
    const std::size_t old_size = block ? SizeOf(block) : 0;
    // Only growth is checked: growing a 100-byte block to 150 asks Admits(50), and shrinking asks
    // nothing. The first test keeps kHeader + size from wrapping.
    if (size > SIZE_MAX - kHeader || (size > old_size && !budget->Admits(size - old_size))) return nullptr;
    char* base = static_cast<char*>(
        std::realloc(block ? static_cast<char*>(block) - kHeader : nullptr, kHeader + size));
    if (!base) return nullptr;
    std::memcpy(base, &size, sizeof size);
    // This is recorded only after realloc succeeds, so a refused or failed request leaves
    // bytes_in_use_ as it was.
    budget->Allocated(old_size, size);
    return base + kHeader;
}

}  // namespace

HeapBudget::HeapBudget() : timed_out_(&TimedOut) {
    static_assert(std::is_standard_layout_v<HeapBudget> && offsetof(HeapBudget, timed_out_) == 0,
                  "the engine calls the timeout check at the start of the user data");
}

void HeapBudget::Arm(Clock::duration time, std::size_t bytes) {
    armed_ = true;
    out_of_time_ = false;
    out_of_memory_ = false;
    deadline_ = Clock::now() + time;
    // The limit counts from what the heap holds now. The min keeps the sum from wrapping, so
    // asking for SIZE_MAX bytes sets the limit to SIZE_MAX.
    bytes_limit_ = bytes_in_use_ + std::min(bytes, SIZE_MAX - bytes_in_use_);
    native_asks_left_ = kNativeAsksPerClockRead;
}

bool HeapBudget::Admits(std::size_t more) {
    // This is written as a subtraction so that bytes_in_use_ + more cannot wrap. Use already above
    // the limit, from allocations made while disarmed, refuses any growth.
    if (!armed_ || (bytes_in_use_ <= bytes_limit_ && more <= bytes_limit_ - bytes_in_use_)) return true;
    out_of_memory_ = true;
    return false;
}

int HeapBudget::TimedOut(void* data, int from_native_loop) {
    HeapBudget& budget = *static_cast<HeapBudget*>(data);
    if (!budget.armed_) return 0;
    if (!budget.out_of_time_) {
        // A call from a native loop counts down and reads the clock only when the count reaches
        // zero; any other call reads it every time.
        if (from_native_loop && --budget.native_asks_left_ > 0) return 0;
        budget.native_asks_left_ = kNativeAsksPerClockRead;
        budget.out_of_time_ = Clock::now() >= budget.deadline_;
    }
    // Once set, out_of_time_ answers 1 at once, without the clock, until the next Arm.
    return budget.out_of_time_ ? 1 : 0;
}

void* BudgetAlloc(void* budget, std::size_t size) { return Resize(static_cast<HeapBudget*>(budget), nullptr, size); }

void* BudgetRealloc(void* budget, void* block, std::size_t size) {
    // Resizing a live block to zero frees it. A null block with size 0 goes on to Resize as an
    // allocation of an empty block with its header.
    if (block && size == 0) {
        BudgetFree(budget, block);
        return nullptr;
    }
    return Resize(static_cast<HeapBudget*>(budget), block, size);
}

void BudgetFree(void* budget, void* block) {
    if (!block) return;
    const std::size_t size = SizeOf(block);
    static_cast<HeapBudget*>(budget)->Allocated(size, 0);
    std::free(static_cast<char*>(block) - kHeader);
}

}  // namespace knotwell::expressions
