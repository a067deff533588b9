#include "headless_host/cli/run_command.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "headless_host/application/output_folder.h"
#include "headless_host/application/read_project_file.h"
#include "headless_host/application/render_captures.h"
#include "headless_host/application/result_files.h"
#include "headless_host/application/run_error.h"
#include "headless_host/application/run_project.h"
#include "headless_host/cli/plugin_files.h"
#include "headless_host/cli/progress.h"
#include "headless_host/cli/terminal_text.h"
#include "headless_host/core/outside_access.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/releases.h"

namespace knotwell::cli {
namespace {

namespace fs = std::filesystem;
namespace pf = project_file;

using application::RunOutcome;

std::string Count(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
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
        << Count(static_cast<std::size_t>(outcome.renders.frames_rendered), "frame", "frames") << " rendered";
    if (outcome.renders.unsettled_frames > 0) {
        out << " (" << outcome.renders.unsettled_frames << " did not settle: ";
        for (std::size_t i = 0; i < outcome.renders.unsettling.size() && i < kListedLines; ++i) {
            out << (i > 0 ? ", " : "") << '"' << Printable(outcome.renders.unsettling[i], kMaxNameText) << '"';
        }
        if (outcome.renders.unsettling.size() > kListedLines)
            out << " and " << outcome.renders.unsettling.size() - kListedLines << " more";
        out << " still changed the project after " << host::Project::kMaxPasses << " passes)";
    }
    if (outcome.renders.failed_frames > 0) out << " (" << outcome.renders.failed_frames << " answered with an error)";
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
    if (outcome.renders.frames_written > 0) {
        out << "  wrote " << Count(static_cast<std::size_t>(outcome.renders.frames_written), "frame", "frames")
            << " as PNG in " << Printable(frames_folder.string()) << "\n";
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
            << " left out (a run keeps " << application::RenderCaptures::kKeptShapeValues / 6 << " vertices in all)\n";
    }
}

// A plug-in reaching outside an image is told with the command in
// progress, as --trace names it.
void NameCurrentCommand(const host::Host& host) {
    const host::Command* command = host.CurrentCommand();
    host::NameOutsidePlace(command ? command->type->display_name() + " " + host::CommandName(command->cmd) + ": " : "");
}

}  // namespace

ExitCode RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err) {
    Progress progress(err, options.progress);
    // What a failure tells a script, by the phase it ends: the project file
    // and the output folder are input; the run finds faults of the plug-ins
    // and the project's steps; writing the results fails for the system.
    ExitCode failed = kExitUsage;
    try {
        const auto started = std::chrono::steady_clock::now();
        pf::ProjectDescription description = application::ReadProjectFile(options.project, progress);
        if (!options.release.empty()) description.release = options.release;
        if (!options.expressions.empty()) {
            description.expressions = options.expressions;
            description.expressions_path.text = application::kExpressionsOption;
        }
        application::OutputFolder out_folder(options.out);
        if (const std::optional<std::string> problem = PluginFolderProblem(options.plugins)) {
            throw application::RunError(*problem);
        }
        failed = kExitFindings;
        application::HostProbe probe;
        probe.prepare = [&](host::Host& host) {
            host::ReportOutsideAccesses(host::FaultStream::kErr, "knotwell-host: ");
            host.WatchCommands({[&host](PF_Cmd, long) { NameCurrentCommand(host); },
                                [&host](const host::CommandRecord&) { NameCurrentCommand(host); },
                                {}});
            if (options.trace) {
                host.TraceCalls([&err](const std::string& line) { err << "trace: " << Printable(line) << "\n"; });
            }
        };
        const RunOutcome outcome = application::RunProject(description, options.plugins, progress, probe,
                                                           application::RenderFilesIn(out_folder));
        failed = kExitToolFailure;
        const std::vector<fs::path> files = application::WriteResultFiles(outcome, out_folder, progress);

        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        PrintSummary(outcome, seconds.count(), files, out_folder.PathOf("frames"), out);
        return kExitOk;
    } catch (const std::bad_alloc&) {
        progress.Finish();
        err << "knotwell-host: out of memory: the project needs more than this machine gives "
               "(fewer or smaller layers, fewer frames, or downsampling need less); nothing was written\n";
        return kExitToolFailure;
    } catch (const application::UsageError& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << " (see knotwell-host --help)\n";
        return kExitUsage;
    } catch (const std::exception& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << "\n";
        return failed;
    }
}

}  // namespace knotwell::cli
