// Host: the headless stand-in for the parts of After Effects the plug-ins
// use. It loads plug-in libraries, drives them with commands, serves their
// host calls and keeps the ledger of everything it handed out.
//
// The host interface's C callbacks carry no context, so one Host object is
// the active host of the process; only one may exist at a time.
//
//   Host host;
//   EffectType& type = host.Load(path);
//   EffectInstance& instance = type.NewInstance();
//   FrameReply frame = instance.Render(0);
//   host.Shutdown();
//   EXPECT_EQ(host.LeakReport(), "");
//
// The host keeps one project (evaluation/project.h); instances live on its
// layers, and the AEGP suites serve it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host/aegp_suites.h"
#include "frame/host/pf_effect.h"
#include "headless_host/core/call_guard.h"
#include "headless_host/core/handle_store.h"
#include "headless_host/core/ledger.h"
#include "headless_host/core/reference_table.h"
#include "headless_host/core/sampling_sessions.h"
#include "headless_host/core/world_store.h"
#include "headless_host/generation.h"
#include "headless_host/suites/suite_registry.h"

namespace knotwell::host {

class EffectType;
class EffectInstance;
class Project;

// Text a plug-in left in return_msg: an error message the user would see
// (with PF_OutFlag_DISPLAY_ERROR_MESSAGE) or another text (About, notices).
struct Message {
    PF_Cmd cmd;
    std::string text;
    bool is_error;
    std::string effect;  // display name of the effect that answered
    A_long time = 0;     // its current_time
};

// The two lines of one PF_InfoDrawText.
struct InfoText {
    std::string line1;
    std::string line2;
    std::string effect;  // display name of the effect whose command drew them
};

// A host call the host does not serve (a suite or version it lacks, a
// function it does not implement), once per effect, command and call, with
// how often it was made.
struct Refusal {
    std::string what;    // `suite "PF AE App Suite" version 1`, `unimplemented host function ...`
    std::string effect;  // display name; empty outside a command
    PF_Cmd cmd = -1;     // -1 outside a command
    long count = 1;
    std::string render_thread_call;  // the call the render thread refused; empty for any other refusal
    bool operator==(const Refusal&) const = default;
};

// A command in progress, as the callbacks it makes see it.
struct Command {
    PF_Cmd cmd;
    EffectType* type;
    EffectInstance* instance;  // null for the commands of the library as a whole
    PF_OutData* out;
};

// How one command ended, with the numbers of the host calls made while it
// ran (first_call > last_call: none), so that a failed call can be traced
// to the command that had to answer for it.
struct CommandRecord {
    PF_Cmd cmd;
    std::string effect;  // display name
    long first_call;
    long last_call;
    PF_Err err;
};

// One undo group a plug-in opened: its name (what Edit > Undo would show),
// the effect and command that opened it, and the numbers of the host calls
// that opened and closed it (last_call 0 while it is open).
struct UndoGroup {
    std::string name;
    std::string effect;  // display name
    PF_Cmd cmd;
    long first_call;
    long last_call = 0;
    std::size_t depth;  // how many commands were in progress when it opened
};

class Host {
public:
    // `generation` decides which suites are offered outside a command.
    explicit Host(Generation generation = Generation::kCurrent);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& Active();

    // Loads a plug-in library once (later calls with the same path return
    // the same type). Throws std::runtime_error with the reason on failure.
    EffectType& Load(const std::filesystem::path& path);
    // Sets down every instance and every library (GLOBAL_SETDOWN), releases
    // what the host itself owns and unloads. The ledger stays readable.
    void Shutdown();

    Ledger& ledger() { return ledger_; }
    CallGuard& calls() { return calls_; }
    FaultPlan& faults() { return calls_.plan(); }
    HandleStore& handles() { return handles_; }
    WorldStore& worlds() { return worlds_; }
    SamplingSessions& sampling() { return sampling_; }
    SuiteRegistry& suites() { return suites_; }
    Project& project() { return *project_; }
    ReferenceTable& references() { return references_; }
    std::string LeakReport() const { return ledger_.LeakReport(); }

    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<InfoText>& info_panel() const { return info_panel_; }
    // Suites AcquireSuite refused, as "name vN".
    const std::vector<std::string>& refused_suites() const { return refused_suites_; }
    // What the host did not serve, in the order first asked.
    const std::vector<Refusal>& refusals() const { return refusals_; }
    // The refusals met by `effect`, joined for an error text: "" or
    // " (the host did not serve: ...)".
    std::string RefusalsNote(std::string_view effect) const;
    // Expressions that failed while the host evaluated a control, each
    // message naming the layer, effect and control.
    const std::vector<std::string>& expression_errors() const { return expression_errors_; }
    // What the host itself could not do while serving a command, such as
    // making an image it had no memory for; the plug-in got an error code.
    const std::vector<std::string>& host_failures() const { return host_failures_; }
    // Every undo group opened, in order.
    const std::vector<UndoGroup>& undo_groups() const { return undo_groups_; }
    // Every command sent, in the order they ended.
    const std::vector<CommandRecord>& command_log() const { return command_log_; }
    // For those that look at the project around a command (tests, the
    // check's progress): `started` is called as a command is sent, with
    // the number its first host call will have (it is then the current
    // command), `ended` with its record once it returned, and `refused`
    // with each refusal and each fault of the ledger as it is recorded.
    struct CommandWatch {
        std::function<void(PF_Cmd cmd, long first_call)> started;
        std::function<void(const CommandRecord&)> ended;
        std::function<void(const std::string& what)> refused;
    };
    void WatchCommands(CommandWatch watch);
    // Every host call a plug-in makes, as one line ("LiteGlow PF_Cmd_RENDER:
    // new_world -> 0") handed to `sink`; none when empty.
    void TraceCalls(std::function<void(const std::string&)> sink) { trace_ = std::move(sink); }
    bool tracing() const { return static_cast<bool>(trace_); }
    void Trace(std::string_view function, std::string_view result) const;
    // A line of its own in the trace, such as the start of a frame.
    void TraceNote(const std::string& line) const;
    // How a trace names what the host is doing: `Knotwell "Knotwell 2"
    // PF_Cmd_SMART_PRE_RENDER, frame 3`, the instance by the name the
    // panel shows.
    std::string TracePlace(const EffectType& type, EffectInstance* instance, std::string_view what) const;
    // What a plug-in's code the host calls outside any command runs for
    // (a pre-render record's release function); empty once done.
    void SetOutsidePlace(std::string place) { outside_place_ = std::move(place); }

    // --- For the host's own callbacks and drivers. ---
    void RecordMessage(Message message) { messages_.push_back(std::move(message)); }
    void RecordInfo(InfoText text) { info_panel_.push_back(std::move(text)); }
    void RecordRefusedSuite(std::string key) { refused_suites_.push_back(std::move(key)); }
    // Counted against the current command; `render_thread_call` names the
    // call when the render thread refused it.
    void RecordRefusal(std::string what, std::string_view render_thread_call = {});
    void RecordExpressionError(std::string message) { expression_errors_.push_back(std::move(message)); }
    void RecordHostFailure(std::string message) { host_failures_.push_back(std::move(message)); }
    void CommandStarting(PF_Cmd cmd, long first_call) {
        if (command_watch_.started) command_watch_.started(cmd, first_call);
    }
    void RecordCommand(CommandRecord record) {
        command_log_.push_back(std::move(record));
        if (command_watch_.ended) command_watch_.ended(command_log_.back());
    }

    // AEGP_StartUndoGroup and AEGP_EndUndoGroup; groups do not nest. An
    // end without a start is a fault of the ledger.
    void StartUndoGroup(std::string name);
    void EndUndoGroup();
    // As the innermost command returns: a group it left open is a fault,
    // and closed.
    void CloseUndoGroupOfCommand();

    // The innermost command in progress, or null between commands.
    const Command* CurrentCommand() const;
    void PushCommand(const Command& command) { commands_.push_back(command); }
    void PopCommand() { commands_.pop_back(); }
    // The generation of the plug-in being called, else the host's own.
    Generation generation() const;

    // The release a user asked the host to play (--release, or the project
    // file's); none: each library runs in the release it declares.
    void AskRelease(std::optional<InterfaceVersion> release) { asked_release_ = release; }
    std::optional<InterfaceVersion> asked_release() const { return asked_release_; }
    // The release of the plug-in being called; between commands the one
    // asked for, else the newest any loaded library of the host's own
    // generation runs in (its declared interface without any).
    InterfaceVersion release() const;

    // Instances by effect_ref; null for a reference this host never gave.
    EffectInstance* InstanceOf(PF_ProgPtr effect_ref) const;
    void AddInstance(EffectInstance& instance);
    void RemoveInstance(EffectInstance& instance);

    // Installed effects: the loaded libraries, keyed 1, 2, ... in load order.
    A_long NumInstalledEffects() const { return static_cast<A_long>(types_.size()); }
    EffectType* TypeOfKey(AEGP_InstalledEffectKey key) const;
    AEGP_InstalledEffectKey KeyOf(const EffectType& type) const;
    // The first loaded type with that display name, or null.
    EffectType* TypeNamed(std::string_view display_name) const;

    AEGP_PluginID NextPluginId() { return next_plugin_id_++; }
    // Whether `plugin_id` was handed out by AEGP_RegisterWithAEGP.
    bool IsPluginId(AEGP_PluginID plugin_id) const { return plugin_id > 0 && plugin_id < next_plugin_id_; }
    A_long NextSerial() { return next_serial_++; }

    // Whether `bytes` can be written or read at `address`: false only when
    // the address lies in a host block that is shorter than that.
    bool Fits(const void* address, std::size_t bytes) const;
    // Room for a text at `address`: the current command's return_msg, or
    // the rest of a host block; 0 when unknown.
    std::size_t TextRoomAt(const void* address) const;

private:
    Ledger ledger_;
    CallGuard calls_;
    HandleStore handles_{ledger_};
    WorldStore worlds_{ledger_};
    SamplingSessions sampling_{ledger_};
    SuiteRegistry suites_;
    ReferenceTable references_{ledger_};
    Generation generation_;
    std::optional<InterfaceVersion> asked_release_;
    // Before the types: their instances refer to its layers.
    std::unique_ptr<Project> project_;
    std::vector<std::unique_ptr<EffectType>> types_;
    std::map<PF_ProgPtr, EffectInstance*> instances_;
    std::vector<Command> commands_;
    std::vector<Message> messages_;
    std::vector<InfoText> info_panel_;
    std::vector<std::string> refused_suites_;
    std::vector<Refusal> refusals_;
    std::vector<std::string> expression_errors_;
    std::vector<std::string> host_failures_;
    std::vector<CommandRecord> command_log_;
    std::vector<UndoGroup> undo_groups_;
    CommandWatch command_watch_;
    std::function<void(const std::string&)> trace_;
    std::string outside_place_;
    AEGP_PluginID next_plugin_id_ = 1;
    A_long next_serial_ = 1;
};

}  // namespace knotwell::host
