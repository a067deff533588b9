#include "headless_host/cli/run_command.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include "headless_host/cli/expression_binding.h"
#include "headless_host/cli/expression_language_choice.h"
#include "headless_host/cli/output_folder.h"
#include "headless_host/cli/picture_builder.h"
#include "headless_host/cli/project_builder.h"
#include "headless_host/cli/result_writer.h"
#include "headless_host/cli/run_error.h"
#include "headless_host/cli/step_player.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/cli/whole_file.h"
#include "headless_host/core/outside_access.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/picture/png_file.h"
#include "headless_host/project_file/read_project.h"
#include "headless_host/project_file/write_project.h"
#include "headless_host/releases.h"

namespace knotwell::cli {
namespace {

namespace fs = std::filesystem;
namespace pf = project_file;

pf::ProjectDescription ReadProjectFile(const fs::path& path, Progress& progress) {
    const std::string text = ReadWholeFile(path, progress);
    progress.Start("reading the project (values)");
    pf::Result<pf::ProjectDescription, pf::FileError> project = pf::ReadProject(
        text, [&progress](std::size_t values) { progress.Advance(static_cast<long>(values)); });
    progress.Finish();
    if (!project.ok()) throw RunError(path.string(), pf::ToString(project.error()));
    pf::ProjectDescription description = std::move(project).value();
    const std::u8string folder = path.parent_path().u8string();
    description.folder.text.assign(folder.begin(), folder.end());
    return description;
}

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

// result.json, shapes.json and the pictures, one at a time, replacing the
// folder's previous set; the paths written.
std::vector<fs::path> WriteOutputs(const RunOutcome& outcome, OutputFolder& out, Progress& progress) {
    out.ExpectPictures(outcome.pictures.size());
    progress.Start("writing the results", static_cast<long>(outcome.pictures.size()) + 2);
    std::vector<fs::path> written{out.PathOf("result.json"), out.PathOf("shapes.json")};
    out.Write("result.json", pf::WriteProject(outcome.result));
    progress.Advance();
    out.Write("shapes.json", pf::WriteShapes(outcome.shapes));
    progress.Advance();
    for (std::size_t i = 0; i < outcome.pictures.size(); ++i) {
        out.Write(PictureName(i), picture::WriteSvg(outcome.pictures[i]));
        written.push_back(out.PathOf(PictureName(i)));
        progress.Advance();
    }
    out.Commit();
    progress.Finish();
    return written;
}

// The Effect Controls panel, as the user looks at the result: every
// instance updates how its controls are shown, also those the maker
// applied, which no UI command has reached yet.
void ShowEffectControls(host::Project& project, Progress& progress) {
    progress.Start("showing the effect controls");
    for (project::Layer& layer : project.composition().layers) {
        for (std::size_t i = 0; i < layer.effects.size(); ++i) {
            if (host::EffectInstance* instance = project.InstanceOf(layer.effects[i])) instance->UpdateParamsUi();
            progress.Advance();
        }
    }
    progress.Finish();
}

std::string Count(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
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

// Whether the project after the run holds an expression anywhere.
bool HasExpressions(const pf::ProjectDescription& project) {
    for (const pf::LayerDescription& layer : project.layers) {
        for (const pf::MaskDescription& mask : layer.masks) {
            if (mask.expression) return true;
        }
        for (const pf::EffectDescription& effect : layer.effects) {
            for (const pf::ControlSetting& control : effect.controls) {
                if (control.expression) return true;
            }
        }
    }
    return false;
}

// Which release each library ran in: one line when they agree. A library
// of the other generation than the release asked for runs in its own, and
// says so.
void PrintReleases(const std::vector<pf::PluginDescription>& plugins, const std::string& asked, std::ostream& out) {
    const std::optional<host::InterfaceVersion> release = asked.empty() ? std::nullopt
                                                                        : host::ParseRelease(asked, nullptr);
    const auto own = [&](const pf::PluginDescription& plugin) {
        return !release || host::NameOf(host::GenerationOf(*release)) != plugin.generation;
    };
    const bool agree = std::all_of(plugins.begin(), plugins.end(), [&](const pf::PluginDescription& plugin) {
        return plugin.release == plugins.front().release;
    });
    if (agree && !plugins.empty()) {
        out << "  release: " << plugins.front().release << (release ? "" : ", as the plug-ins declare") << "\n";
        return;
    }
    for (const pf::PluginDescription& plugin : plugins) {
        out << "  release of " << Printable(plugin.name, kMaxNameText) << ": " << plugin.release;
        if (own(plugin)) {
            out << (release
                        ? ", its own: \"" + Printable(asked, kMaxNameText) + "\" is a release of the other generation"
                        : ", as it declares");
        }
        out << "\n";
    }
}

// A long list is cut: a run of 10,000 layers prints a screenful, not
// 20,000 lines.
constexpr std::size_t kListedLines = 20;

void PrintSummary(const RunOutcome& outcome, double seconds, const std::vector<fs::path>& files,
                  const fs::path& frames_folder, std::ostream& out) {
    const pf::ProjectDescription& result = outcome.result;
    out << "knotwell-host: ran " << Count(result.layers.size(), "layer", "layers") << " in " << std::fixed
        << std::setprecision(2) << seconds << " s; "
        << Count(static_cast<std::size_t>(outcome.frames_rendered), "frame", "frames") << " rendered";
    if (outcome.unsettled_frames > 0) {
        out << " (" << outcome.unsettled_frames << " did not settle: ";
        for (std::size_t i = 0; i < outcome.unsettling.size() && i < kListedLines; ++i) {
            out << (i > 0 ? ", " : "") << '"' << Printable(outcome.unsettling[i], kMaxNameText) << '"';
        }
        if (outcome.unsettling.size() > kListedLines)
            out << " and " << outcome.unsettling.size() - kListedLines << " more";
        out << " still changed the project after " << host::Project::kMaxPasses << " passes)";
    }
    if (outcome.failed_frames > 0) out << " (" << outcome.failed_frames << " answered with an error)";
    out << "\n";
    for (std::size_t i = 0; i < result.layers.size() && i < kListedLines; ++i) {
        const pf::LayerDescription& layer = result.layers[i];
        out << "  layer \"" << Printable(layer.name, kMaxNameText)
            << "\": " << Count(layer.effects.size(), "effect", "effects");
        for (std::size_t m = 0; m < layer.masks.size() && m < kListedLines; ++m) {
            const pf::MaskDescription& mask = layer.masks[m];
            out << ", mask \"" << Printable(mask.name, kMaxNameText) << "\" "
                << (mask.keyframes.empty() ? Count(mask.vertices.size(), "vertex", "vertices")
                                           : Count(mask.keyframes.size(), "keyframe", "keyframes"));
        }
        if (layer.masks.size() > kListedLines)
            out << ", and " << Count(layer.masks.size() - kListedLines, "mask more", "masks more");
        out << "\n";
    }
    if (result.layers.size() > kListedLines) {
        out << "  and " << Count(result.layers.size() - kListedLines, "layer more", "layers more") << "\n";
    }
    const pf::RunReport& report = *result.report;
    PrintReleases(report.plugins, result.release, out);
    if (const auto language = expressions::ExpressionLanguageNamed(result.expressions);
        language && HasExpressions(result)) {
        out << "  expressions: " << expressions::ExpressionLanguageTitle(*language) << "\n";
    }
    out << "  " << Count(report.messages.size(), "message", "messages") << ", "
        << Count(report.info_panel.size(), "Info panel line", "Info panel lines") << ", " << report.host_calls.total
        << " host calls, leaks: " << (report.leaks.empty() ? "none" : std::to_string(report.leaks.size())) << "\n";
    for (std::size_t i = 0; i < report.refusals.size() && i < kListedLines; ++i) {
        const pf::Refusal& refusal = report.refusals[i];
        out << "  refused: "
            << Printable(refusal.effect.empty() ? std::string("the host") : refusal.effect + ", " + refusal.command,
                         kMaxNameText)
            << ": " << Printable(refusal.what);
        if (refusal.count > 1) out << " (x" << refusal.count << ")";
        out << "\n";
    }
    if (report.refusals.size() > kListedLines) {
        out << "  and " << Count(report.refusals.size() - kListedLines, "refusal more", "refusals more") << "\n";
    }
    if (outcome.frames_written > 0) {
        out << "  wrote " << Count(static_cast<std::size_t>(outcome.frames_written), "frame", "frames") << " as PNG in "
            << Printable(frames_folder.string()) << "\n";
    }
    for (std::size_t i = 0; i < files.size() && i < kListedLines; ++i) {
        out << "  wrote " << Printable(files[i].string()) << "\n";
    }
    if (files.size() > kListedLines) {
        out << "  and " << Count(files.size() - kListedLines, "picture more", "pictures more") << "\n";
    }
    long long left_out = 0;
    for (const pf::RenderedLayer& layer : outcome.shapes) left_out += layer.frames_left_out;
    if (left_out > 0) {
        out << "  shapes.json: the shapes of " << Count(static_cast<std::size_t>(left_out), "frame", "frames")
            << " left out (a run keeps " << FrameCaptures::kKeptShapeValues / 6 << " vertices in all)\n";
    }
}

// A plug-in reaching outside an image is told with the command in
// progress, as --trace names it.
void NameCurrentCommand(const host::Host& host) {
    const host::Command* command = host.CurrentCommand();
    host::NameOutsidePlace(command ? command->type->display_name() + " " + host::CommandName(command->cmd) + ": " : "");
}

}  // namespace

RunOutcome RunProject(const pf::ProjectDescription& description, const fs::path& plugins, Progress& progress,
                      const HostProbe& probe, FrameWriter write_frame) {
    const std::vector<host::InstalledEffect> effects = FindPlugins(plugins);
    host::Host host(effects.front().generation);
    if (!description.release.empty()) {
        std::string error;
        const std::optional<host::InterfaceVersion> release = host::ParseRelease(description.release, &error);
        if (!release) throw RunError("host.release", error);
        host.AskRelease(release);
    }
    if (probe.prepare) probe.prepare(host);
    for (const host::InstalledEffect& effect : effects) host.Load(effect.path).GlobalSetup();
    const expressions::ExpressionLanguage language = ProjectLanguage(description, host.release());
    RunState state(host, progress, language);
    state.write_frame = std::move(write_frame);
    // Plug-ins set expressions through the stream suite as the user does.
    state.project.SetExpressionBinder([&state](const host::StreamTarget& target, const std::string& source) {
        BindStreamExpression(state, target, source);
    });
    try {
        BuildProject(state, description);
        PlaySteps(state, description.steps);
    } catch (...) {
        // The expressions on the streams refer to the state: set the
        // instances down while it is still there. The error to report is
        // the first: one the setdown meets (out of memory again) must not
        // replace it.
        progress.Finish();
        try {
            host.Shutdown();
        } catch (...) {
        }
        if (probe.inspect) probe.inspect(host);
        throw;
    }

    ShowEffectControls(state.project, progress);
    RunOutcome outcome{DescribeProject(state, description.composition),
                       {},
                       DescribeShapes(state),
                       state.frames_rendered,
                       state.unsettled_frames,
                       state.unsettling,
                       state.failed_frames,
                       state.frames_written};
    outcome.result.release = description.release;
    outcome.result.expressions = expressions::ExpressionLanguageName(language);
    const project::Composition& comp = state.project.composition();
    progress.Start("drawing the pictures", static_cast<long>(comp.layers.size()));
    for (const project::Layer& layer : comp.layers) {
        const std::string title = "\"" + comp.name + "\", layer \"" + layer.name + "\"";
        outcome.pictures.push_back(BuildPicture(state.project, layer, state.captures, title));
        progress.Advance();
    }
    progress.Finish();
    host.Shutdown();
    outcome.result.report = DescribeRun(host, effects);
    if (probe.inspect) probe.inspect(host);
    return outcome;
}

int RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err) {
    Progress progress(err, options.progress);
    try {
        const auto started = std::chrono::steady_clock::now();
        pf::ProjectDescription description = ReadProjectFile(options.project, progress);
        if (!options.release.empty()) description.release = options.release;
        if (!options.expressions.empty()) {
            description.expressions = options.expressions;
            description.expressions_path.text = kExpressionsOption;
        }
        OutputFolder out_folder(options.out);
        HostProbe probe;
        probe.prepare = [&](host::Host& host) {
            host::ReportOutsideAccesses(host::FaultStream::kErr, "knotwell-host: ");
            host.WatchCommands({[&host](PF_Cmd, long) { NameCurrentCommand(host); },
                                [&host](const host::CommandRecord&) { NameCurrentCommand(host); },
                                {}});
            if (options.trace) {
                host.TraceCalls([&err](const std::string& line) { err << "trace: " << Printable(line) << "\n"; });
            }
        };
        const RunOutcome outcome = RunProject(
            description, options.plugins, progress, probe,
            [&out_folder](std::size_t layer, int frame, const host::FrameImage& image) {
                out_folder.WriteFrame(layer, frame, picture::EncodePng(image.width, image.height, image.rgba.data()));
            });
        const std::vector<fs::path> files = WriteOutputs(outcome, out_folder, progress);

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        PrintSummary(outcome, seconds.count(), files, out_folder.PathOf("frames"), out);
        return 0;
    } catch (const std::bad_alloc&) {
        progress.Finish();
        err << "knotwell-host: out of memory: the project needs more than this machine gives "
               "(fewer or smaller layers, fewer frames, or downsampling need less); nothing was written\n";
        return 1;
    } catch (const UsageError& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << " (see knotwell-host --help)\n";
        return 2;
    } catch (const std::exception& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << "\n";
        return 1;
    }
}

}  // namespace knotwell::cli
