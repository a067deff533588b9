#include "headless_host/host.h"

#include <cassert>
#include <stdexcept>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/releases.h"

namespace knotwell::host {

namespace {
Host* active_host = nullptr;
}

Host::Host(Generation generation) : generation_(generation), project_(std::make_unique<Project>(*this)) {
    assert(active_host == nullptr && "only one Host may exist at a time");
    active_host = this;
    RegisterHostSuites(suites_);
}

Host::~Host() {
    // Also while an exception unwinds (out of memory, say): the setdown
    // commands may fail too, and a destructor must not throw. What could
    // not be set down goes with the process.
    try {
        Shutdown();
    } catch (...) {
    }
    active_host = nullptr;
}

Host& Host::Active() {
    assert(active_host != nullptr && "no Host exists");
    return *active_host;
}

EffectType& Host::Load(const std::filesystem::path& path) {
    for (const auto& type : types_) {
        if (type->library().path() == path) return *type;
    }
    std::string error;
    auto library = PluginLibrary::Open(path, &error);
    if (!library) throw std::runtime_error(path.string() + ": " + error);
    return *types_.emplace_back(std::make_unique<EffectType>(*this, std::move(library)));
}

void Host::Shutdown() {
    for (auto type = types_.rbegin(); type != types_.rend(); ++type) (*type)->GlobalSetdown();
    types_.clear();
}

const Command* Host::CurrentCommand() const { return commands_.empty() ? nullptr : &commands_.back(); }

void Host::StartUndoGroup(std::string name) {
    const bool open = !undo_groups_.empty() && undo_groups_.back().last_call == 0;
    if (open) {
        ledger_.RecordFault("AEGP_StartUndoGroup: \"" + name + "\" started while \"" + undo_groups_.back().name +
                            "\" is open");
        return;
    }
    const Command* command = CurrentCommand();
    undo_groups_.push_back({std::move(name), command ? command->type->display_name() : std::string(),
                            command ? command->cmd : -1, calls_.total(), 0, commands_.size()});
}

void Host::EndUndoGroup() {
    if (undo_groups_.empty() || undo_groups_.back().last_call != 0) {
        ledger_.RecordFault("AEGP_EndUndoGroup: no undo group is open");
        return;
    }
    undo_groups_.back().last_call = calls_.total();
}

void Host::CloseUndoGroupOfCommand() {
    if (undo_groups_.empty() || undo_groups_.back().last_call != 0) return;
    UndoGroup& group = undo_groups_.back();
    if (group.depth != commands_.size()) return;
    ledger_.RecordFault("AEGP_StartUndoGroup: \"" + group.name + "\" left open when command " +
                        std::to_string(group.cmd) + " of " + group.effect + " ended");
    group.last_call = calls_.total();
}

void Host::WatchCommands(CommandWatch watch) {
    command_watch_ = std::move(watch);
    ledger_.WatchFaults(command_watch_.refused);
}

void Host::RecordRefusal(std::string what, std::string_view render_thread_call) {
    if (command_watch_.refused) command_watch_.refused(what);
    Refusal refusal{std::move(what), {}, -1, 1, std::string(render_thread_call)};
    if (const Command* command = CurrentCommand()) {
        refusal.effect = command->type->display_name();
        refusal.cmd = command->cmd;
    }
    for (Refusal& known : refusals_) {
        if (known.what == refusal.what && known.effect == refusal.effect && known.cmd == refusal.cmd) {
            ++known.count;
            return;
        }
    }
    refusals_.push_back(std::move(refusal));
}

std::string Host::TracePlace(const EffectType& type, EffectInstance* instance, std::string_view what) const {
    std::string place = type.display_name();
    if (instance) place += " \"" + project_->InstanceName(instance->layer(), instance->effect()) + "\"";
    place.append(" ").append(what);
    if (instance) {
        const InDataSettings settings = instance->settings();
        if (settings.time_step > 0) place += ", frame " + std::to_string(settings.current_time / settings.time_step);
    }
    return place;
}

void Host::Trace(std::string_view function, std::string_view result) const {
    std::string line;
    if (const Command* command = CurrentCommand()) {
        line = TracePlace(*command->type, command->instance, CommandName(command->cmd)) + ": ";
    } else if (!outside_place_.empty()) {
        line = outside_place_ + ": ";
    }
    line.append(function).append(" -> ").append(result);
    trace_(line);
}

void Host::TraceNote(const std::string& line) const {
    if (trace_) trace_(line);
}

std::string Host::RefusalsNote(std::string_view effect) const {
    std::string note;
    for (const Refusal& refusal : refusals_) {
        if (refusal.effect != effect) continue;
        note += (note.empty() ? " (the host did not serve: " : "; ") + refusal.what;
        if (refusal.count > 1) note += ", " + std::to_string(refusal.count) + " times";
    }
    return note.empty() ? note : note + ")";
}

Generation Host::generation() const {
    const Command* command = CurrentCommand();
    return command ? command->type->generation() : generation_;
}

InterfaceVersion Host::release() const {
    if (const Command* command = CurrentCommand()) return command->type->release();
    if (asked_release_ && GenerationOf(*asked_release_) == generation_) return *asked_release_;
    // Without one, the newest any loaded library of this generation runs in.
    std::optional<InterfaceVersion> newest;
    for (const auto& type : types_) {
        if (type->generation() == generation_ && (!newest || type->release() > *newest)) newest = type->release();
    }
    return newest.value_or(VersionOf(generation_));
}

EffectInstance* Host::InstanceOf(PF_ProgPtr effect_ref) const {
    const auto found = instances_.find(effect_ref);
    return found == instances_.end() ? nullptr : found->second;
}

EffectType* Host::TypeOfKey(AEGP_InstalledEffectKey key) const {
    if (key < 1 || key > NumInstalledEffects()) return nullptr;
    return types_[static_cast<std::size_t>(key - 1)].get();
}

AEGP_InstalledEffectKey Host::KeyOf(const EffectType& type) const {
    for (std::size_t i = 0; i < types_.size(); ++i) {
        if (types_[i].get() == &type) return static_cast<AEGP_InstalledEffectKey>(i + 1);
    }
    return AEGP_InstalledEffectKey_NONE;
}

EffectType* Host::TypeNamed(std::string_view display_name) const {
    for (const auto& type : types_) {
        if (type->display_name() == display_name) return type.get();
    }
    return nullptr;
}

void Host::AddInstance(EffectInstance& instance) { instances_[instance.effect_ref()] = &instance; }

void Host::RemoveInstance(EffectInstance& instance) { instances_.erase(instance.effect_ref()); }

bool Host::Fits(const void* address, std::size_t bytes) const {
    const auto room = handles_.BytesAvailableAt(address);
    return !room || *room >= bytes;
}

std::size_t Host::TextRoomAt(const void* address) const {
    const Command* command = CurrentCommand();
    if (command && address == command->out->return_msg) return sizeof command->out->return_msg;
    return handles_.BytesAvailableAt(address).value_or(0);
}

}  // namespace knotwell::host
