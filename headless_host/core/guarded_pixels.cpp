#include "headless_host/core/guarded_pixels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "headless_host/core/host_mutex.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace knotwell::host {

namespace {

#ifdef _WIN32
std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// Reserved pages that are never committed are the guards.
void* MapGuarded(std::size_t size, std::size_t page) {
    void* base = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (!base) return nullptr;
    if (!VirtualAlloc(static_cast<std::byte*>(base) + page, size - 2 * page, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    return base;
}

void* MapPlain(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void Unmap(void* base, std::size_t) { VirtualFree(base, 0, MEM_RELEASE); }
#else
std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* MapGuarded(std::size_t size, std::size_t page) {
    void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    // Fails too when the process has as many mappings as the system allows.
    if (mprotect(static_cast<std::byte*>(base) + page, size - 2 * page, PROT_READ | PROT_WRITE) != 0) {
        munmap(base, size);
        return nullptr;
    }
    return base;
}

void* MapPlain(std::size_t size) {
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return base == MAP_FAILED ? nullptr : base;
}

void Unmap(void* base, std::size_t size) { munmap(base, size); }
#endif

// The guarded images, for a fault handler: a fixed table of lock-free
// fields, since a handler may neither lock nor allocate. A slot is filled
// before its `low` is set, and `low` cleared before the slot is given up.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> low{0};  // the mapping's first byte; 0: empty
    std::uintptr_t high = 0;             // one past its last
    std::uintptr_t start = 0, end = 0;   // of the pixels
    std::int32_t width = 0, height = 0;
};

// As many as the system's default limit of mappings leaves room for; an
// image beyond them keeps its guards but is not named.
constexpr unsigned kSlots = 32768;
Slot slots[kSlots];
std::atomic<unsigned> next_slot{0};

// Mappings let go of, for the next images of their size: most images are
// small and made over and over, and a fresh mapping costs system calls and
// a cleared page each time.
constexpr std::size_t kKeptSize = std::size_t{1} << 20;
constexpr int kKept = 64;
struct Kept {
    void* base;
    std::size_t size;
};
Kept kept[kKept];
int kept_count = 0;
HostMutex kept_mutex;

void* TakeKept(std::size_t size) {
    HostLock lock(kept_mutex);
    for (int i = 0; i < kept_count; ++i) {
        if (kept[i].size != size) continue;
        void* base = kept[i].base;
        kept[i] = kept[--kept_count];
        return base;
    }
    return nullptr;
}

void Keep(void* base, std::size_t size) {
    {
        HostLock lock(kept_mutex);
        if (size <= kKeptSize && kept_count < kKept) {
            kept[kept_count++] = {base, size};
            return;
        }
    }
    Unmap(base, size);
}

int Claim() {
    for (unsigned tries = 0; tries < kSlots; ++tries) {
        const unsigned i = next_slot.fetch_add(1, std::memory_order_relaxed) % kSlots;
        bool free = false;
        if (slots[i].taken.compare_exchange_strong(free, true)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

GuardedPixels::GuardedPixels(std::size_t bytes, std::int32_t width, std::int32_t height) {
    static const std::size_t page = PageSize();
    const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
    size_ = rounded + 2 * page;
    base_ = TakeKept(size_);
    const bool reused = base_ != nullptr;
    if (!reused) base_ = MapGuarded(size_, page);
    if (!base_) {
        size_ = rounded;
        base_ = MapPlain(size_);
        if (!base_) throw std::bad_alloc();
        data_ = static_cast<std::byte*>(base_);
        return;
    }
    guarded_ = true;
    data_ = static_cast<std::byte*>(base_) + page + (rounded - bytes);
    if (reused) std::memset(data_, 0, bytes);
    slot_ = Claim();
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    slot.high = reinterpret_cast<std::uintptr_t>(base_) + size_;
    slot.start = reinterpret_cast<std::uintptr_t>(data_);
    slot.end = slot.start + bytes;
    slot.width = width;
    slot.height = height;
    slot.low.store(reinterpret_cast<std::uintptr_t>(base_), std::memory_order_release);
}

GuardedPixels::~GuardedPixels() {
    if (slot_ >= 0) {
        slots[slot_].low.store(0, std::memory_order_release);
        slots[slot_].taken.store(false, std::memory_order_release);
    }
    if (guarded_) {
        Keep(base_, size_);
    } else {
        Unmap(base_, size_);
    }
}

bool FindGuardedImage(const void* address, GuardHit* hit) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const Slot& slot : slots) {
        const std::uintptr_t low = slot.low.load(std::memory_order_acquire);
        if (low == 0 || at < low || at >= slot.high || (at >= slot.start && at < slot.end)) continue;
        hit->width = slot.width;
        hit->height = slot.height;
        hit->after = at >= slot.end;
        hit->distance = hit->after ? at - slot.end : slot.start - at;
        return true;
    }
    return false;
}

}  // namespace knotwell::host
