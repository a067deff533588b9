// What the check tells of one life as it goes: each command as it is sent,
// with what a render renders with, and what the host refused (or recorded
// as a fault) during it, so that an error or a crash that follows can be
// named with them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "headless_host/check/check_library.h"
#include "headless_host/host.h"

namespace knotwell::check {

class CommandWatch {
public:
    // `failing` follows each command's name ("" or " with call 17 (...) failing").
    CommandWatch(const CheckListener& listener, std::string failing);
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    // Watches `host`'s commands; the watch outlives the host.
    void Attach(host::Host& host);
    // For LiveThrough: what the renders to come render with.
    void Rendering(const std::optional<RenderSettings>& settings) { settings_ = settings; }

    // "COMMAND: answered error N (SETTINGS) after the host refused: ..." for
    // each command that answered an error, in the order they ended.
    const std::vector<Finding>& errors() const { return errors_; }
    // The render a command met its first refusal in (none outside a
    // render), for the finding that names its refusals.
    std::optional<RenderSettings> RefusedDuring(PF_Cmd cmd) const;

private:
    struct Open {
        PF_Cmd cmd;
        std::optional<RenderSettings> settings;
        std::vector<std::string> refused;
    };
    const CheckListener& listener_;
    std::string failing_;
    std::optional<RenderSettings> settings_;
    std::vector<Open> open_;
    std::vector<Finding> errors_;
    std::map<PF_Cmd, std::optional<RenderSettings>> refused_during_;
};

}  // namespace knotwell::check
