// Bakes of one closed mask over a layer of 300 to 3,600 frames, with the
// real plug-ins in the headless host:
// - Bake: every vertex driven by its own Knotwell instance with a
//   keyframed "Point";
// - BakeStillRig: what the maker makes, one instance per vertex, of which
//   only a few have a keyframed "Point" and the rest stand still;
// - BakeAnimatedRig: every geometry control of every instance that can be
//   keyframed is, in polar form without "Symmetric", the most a driver can
//   ask of a bake.
// Between iterations the instances are switched on again and the mask loses
// its keys, so every iteration bakes the same project.
#include <functional>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/scene.h"

namespace knotwell::bench {
namespace {

using test::Scene;

class Rig {
public:
    // `animate(fx, v, at)` keys the instance driving vertex v, whose place on
    // the mask is `at`, or leaves it still.
    using Animate = std::function<void(host::EffectInstance&, int v, const AEGP_MaskVertex& at)>;

    Rig(int vertices, model::Ticks frames, const Animate& animate)
        : circle_(Circle(vertices)),
          s_(host::Generation::kCurrent, test::kAllPlugins, frames),
          mask_(s_.AddMask(circle_)) {
        for (int v = 0; v < vertices; ++v) {
            host::EffectInstance& fx = s_.ApplyDriver(0, v);
            animate(fx, v, circle_.vertices[static_cast<std::size_t>(v)]);
            instances_.push_back(&fx);
        }
        baker_ = &s_.ApplyBaker(0, false);
    }

    void Run(benchmark::State& state) {
        HostCalls calls;
        for (auto _ : state) {
            state.PauseTiming();
            mask_.outline = model::Stream(circle_);
            for (host::EffectInstance* fx : instances_) fx->effect().flags = AEGP_EffectFlags_ACTIVE;
            baker_->SetNumber(kBakerBake, test::kExecute);
            state.ResumeTiming();
            calls.Time(s_.host, [&] {
                if (baker_->Render(0).err() != PF_Err_NONE) state.SkipWithError("the bake failed");
            });
        }
        calls.Report(state);
        // Host calls per sample, the mask's own calls and the driver scan
        // included.
        state.counters["calls_per_sample"] = benchmark::Counter(
            static_cast<double>(calls.calls()) / static_cast<double>(s_.layer().duration),
            benchmark::Counter::kAvgIterations);
    }

private:
    model::MaskOutline circle_;
    Scene s_;
    model::Mask& mask_;
    std::vector<host::EffectInstance*> instances_;
    host::EffectInstance* baker_ = nullptr;
};

// "Point" moves from the vertex by (20, -10) over the layer.
void KeyPoint(host::EffectInstance& fx, model::Ticks last, const AEGP_MaskVertex& at) {
    fx.SetKeyframe(kKnotwellPoint, 0, AEGP_TwoDVal{at.x, at.y});
    fx.SetKeyframe(kKnotwellPoint, last, AEGP_TwoDVal{at.x + 20, at.y - 10});
}

void Bake(benchmark::State& state) {
    const int drivers = static_cast<int>(state.range(0));
    const auto frames = static_cast<model::Ticks>(state.range(1));
    Rig rig(drivers, frames,
            [&](host::EffectInstance& fx, int, const AEGP_MaskVertex& at) { KeyPoint(fx, frames - 1, at); });
    rig.Run(state);
}

void BakeStillRig(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    const int animated = static_cast<int>(state.range(1));
    const auto frames = static_cast<model::Ticks>(state.range(2));
    // The animated ones spread over the mask.
    const int every = vertices / animated;
    Rig rig(vertices, frames, [&](host::EffectInstance& fx, int v, const AEGP_MaskVertex& at) {
        if (v % every == 0 && v / every < animated) KeyPoint(fx, frames - 1, at);
    });
    rig.Run(state);
}

void BakeAnimatedRig(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    const auto frames = static_cast<model::Ticks>(state.range(1));
    const model::Ticks last = frames - 1;
    Rig rig(vertices, frames, [&](host::EffectInstance& fx, int, const AEGP_MaskVertex& at) {
        KeyPoint(fx, last, at);
        const auto key = [&](PF_ParamIndex control, const model::StreamValue& first, const model::StreamValue& second) {
            fx.SetKeyframe(control, 0, first);
            fx.SetKeyframe(control, last, second);
        };
        fx.SetNumber(kKnotwellCoordinate, kKnotwellPolar);
        key(kKnotwellTanIn, AEGP_TwoDVal{-5, 0}, AEGP_TwoDVal{-8, 2});
        key(kKnotwellTanOut, AEGP_TwoDVal{5, 0}, AEGP_TwoDVal{8, -2});
        key(kKnotwellTanInRadius, 5.0, 9.0);
        key(kKnotwellTanInAngle, 270.0, 300.0);
        key(kKnotwellTanOutRadius, 5.0, 7.0);
        key(kKnotwellTanOutAngle, 90.0, 45.0);
    });
    rig.Run(state);
}

BENCHMARK(Bake)
    ->ArgNames({"drivers", "frames"})
    ->ArgsProduct({{1, 50, 100, 200}, {300, 1800}})
    ->Args({200, 900})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rig of the maker: 100 vertices, 5 of them animated, and twice the
// frames, twice the vertices.
BENCHMARK(BakeStillRig)
    ->ArgNames({"vertices", "animated", "frames"})
    ->Args({100, 5, 1800})
    ->Args({100, 5, 3600})
    ->Args({200, 5, 1800})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BakeAnimatedRig)
    ->ArgNames({"vertices", "frames"})
    ->Args({100, 1800})
    ->Args({100, 3600})
    ->Args({200, 1800})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace knotwell::bench
