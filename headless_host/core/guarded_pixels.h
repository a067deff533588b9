// The memory of one image's pixels, between two inaccessible pages: the
// last byte right against the page after (overruns are the common fault),
// the first a little after the page before. A plug-in that reaches past its
// image faults on the spot instead of corrupting what lies beside it, and
// the fault's address names the image (FindGuardedImage).
#pragma once

#include <cstddef>
#include <cstdint>

namespace knotwell::host {

class GuardedPixels {
public:
    // `bytes` cleared (as they are first touched, if the mapping is new),
    // aligned as their size is (a multiple of the pixel size keeps pixels
    // aligned); std::bad_alloc when there is no memory. When the system
    // gives no more guarded mappings, the pixels come without guards.
    GuardedPixels(std::size_t bytes, std::int32_t width, std::int32_t height);
    ~GuardedPixels();
    GuardedPixels(const GuardedPixels&) = delete;
    GuardedPixels& operator=(const GuardedPixels&) = delete;

    std::byte* data() const { return data_; }

private:
    void* base_ = nullptr;
    std::size_t size_ = 0;  // of the whole mapping, guards included
    bool guarded_ = false;
    std::byte* data_ = nullptr;
    int slot_ = -1;  // in the table FindGuardedImage reads, if any
};

// An access that fell on a guard page.
struct GuardHit {
    std::int32_t width, height;  // of the image
    // Where the address lies from the image: bytes after its end (0 for
    // the first byte past it), else bytes before its start.
    bool after;
    std::size_t distance;
};

// The image whose guard pages hold `address`; async-signal-safe, for a
// fault handler.
bool FindGuardedImage(const void* address, GuardHit* hit);

}  // namespace knotwell::host
