// The releases of After Effects and the effect interface version each
// reports in PF_InData.version. A release decides what the host lets an
// effect do: from CC 2015 it renders on a thread of its own that may not
// change the project; from CC 2018 a mask path can hold an expression;
// from CC 2019 expressions may run in the JavaScript engine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "headless_host/generation.h"

namespace knotwell::host {

struct Release {
    std::string_view name;     // as users call it: "CS5", "CC 2015", "2022"
    std::string_view version;  // the application's version: "10.0", "13.5"
    InterfaceVersion interface_version;
};

// Oldest first; the last is the newest.
std::span<const Release> Releases();

// The interface versions the rules below start at.
inline constexpr InterfaceVersion kRenderThreadFrom{13, 9};            // CC 2015
inline constexpr InterfaceVersion kPathExpressionsFrom{13, 15};        // CC 2018
inline constexpr InterfaceVersion kJavaScriptExpressionsFrom{13, 16};  // CC 2019 (16.0)
inline constexpr InterfaceVersion kMultiFrameRenderingFrom{13, 27};    // 2022

// A release a user names: a name of the table ("CS5", "CC 2015", "cc2015"
// too, the oldest interface of that name), "newest", or an interface version
// "13.9" (12.x or 13.x, in the table or not). None, with the reason in
// `error`, otherwise.
std::optional<InterfaceVersion> ParseRelease(std::string_view text, std::string* error);

// The generation whose libraries run in a release: 12.x legacy, else current.
Generation GenerationOf(InterfaceVersion version);

// The release a library declaring `declared` runs in when the host plays
// `asked`: that one for a library of its generation, else its own.
InterfaceVersion ReleaseFor(InterfaceVersion declared, std::optional<InterfaceVersion> asked);

// "CC 2015 (interface 13.9)"; "interface 13.28" for a version no release of
// the table reports.
std::string ReleaseText(InterfaceVersion version);

// Where a rule starts: "from CC 2015, interface 13.9", naming the first
// release of the table that reports `version` or a later one.
std::string SinceText(InterfaceVersion version);

}  // namespace knotwell::host
