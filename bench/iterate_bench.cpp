// The host's pixel loops against the memory's own speed: one operation
// runs a copying pixel function over a 1920 x 1080 image at 8, 16 and 32
// bits, beside a plain copy of the same image. Bytes per second show how
// close the loop comes to the copy.
#include <cstring>

#include "bench/bench_support.h"
#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::bench {
namespace {

constexpr A_long kWidth = 1920, kHeight = 1080;

// The pixel function the host's loop calls for each pixel. It copies input to output and always
// reports success, so any measured cost beyond the plain copy belongs to the loop.
template <class Pixel>
PF_Err CopyPixel(void*, A_long, A_long, Pixel* in, Pixel* out) {
    *out = *in;
    return PF_Err_NONE;
}

// `Loop` is the suite's iterate function. `Pixel` must match `format`, or CopyPixel would read the
// wrong width.
template <class Pixel, class Loop>
void Iterate(benchmark::State& state, PF_PixelFormat format, Loop loop) {
    host::Host host;
    host::World src(kWidth, kHeight, format), dst(kWidth, kHeight, format);
    host::FillPattern(src, 1);
    dst.WithPixels();
    for (auto _ : state) {
        // No in_data, progress from 0 to 1, a null area and no refcon. Any failure marks the run
        // as errored.
        if (loop(nullptr, 0, 1, src.get(), nullptr, nullptr, CopyPixel<Pixel>, dst.get()) != PF_Err_NONE) {
            state.SkipWithError("the loop failed");
        }
    }
    // Each operation counts the source image's pixel bytes once. The loops and the plain copy
    // therefore report comparable rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(src.PixelBytes()));
}

void PlainCopy(benchmark::State& state, PF_PixelFormat format) {
    host::World src(kWidth, kHeight, format), dst(kWidth, kHeight, format);
    host::FillPattern(src, 1);
    dst.WithPixels();
    for (auto _ : state) {
        std::memcpy(dst.get()->data, src.get()->data, src.PixelBytes());
        // Keeps the compiler from dropping a copy whose result is never read.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(src.PixelBytes()));
}

// Milliseconds and wall-clock time for every benchmark registered here.
void Options(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }

void Iterate8(benchmark::State& state) {
    Iterate<PF_Pixel8>(state, PF_PixelFormat_ARGB32, host::Iterate8Suite().iterate);
}
void Iterate16(benchmark::State& state) {
    Iterate<PF_Pixel16>(state, PF_PixelFormat_ARGB64, host::Iterate16Suite().iterate);
}
void IterateFloat(benchmark::State& state) {
    Iterate<PF_PixelFloat>(state, PF_PixelFormat_ARGB128, host::IterateFloatSuite().iterate);
}

// Each loop is registered right beside the plain copy of its own depth.
BENCHMARK(Iterate8)->Apply(Options);
BENCHMARK_CAPTURE(PlainCopy, 8, PF_PixelFormat_ARGB32)->Apply(Options);
BENCHMARK(Iterate16)->Apply(Options);
BENCHMARK_CAPTURE(PlainCopy, 16, PF_PixelFormat_ARGB64)->Apply(Options);
BENCHMARK(IterateFloat)->Apply(Options);
BENCHMARK_CAPTURE(PlainCopy, float, PF_PixelFormat_ARGB128)->Apply(Options);

}  // namespace
}  // namespace knotwell::bench
