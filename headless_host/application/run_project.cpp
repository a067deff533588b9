#include "headless_host/application/run_project.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "headless_host/application/expression_language_choice.h"
#include "headless_host/application/open_project.h"
#include "headless_host/application/picture_builder.h"
#include "headless_host/application/result_description.h"
#include "headless_host/application/run_error.h"
#include "headless_host/application/step_player.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/releases.h"

namespace knotwell::application {
namespace {

namespace fs = std::filesystem;
namespace pf = project_file;

std::vector<host::InstalledEffect> FindPlugins(const fs::path& folder) {
    if (!fs::is_directory(folder)) throw RunError("no plug-in folder " + folder.string());
    std::vector<host::SkippedLibrary> skipped;
    std::vector<host::InstalledEffect> effects = host::ScanPluginFolder(folder, &skipped);
    for (const host::SkippedLibrary& library : skipped) {
        if (library.damaged) throw RunError(library.path.string() + ": refused: " + library.reason);
    }
    if (effects.empty()) {
        throw RunError("no plug-in libraries in " + folder.string() +
                       (skipped.empty() ? std::string()
                                        : " (" + skipped.front().path.string() + ": " + skipped.front().reason + ")"));
    }
    return effects;
}

// The Effect Controls panel, as the user looks at the result: every
// instance updates how its controls are shown, also those the maker
// applied, which no UI command has reached yet.
void ShowEffectControls(host::Project& project, RunProgress& progress) {
    progress.Start("showing the effect controls");
    for (model::Layer& layer : project.composition().layers) {
        for (std::size_t i = 0; i < layer.effects.size(); ++i) {
            if (host::EffectInstance* instance = project.InstanceOf(layer.effects[i])) instance->UpdateParamsUi();
            progress.Advance();
        }
    }
    progress.Finish();
}

// The engine the project's expressions run in: the one asked for, in the
// release the host plays between commands, where the project's
// expressions are evaluated (the one asked for, else the newest the
// plug-ins declare). An engine the release lacks is an error at the place
// that asked for it.
expressions::ExpressionLanguage ProjectLanguage(const pf::ProjectDescription& description,
                                                host::InterfaceVersion release) {
    std::string error;
    if (const auto language = ChooseExpressionLanguage(description.expressions, release, &error)) return *language;
    const std::string& place = description.expressions_path.text;
    if (place == kExpressionsOption) throw UsageError(place, error);
    throw RunError(place, error);
}

// What stands in host.release of the result: the release played, by a
// name that reads back as it, else by its interface version.
std::string ReleaseName(host::InterfaceVersion played) {
    for (const host::Release& release : host::Releases()) {
        if (release.interface_version == played && host::ParseRelease(release.name, nullptr) == played) {
            return std::string(release.name);
        }
    }
    return host::InterfaceText(played);
}

// A release asked for that no loaded library is of the generation of
// applies to none of them: they play their own, and the summary says so.
std::string ReleaseNote(const std::vector<host::InstalledEffect>& effects, const std::string& asked,
                        std::optional<host::InterfaceVersion> release, host::InterfaceVersion played) {
    if (!release || std::any_of(effects.begin(), effects.end(), [&](const host::InstalledEffect& effect) {
            return effect.generation == host::GenerationOf(*release);
        })) {
        return {};
    }
    return "release " + asked + " does not apply to these plug-ins (interface " +
           std::to_string(host::VersionOf(effects.front().generation).major) + ".x); playing their own, " +
           host::ReleaseText(played);
}

// One picture per layer, of what the plug-ins did to its masks, in the
// release played.
std::vector<picture::Picture> Pictures(const Run& run, host::InterfaceVersion played, RunProgress& progress) {
    std::vector<picture::Picture> pictures;
    const model::Composition& comp = run.project().composition();
    progress.Start("drawing the pictures", static_cast<long>(comp.layers.size()));
    for (const model::Layer& layer : comp.layers) {
        const std::string title = "\"" + comp.name + "\", layer \"" + layer.name + "\", in " +
                                  host::ReleaseText(played);
        pictures.push_back(BuildPicture(run.project(), layer, run.captures(), title));
        progress.Advance();
    }
    progress.Finish();
    return pictures;
}

}  // namespace

RunOutcome RunProject(const pf::ProjectDescription& description, const fs::path& plugins, RunProgress& progress,
                      const HostProbe& probe, RenderWriter write_render) {
    const std::vector<host::InstalledEffect> effects = FindPlugins(plugins);
    host::Host host(effects.front().generation);
    std::optional<host::InterfaceVersion> release;
    if (!description.release.empty()) {
        std::string error;
        release = host::ParseRelease(description.release, &error);
        if (!release) throw RunError("host.release", error);
        host.AskRelease(release);
    }
    if (probe.prepare) probe.prepare(host);
    for (const host::InstalledEffect& effect : effects) host.Load(effect.path).GlobalSetup();
    const host::InterfaceVersion played = host.release();
    const expressions::ExpressionLanguage language = ProjectLanguage(description, played);
    Run run(host, progress, language, std::move(write_render));
    try {
        OpenProject(run, description);
        PlaySteps(run, description.steps);
    } catch (...) {
        // The instances are set down as the run ends, also a failed one.
        // The error to report is the first: one the setdown meets (out of
        // memory again) must not replace it.
        progress.Finish();
        try {
            host.Shutdown();
        } catch (...) {
        }
        if (probe.inspect) probe.inspect(host);
        throw;
    }

    ShowEffectControls(run.project(), progress);
    RunOutcome outcome{DescribeProject(run, description.composition),
                       {},
                       DescribeShapes(run),
                       run.tally(),
                       played,
                       ReleaseNote(effects, description.release, release, played)};
    outcome.result.release = release ? ReleaseName(played) : std::string();
    outcome.result.expressions = expressions::ExpressionLanguageName(language);
    outcome.pictures = Pictures(run, played, progress);
    host.Shutdown();
    outcome.result.report = DescribeRun(host, effects);
    if (probe.inspect) probe.inspect(host);
    return outcome;
}

}  // namespace knotwell::application
