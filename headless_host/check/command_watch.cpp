#include "headless_host/check/command_watch.h"

#include <algorithm>

#include "headless_host/driving/host_names.h"
#include "headless_host/driving/render_thread.h"

namespace knotwell::check {

CommandWatch::CommandWatch(const CheckListener& listener, std::string suffix)
    : listener_(listener), suffix_(std::move(suffix)) {}

void CommandWatch::Attach(host::Host& host) {
    host.WatchCommands(
        {[this](PF_Cmd cmd, long) {
             Open& command = open_.emplace_back(Open{cmd, host::IsRenderCommand(cmd) ? context_ : "", {}});
             listener_.started(host::CommandName(cmd) + suffix_, command.context);
         },
         [this](const host::CommandRecord& record) {
             if (open_.empty()) return;
             const Open command = std::move(open_.back());
             open_.pop_back();
             if (record.err == PF_Err_NONE) return;
             errors_.push_back(host::CommandName(record.cmd) + ": answered error " + std::to_string(record.err) +
                               suffix_ + Circumstances(command.context, command.refused));
         },
         [this](const std::string& what) {
             if (open_.empty()) return;
             Open& command = open_.back();
             refused_during_.try_emplace(command.cmd, command.context);
             if (std::find(command.refused.begin(), command.refused.end(), what) != command.refused.end()) return;
             command.refused.push_back(what);
             listener_.refused(what);
         }});
}

std::string CommandWatch::RefusedDuring(PF_Cmd cmd) const {
    const auto found = refused_during_.find(cmd);
    return found == refused_during_.end() ? "" : found->second;
}

}  // namespace knotwell::check
