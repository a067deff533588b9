/*
 * Carries out the run command and reports on it. RunProjectFile reads the project, lets the
 * options override its release and expression language, and checks the plug-in folder. It then
 * plays the project through application::RunProject, with a probe that collects the host's
 * messages and a writer that records each frame it writes. Afterwards it writes the result files
 * and prints a summary through PrintSummary and its helpers. Each failure becomes an exit code by
 * its exception type and by whether output was being written when it happened, and an error in the
 * project keeps the frames already rendered.
 */
#include "headless_host/cli/run_command.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

// Count(1, "layer", "layers") gives "1 layer"; 0 and 2 take the plural, e.g. "0 layers".
std::string Count(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whether the project after the run holds an expression anywhere.
bool HasExpressions(const pf::ProjectDescription& project) {
    // Only mask expressions and effect-control expressions are looked at.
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
// says so; when that is every library, the run's note says it once.
void PrintReleases(const std::vector<pf::PluginDescription>& plugins, const std::string& asked, const std::string& note,
                   std::ostream& out) {
    // A non-empty note stands for the whole block: no per-library lines follow it.
    if (!note.empty()) {
        out << "  " << Printable(note) << "\n";
        return;
    }
    // With no release asked, `release` stays empty and every library is taken to run in the
    // release it declares.
    const std::optional<host::InterfaceVersion> release = asked.empty() ? std::nullopt
                                                                        : host::ParseRelease(asked, nullptr);
    const auto own = [&](const pf::PluginDescription& plugin) {
        // A library runs "its own" release when none was asked, or when its generation name
        // differs from the generation of the asked release.
        return !release || host::NameOf(host::GenerationOf(*release)) != plugin.generation;
    };
    // all_of is true on an empty list, which is why the next test also needs at least one plug-in.
    const bool agree = std::all_of(plugins.begin(), plugins.end(), [&](const pf::PluginDescription& plugin) {
        return plugin.release == plugins.front().release;
    });
    if (agree && !plugins.empty()) {
        // The ", as the plug-ins declare" tail appears only when no release was asked.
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

// The first few messages of one kind, errors (shown in an error dialog)
// or notices, each with the effect and command that showed it.
constexpr std::size_t kShownMessages = 3;

// Called once for errors and once for notices. With 5 errors, 3 are printed and then "and 2 errors
// more"; with 4, the tail is "and 1 error more".
void PrintMessages(const std::vector<host::Message>& messages, bool errors, std::ostream& out) {
    std::size_t shown = 0;
    std::size_t more = 0;
    for (const host::Message& message : messages) {
        if (message.is_error != errors) continue;
        if (shown == kShownMessages) {
            ++more;
            continue;
        }
        ++shown;
        out << "  " << (errors ? "error: " : "message: ")
            << Printable(message.effect + ", " + host::CommandName(message.cmd), kMaxNameText) << ": "
            << Printable(message.text) << "\n";
    }
    if (more > 0)
        out << "  and " << Count(more, errors ? "error more" : "message more", errors ? "errors more" : "messages more")
            << "\n";
}

// The files the rendered images went to; a frame rendered again replaced
// its file.
void PrintFramesWritten(const application::RenderTally& renders, const fs::path& folder, std::ostream& out) {
    // Nothing is printed when no frame was written.
    if (renders.frames_written.empty()) return;
    out << "  wrote " << Count(renders.frames_written.size(), "frame", "frames") << " as PNG in "
        << Printable(folder.string());
    // renders_written counts every write, while frames_written holds distinct frames. 12 renders
    // of 10 frames print "(12 renders, ...)"; equal counts print no note.
    if (renders.renders_written != static_cast<long>(renders.frames_written.size())) {
        out << " (" << Count(static_cast<std::size_t>(renders.renders_written), "render", "renders")
            << ", a frame rendered again replacing its file)";
    }
    out << "\n";
}

void PrintSummary(const RunOutcome& outcome, const std::vector<host::Message>& messages,
                  const std::string& asked_release, double seconds, const std::vector<fs::path>& files,
                  const fs::path& frames_folder, std::ostream& out) {
    const pf::ProjectDescription& result = outcome.result;
    out << "knotwell-host: ran " << Count(result.layers.size(), "layer", "layers") << " in " << std::fixed
        << std::setprecision(2) << seconds << " s; "
        << Count(static_cast<std::size_t>(outcome.renders.frames_rendered), "frame", "frames") << " rendered";
    if (outcome.renders.unsettled_frames > 0) {
        out << " (" << outcome.renders.unsettled_frames << " did not settle: ";
        // The names of unsettled instances are capped at kListedLines, and the rest are only
        // counted.
        for (std::size_t i = 0; i < outcome.renders.unsettling.size() && i < kListedLines; ++i) {
            out << (i > 0 ? ", " : "") << '"' << Printable(outcome.renders.unsettling[i], kMaxNameText) << '"';
        }
        if (outcome.renders.unsettling.size() > kListedLines)
            out << " and " << outcome.renders.unsettling.size() - kListedLines << " more";
        out << " still changed the project after " << host::Project::kMaxPasses << " passes)";
    }
    if (outcome.renders.failed_frames > 0) out << " (" << outcome.renders.failed_frames << " answered with an error)";
    out << "\n";
    // Layers are capped at kListedLines, and so are the masks within each layer.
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
    // The report is read without a check, so the run's result must carry one here.
    const pf::RunReport& report = *result.report;
    PrintReleases(report.plugins, asked_release, outcome.release_note, out);
    // The language line appears only when the language name is known and the project holds at
    // least one expression.
    if (const auto language = expressions::ExpressionLanguageNamed(result.expressions);
        language && HasExpressions(result)) {
        out << "  expressions: " << expressions::ExpressionLanguageTitle(*language) << "\n";
    }
    // Errors are counted over all messages, and notices are the remainder, so the two always sum
    // to messages.size().
    const auto errors = static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [](const host::Message& m) { return m.is_error; }));
    out << "  " << Count(errors, "error", "errors") << ", " << Count(messages.size() - errors, "message", "messages")
        << ", " << Count(report.info_panel.size(), "Info panel line", "Info panel lines") << ", "
        << report.host_calls.total
        << " host calls, leaks: " << (report.leaks.empty() ? "none" : std::to_string(report.leaks.size())) << "\n";
    PrintMessages(messages, true, out);
    PrintMessages(messages, false, out);
    // A refusal with no effect name is one made by the host itself; repeated refusals show their
    // count, e.g. "(x3)".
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
    PrintFramesWritten(outcome.renders, frames_folder, out);
    for (std::size_t i = 0; i < files.size() && i < kListedLines; ++i) {
        out << "  wrote " << Printable(files[i].string()) << "\n";
    }
    if (files.size() > kListedLines) {
        out << "  and " << Count(files.size() - kListedLines, "picture more", "pictures more") << "\n";
    }
    // Frames whose shapes were dropped are summed over every layer, in long long so a long run
    // cannot overflow the sum.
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
    // With no command in progress the place is set to an empty prefix, so a report never carries
    // the name of a command that has already ended.
    const host::Command* command = host.CurrentCommand();
    host::NameOutsidePlace(command ? command->type->display_name() + " " + host::CommandName(command->cmd) + ": " : "");
}

// A run stopped by an error in the project (an expression that fails, a
// step that names nothing) keeps the frames it rendered up to the error,
// the one it failed in included (with the values before the failing
// expression): they go into the output folder as the run's set, without
// the other files.
void KeepFramesRendered(application::OutputFolder& folder, const std::set<std::pair<std::size_t, int>>& frames,
                        std::ostream& err) {
    // With no frame written, nothing is kept and the folder is not committed.
    if (frames.empty()) return;
    try {
        // A failure to commit is reported on its own line; it does not change the exit code the
        // caller returns.
        folder.Commit();
        err << "knotwell-host: wrote the " << Count(frames.size(), "frame", "frames")
            << " rendered up to the error as PNG in " << Printable(folder.PathOf("frames").string()) << "\n";
    } catch (const std::exception& failure) {
        err << "knotwell-host: " << Printable(failure.what()) << "\n";
    }
}

}  // namespace

ExitCode RunProjectFile(const RunOptions& options, std::ostream& out, std::ostream& err) {
    // Progress is drawn on `err`, and only when the option asks for it.
    Progress progress(err, options.progress);
    std::optional<application::OutputFolder> out_folder;
    std::set<std::pair<std::size_t, int>> frames_written;
    bool writing = false;  // a failure now is one of writing the output: a frame, or the set after the play
    try {
        const auto started = std::chrono::steady_clock::now();
        pf::ProjectDescription description = application::ReadProjectFile(options.project, progress);
        // A non-empty option replaces the project file's value; an empty one leaves the file's
        // value as it is.
        if (!options.release.empty()) description.release = options.release;
        if (!options.expressions.empty()) {
            description.expressions = options.expressions;
            // The path is pointed at the option, so the expression language is attributed to the
            // option rather than to a field of the file.
            description.expressions_path.text = application::kExpressionsOption;
        }
        out_folder.emplace(options.out);
        // The plug-in folder is checked before any library is loaded, and a problem is raised as a
        // RunError so it leaves as an input error.
        if (const std::optional<std::string> problem = PluginFolderProblem(options.plugins)) {
            throw application::RunError(*problem);
        }
        application::HostProbe probe;
        std::vector<host::Message> messages;
        // The messages are copied out of the host so the summary can print them after the run.
        probe.inspect = [&messages](const host::Host& host) { messages = host.messages(); };
        probe.prepare = [&](host::Host& host) {
            // Outside accesses are reported on stderr. Both command watchers refresh the place
            // name, so each report names the command that was running.
            host::ReportOutsideAccesses(host::FaultStream::kErr, "knotwell-host: ");
            host.WatchCommands({[&host](PF_Cmd, long) { NameCurrentCommand(host); },
                                [&host](const host::CommandRecord&) { NameCurrentCommand(host); },
                                {}});
            if (options.trace) {
                host.TraceCalls([&err](const std::string& line) { err << "trace: " << Printable(line) << "\n"; });
            }
        };
        const application::RenderWriter write_file = application::RenderFilesIn(*out_folder);
        // `writing` is true only around the file write, so a RunError from the write is a tool
        // failure while one from the project is an input error. A frame is recorded only once its
        // write has returned.
        const auto write_render = [&](std::size_t layer, int frame, const host::RenderedImage& image) {
            writing = true;
            write_file(layer, frame, image);
            writing = false;
            frames_written.emplace(layer, frame);
        };
        const RunOutcome outcome = application::RunProject(description, options.plugins, progress, probe, write_render);
        // From here on, every failure is one of writing the results.
        writing = true;
        const std::vector<fs::path> files = application::WriteResultFiles(outcome, *out_folder, progress);

        // The time covers reading the project and writing the result files as well as the run.
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        PrintSummary(outcome, messages, description.release, seconds.count(), files, out_folder->PathOf("frames"), out);
        // Faults of the plug-ins the run found: what they left behind, and
        // renders they answered with an error.
        const bool faults = !outcome.result.report->leaks.empty() || outcome.renders.failed_frames > 0;
        // Only leaks and failed renders give findings; unsettled frames and error messages alone
        // still exit OK.
        return faults ? kExitFindings : kExitOk;
    } catch (const std::bad_alloc&) {
        // The progress line is cleared first so the message does not land on the end of a bar.
        progress.Finish();
        err << "knotwell-host: out of memory: the project needs more than this machine gives "
               "(fewer or smaller layers, fewer frames, or downsampling need less); nothing was written\n";
        return kExitToolFailure;
    } catch (const application::UsageError& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << " (see knotwell-host --help)\n";
        return kExitUsage;
    } catch (const application::RunError& failure) {
        // The project, the plug-in folder or the output folder given
        // cannot be run or used: an input error. Writing a frame or the set
        // that failed (a full disk): the tool's failure.
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << "\n";
        // A failed write keeps nothing, since the output being written is what failed.
        if (writing) return kExitToolFailure;
        // The output folder is empty when the failure came from reading the project, before the
        // folder was made.
        if (out_folder) KeepFramesRendered(*out_folder, frames_written, err);
        return kExitUsage;
    } catch (const std::exception& failure) {
        progress.Finish();
        err << "knotwell-host: " << Printable(failure.what()) << "\n";
        return kExitToolFailure;
    }
}

}  // namespace knotwell::cli
