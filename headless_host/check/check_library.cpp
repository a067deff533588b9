#include "headless_host/check/check_library.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "headless_host/check/command_watch.h"
#include "headless_host/check/fault_oracle.h"
#include "headless_host/check/lifecycle.h"
#include "headless_host/check/out_flag_names.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/driving/render_thread.h"
#include "headless_host/loading/plugin_library.h"
#include "headless_host/releases.h"

namespace knotwell::check {
namespace {

namespace fs = std::filesystem;

// The code the failing call returns: none a host or plug-in uses.
constexpr PF_Err kInjectedError = 1234;

// At most this many calls fail, one per run, at levels 6 to 9, spread
// evenly over the clean run's calls; level 10 fails every call.
constexpr long kRerunsFromLevel6[] = {100, 250, 500, 1000};

long RerunCap(int level) {
    if (level >= kMaxLevel) return std::numeric_limits<long>::max();
    return kRerunsFromLevel6[level - kFaultLevel];
}

std::optional<std::string> CommandNamed(PF_Cmd cmd) {
    return cmd < 0 ? std::nullopt : std::optional(host::CommandName(cmd));
}

// A finding of the library as a whole, made in no command.
Finding WithoutCommand(const char* kind, const std::string& place, const std::string& what) {
    return {kind, place, std::nullopt, what, std::nullopt};
}

// The property list read and valid, the library loadable with its entry point.
std::optional<std::pair<host::PropertyList, host::Generation>> CheckProperties(const fs::path& library,
                                                                               const CheckListener& listener) {
    std::string error;
    const auto properties = host::ReadPropertyList(library, &error);
    if (!properties) {
        listener.found(WithoutCommand(kind::kPropertyList, "property list", error));
        return std::nullopt;
    }
    const auto generation = host::GenerationOf(*properties, &error);
    if (!generation) {
        listener.found(WithoutCommand(kind::kPropertyList, "property list", error));
        return std::nullopt;
    }
    if (!host::PluginLibrary::Open(library, &error)) {
        listener.found(WithoutCommand(kind::kLoad, "load", error));
        return std::nullopt;
    }
    return std::pair{*properties, *generation};
}

// The out flags global setup reports are those the property list declares:
// the host reads the list before it ever calls the library.
void CheckOutFlags(const host::Reply& setup, const host::PropertyList& properties, const CheckListener& listener) {
    if (setup.err != PF_Err_NONE) return;
    const struct {
        std::uint32_t reported, declared;
        const char* names;
        std::string (*text)(std::uint32_t);
    } flags[] = {
        {static_cast<std::uint32_t>(setup.out.out_flags), properties.global_outflags, "out_flags, eGLO", OutFlagsText},
        {static_cast<std::uint32_t>(setup.out.out_flags2), properties.global_outflags2, "out_flags2, eGL2",
         OutFlags2Text}};
    const std::string setup_name = host::CommandName(PF_Cmd_GLOBAL_SETUP);
    for (const auto& flag : flags) {
        if (flag.reported == flag.declared) continue;
        listener.found({kind::kFlags, setup_name, setup_name,
                        std::string(flag.names) + ": global setup reports " + flag.text(flag.reported) +
                            ", the property list declares " + flag.text(flag.declared),
                        std::nullopt});
    }
}

// Each line of the ledger's report, with the command it names as made in.
void ReportLeaks(const std::string& report, const std::string& failing, const CheckListener& listener) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        listener.found({kind::kLeak, "leaks", host::Ledger::CommandOfLine(line), line + failing, std::nullopt});
    }
}

// One line per command for what the host refused there: the calls the
// render thread refused, as one finding, and each other refusal.
void ReportRefusals(const host::Host& host, const CommandWatch& watch, const CheckListener& listener) {
    std::map<PF_Cmd, std::pair<std::string, bool>> render_thread;  // the calls, whether one changes the project
    std::vector<PF_Cmd> order;
    for (const host::Refusal& refusal : host.refusals()) {
        const std::string count = refusal.count > 1 ? " (x" + std::to_string(refusal.count) + ")" : "";
        const std::string& call = refusal.render_thread_call;
        if (call.empty()) {
            const std::optional<std::string> command = CommandNamed(refusal.cmd);
            const std::optional<RenderSettings> settings = watch.RefusedDuring(refusal.cmd);
            listener.found({kind::kRefusal, command.value_or("outside a command"), command,
                            "the host does not serve " + refusal.what + count + Circumstances(settings, {}), settings});
            continue;
        }
        auto [entry, added] = render_thread.try_emplace(refusal.cmd);
        if (added) order.push_back(refusal.cmd);
        entry->second.first += (entry->second.first.empty() ? "" : ", ") + std::string(call) + count;
        entry->second.second |= host::ChangesProject(call);
    }
    for (const PF_Cmd cmd : order) {
        const auto& [calls, changes] = render_thread.at(cmd);
        const std::string name = host::CommandName(cmd);
        const std::optional<RenderSettings> settings = watch.RefusedDuring(cmd);
        listener.found({kind::kRefusal, name, name,
                        std::string(changes ? "changes the project from the render thread, refused "
                                            : "makes calls the render thread refuses, refused ") +
                            host::SinceText(host::kRenderThreadFrom) + ": " + calls + Circumstances(settings, {}),
                        settings});
    }
}

// From 2022 an effect that does not declare it can render frames on
// several threads at once is rendered one frame at a time, marked so.
void NoteThreadedRendering(const host::EffectType& type, const CheckListener& listener) {
    if (type.release() < host::kMultiFrameRenderingFrom) return;
    if ((type.setup_out().out_flags2 & PF_OutFlag2_SUPPORTS_THREADED_RENDERING) != 0) return;
    const std::string setup_name = host::CommandName(PF_Cmd_GLOBAL_SETUP);
    listener.noted({kind::kThreadedRendering, setup_name, setup_name,
                    "no PF_OutFlag2_SUPPORTS_THREADED_RENDERING: renders one frame at a time, and the Effect "
                    "Controls panel marks it with a warning icon (" +
                        host::SinceText(host::kMultiFrameRenderingFrom) + ")",
                    std::nullopt});
}

// What LiveThrough hears of the renders, told to `watch`.
std::function<void(const std::optional<RenderSettings>&)> Rendering(CommandWatch& watch) {
    return [&watch](const std::optional<RenderSettings>& settings) { watch.Rendering(settings); };
}

// A host set up as the settings ask, telling `watch`.
void SetUp(host::Host& host, const CheckSettings& settings, CommandWatch& watch) {
    host.AskRelease(settings.release);
    if (settings.trace) host.TraceCalls(settings.trace);
    watch.Attach(host);
}

// The clean life; returns the names of its host calls, call n at n - 1.
std::vector<std::string> CleanRun(const fs::path& library, const host::PropertyList& properties,
                                  host::Generation generation, const CheckSettings& settings,
                                  const CheckListener& listener) {
    CommandWatch watch(listener, "");
    host::Host host(generation);
    SetUp(host, settings, watch);
    host.calls().KeepTrace();
    try {
        // Before the life, which may not come back: the type keeps the reply.
        host::EffectType& type = host.Load(library);
        const host::Reply& setup = type.GlobalSetup();
        CheckOutFlags(setup, properties, listener);
        if (setup.err == PF_Err_NONE) NoteThreadedRendering(type, listener);
        LiveThrough(host, library, settings.level, Rendering(watch));
    } catch (const std::exception& error) {
        listener.found(WithoutCommand(kind::kLoad, "load", error.what()));
    }
    for (const Finding& error : watch.errors()) listener.found(error);
    ReportRefusals(host, watch, listener);
    ReportLeaks(host.LeakReport(), "", listener);
    return {host.calls().trace().begin(), host.calls().trace().end()};
}

// The calls to fail: every one, or `cap` of them spread evenly.
std::vector<long> CallsToFail(long total, long cap) {
    std::vector<long> calls;
    const long count = std::min(total, cap);
    for (long i = 0; i < count; ++i) calls.push_back(1 + i * total / count);
    return calls;
}

// The life with call `n` failing, with an error code or, for a call that
// returns a pointer, with null: it must leave nothing behind that the
// failure does not excuse, and the command that made the call must answer
// with an error unless nothing could be done about it.
void FailingRun(const fs::path& library, host::Generation generation, const CheckSettings& settings, long n,
                const std::string& name, bool null_result, const CheckListener& listener) {
    const std::string failing = " with call " + std::to_string(n) + " (" + name + ")" +
                                (null_result ? " giving null" : " failing");
    CommandWatch watch(listener, failing);
    host::Host host(generation);
    SetUp(host, settings, watch);
    if (null_result) {
        host.faults().null_nth = n;
    } else {
        host.faults().fail_nth = n;
        host.faults().fail_nth_code = kInjectedError;
    }
    try {
        LiveThrough(host, library, settings.level, Rendering(watch));
    } catch (const std::exception& error) {
        listener.found(WithoutCommand(kind::kLoad, "load", error.what() + failing));
    }
    ReportLeaks(UnexcusedLeaks(host), failing, listener);
    if (host.calls().injected().empty() || kAbsorbedFailures.contains(name)) return;
    const host::CommandRecord* command = CommandOf(host.command_log(), n);
    if (command && command->err == PF_Err_NONE) {
        const std::string command_name = host::CommandName(command->cmd);
        listener.found(
            {kind::kIgnoredFailure, command_name, command_name, "answered no error" + failing, std::nullopt});
    }
}

}  // namespace

std::string Circumstances(const std::optional<RenderSettings>& settings, const std::vector<std::string>& refused) {
    std::string text = settings ? " (" + SettingsText(*settings) + ")" : "";
    for (const std::string& what : refused) {
        text += (&what == &refused.front() ? " after the host refused: " : "; ") + what;
    }
    return text;
}

void CheckLibrary(const fs::path& given, const CheckSettings& settings, const CheckListener& listener) {
    listener.started("load", "", std::nullopt);
    // The system's loader takes a bare file name for one to search for.
    const fs::path library = fs::absolute(given);
    const auto checked = CheckProperties(library, listener);
    if (!checked) return;
    const auto& [properties, generation] = *checked;
    const std::vector<std::string> trace = CleanRun(library, properties, generation, settings, listener);
    if (settings.level < kFaultLevel) return;
    for (const long n : CallsToFail(static_cast<long>(trace.size()), RerunCap(settings.level))) {
        const std::string& name = trace[static_cast<std::size_t>(n - 1)];
        FailingRun(library, generation, settings, n, name, false, listener);
        // A suite can be refused with a code or handed out as null.
        if (name == "AcquireSuite") FailingRun(library, generation, settings, n, name, true, listener);
    }
}

}  // namespace knotwell::check
