// The user data of the engine's JavaScript heap: the time and memory one
// evaluation may take, with allocation functions that keep to the memory
// and the check our duk_config.h makes the engine call for the time.
#pragma once

#include <chrono>
#include <cstddef>

namespace knotwell::expressions {

class HeapBudget {
public:
    using Clock = std::chrono::steady_clock;

    HeapBudget();

    // Between Arm and Disarm an evaluation runs: past the deadline, or past
    // `bytes` more than the heap holds now, the engine stops it. Outside,
    // the heap runs our own trusted set-up and nothing is limited.
    void Arm(Clock::duration time, std::size_t bytes);
    void Disarm() { armed_ = false; }
    // Armed again with the limits Arm gave (after our own set-up within an
    // evaluation).
    void Resume() { armed_ = true; }
    bool armed() const { return armed_; }

    // Whether the running evaluation went past its limits; kept until the
    // next Arm, so that every catcher on the way out throws again.
    bool out_of_time() const { return out_of_time_; }
    bool out_of_memory() const { return out_of_memory_; }

    // Whether `more` bytes may be added to those in use, and the record of
    // what was.
    bool Admits(std::size_t more);
    void Allocated(std::size_t old_size, std::size_t new_size) { bytes_in_use_ += new_size - old_size; }
    std::size_t bytes_in_use() const { return bytes_in_use_; }

private:
    static int TimedOut(void* data, int from_native_loop);

    // First member: our duk_config.h calls it through the heap's user data.
    [[maybe_unused]] int (*timed_out_)(void* budget, int from_native_loop);
    bool armed_ = false;
    bool out_of_time_ = false;
    bool out_of_memory_ = false;
    Clock::time_point deadline_{};
    std::size_t bytes_in_use_ = 0;
    std::size_t bytes_limit_ = 0;
    // Native loops ask far more often than the clock needs reading.
    int native_asks_left_ = 0;
};

// Duktape's allocation functions over a HeapBudget; a request beyond the
// limit fails, which the engine reports as a catchable error.
void* BudgetAlloc(void* budget, std::size_t size);
void* BudgetRealloc(void* budget, void* block, std::size_t size);
void BudgetFree(void* budget, void* block);

}  // namespace knotwell::expressions
