#include "headless_host/check/command_watch.h"

#include <algorithm>

#include "headless_host/driving/host_names.h"
#include "headless_host/driving/render_thread.h"

namespace knotwell::check {

CommandWatch::CommandWatch(const CheckListener& listener, std::string failing)
    : listener_(listener), failing_(std::move(failing)) {}

void CommandWatch::Attach(host::Host& host) {
    host.WatchCommands({[this](PF_Cmd cmd, long) {
                            const Open& command = open_.emplace_back(
                                Open{cmd, host::IsRenderCommand(cmd) ? settings_ : std::nullopt, {}});
                            listener_.started(host::CommandName(cmd), failing_, command.settings);
                        },
                        [this](const host::CommandRecord& record) {
                            if (open_.empty()) return;
                            const Open command = std::move(open_.back());
                            open_.pop_back();
                            if (record.err == PF_Err_NONE) return;
                            const std::string name = host::CommandName(record.cmd);
                            errors_.push_back({kind::kFailedCommand, name, name,
                                               "answered error " + std::to_string(record.err) + failing_ +
                                                   Circumstances(command.settings, command.refused),
                                               command.settings});
                        },
                        [this](const std::string& what) {
                            if (open_.empty()) return;
                            Open& command = open_.back();
                            refused_during_.try_emplace(command.cmd, command.settings);
                            if (std::find(command.refused.begin(), command.refused.end(), what) !=
                                command.refused.end())
                                return;
                            command.refused.push_back(what);
                            listener_.refused(what);
                        }});
}

std::optional<RenderSettings> CommandWatch::RefusedDuring(PF_Cmd cmd) const {
    const auto found = refused_during_.find(cmd);
    return found == refused_during_.end() ? std::nullopt : found->second;
}

}  // namespace knotwell::check
