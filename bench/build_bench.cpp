// Building a project as knotwell-host does: applying N unnamed Knotwell
// instances to one layer (each named "Knotwell N" as the application
// would), or N layers of a mask and an instance each. One operation is the
// whole build; the growth ratio at twice the work should stay near 2.
#include <iostream>
#include <optional>

#include "bench/bench_support.h"
#include "headless_host/application/open_project.h"
#include "headless_host/application/run.h"
#include "headless_host/cli/progress.h"
#include "headless_host/driving/effect_type.h"
#include "tests/support/plugins.h"

namespace knotwell::bench {
namespace {

namespace pf = project_file;

pf::LayerDescription Layer(std::string name, int effects) {
    pf::LayerDescription layer;
    layer.name = std::move(name);
    layer.width = 64;
    layer.height = 64;
    layer.duration = 2;
    pf::MaskDescription& mask = layer.masks.emplace_back();
    mask.name = "Mask 1";
    mask.vertices = {{{1, 2}, {}, {}}, {{60, 2}, {}, {}}};
    pf::EffectDescription knotwell;
    knotwell.display_name = "Knotwell";
    layer.effects.assign(static_cast<std::size_t>(effects), knotwell);
    return layer;
}

pf::ProjectDescription Project(int layers, int effects_per_layer) {
    pf::ProjectDescription project;
    project.composition.name = "Build";
    project.composition.width = project.composition.height = 64;
    project.composition.time_scale = 30;
    project.composition.time_step = 1;
    project.composition.duration = 2;
    for (int i = 0; i < layers; ++i) project.layers.push_back(Layer("L" + std::to_string(i), effects_per_layer));
    return project;
}

void Build(benchmark::State& state, const pf::ProjectDescription& project) {
    HostCalls calls;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<host::Host> host;
        host.emplace();
        for (const std::string_view name : test::kPluginNames) {
            host->Load(test::PluginPath(name, host::Generation::kCurrent)).GlobalSetup();
        }
        cli::Progress progress(std::cerr, false);
        application::Run run(*host, progress);
        state.ResumeTiming();
        calls.Time(*host, [&] { application::OpenProject(run, project); });
        state.PauseTiming();
        host->Shutdown();
        host.reset();
        state.ResumeTiming();
    }
    calls.Report(state);
}

void BuildUnnamedEffects(benchmark::State& state) { Build(state, Project(1, static_cast<int>(state.range(0)))); }
void BuildLayers(benchmark::State& state) { Build(state, Project(static_cast<int>(state.range(0)), 1)); }

BENCHMARK(BuildUnnamedEffects)->ArgName("effects")->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildLayers)->ArgName("layers")->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace knotwell::bench
