#include "headless_host/pixels/cores.h"

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

namespace knotwell::host {

namespace {

struct Share {
    const std::function<PF_Err(A_long, A_long, A_long)>* work;
    A_long worker, begin, end;
    PF_Err err = PF_Err_NONE;

    void Run() { err = (*work)(worker, begin, end); }
};

#ifdef _WIN32
// The toolchain's threads model has no std::thread: the system's threads.
DWORD WINAPI RunShare(void* share) {
    static_cast<Share*>(share)->Run();
    return 0;
}
#endif

}  // namespace

A_long CoreCount() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return std::max<A_long>(1, static_cast<A_long>(info.dwNumberOfProcessors));
#else
    return std::max<A_long>(1, static_cast<A_long>(std::thread::hardware_concurrency()));
#endif
}

PF_Err OnAllCores(A_long count, const std::function<PF_Err(A_long worker, A_long begin, A_long end)>& share) {
    if (count <= 0) return PF_Err_NONE;
    const A_long workers = std::min(CoreCount(), count);
    std::vector<Share> shares;
    shares.reserve(static_cast<std::size_t>(workers));
    for (A_long w = 0; w < workers; ++w) {
        shares.push_back({&share, w, count * w / workers, count * (w + 1) / workers});
    }
#ifdef _WIN32
    std::vector<HANDLE> threads;
    for (std::size_t w = 1; w < shares.size(); ++w) {
        HANDLE thread = CreateThread(nullptr, 0, RunShare, &shares[w], 0, nullptr);
        // No thread to be had: this one does the share itself.
        if (thread)
            threads.push_back(thread);
        else
            shares[w].Run();
    }
    shares.front().Run();
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < shares.size(); ++w) {
        try {
            threads.emplace_back([&shares, w] { shares[w].Run(); });
        } catch (const std::system_error&) {
            shares[w].Run();
        }
    }
    shares.front().Run();
    for (std::thread& thread : threads) thread.join();
#endif
    for (const Share& done : shares) {
        if (done.err != PF_Err_NONE) return done.err;
    }
    return PF_Err_NONE;
}

}  // namespace knotwell::host
