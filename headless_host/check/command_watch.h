// What the check tells of one life as it goes: each command as it is sent,
// with what a render renders with, and what the host refused (or recorded
// as a fault) during it, so that an error or a crash that follows can be
// named with them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "headless_host/check/check_library.h"
#include "headless_host/host.h"

namespace knotwell::check {

class CommandWatch {
public:
    // `suffix` follows each command's name ("" or " with call 17 (...) failing").
    CommandWatch(const CheckListener& listener, std::string suffix);
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    // Watches `host`'s commands; the watch outlives the host.
    void Attach(host::Host& host);
    // For LiveThrough: what the renders to come render with.
    void Rendering(const std::string& context) { context_ = context; }

    // "COMMAND: answered error N (CONTEXT) after the host refused: ..." for
    // each command that answered an error, in the order they ended.
    const std::vector<std::string>& errors() const { return errors_; }
    // The render a command met its first refusal in ("" for none), for the
    // finding that names its refusals.
    std::string RefusedDuring(PF_Cmd cmd) const;

private:
    struct Open {
        PF_Cmd cmd;
        std::string context;
        std::vector<std::string> refused;
    };
    const CheckListener& listener_;
    std::string suffix_;
    std::string context_;
    std::vector<Open> open_;
    std::vector<std::string> errors_;
    std::map<PF_Cmd, std::string> refused_during_;
};

}  // namespace knotwell::check
