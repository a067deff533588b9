// One finding or note of the check as a record: what kind of fault it is,
// the command it came in, the text printed for it, what a render rendered
// with, and a short hint how to fix it. The JSON report writes these, and
// the check's child process hands them to its parent as one line each.
#pragma once

#include <optional>
#include <string>

namespace knotwell::check {

// What a render rendered with: "64x48", "16 bits", "Amount 5, Mode 1".
struct RenderSettings {
    std::string size;
    std::string depth;
    std::string controls;  // "" for an effect without controls
    bool operator==(const RenderSettings&) const = default;
};

// "64x48, 16 bits, controls: Amount 5, Mode 1".
std::string SettingsText(const RenderSettings& settings);

// The kinds of findings and notes, as the report names them.
namespace kind {
inline constexpr const char* kPropertyList = "property-list";
inline constexpr const char* kLoad = "load";
inline constexpr const char* kFlags = "flags";
inline constexpr const char* kFailedCommand = "failed-command";
inline constexpr const char* kIgnoredFailure = "ignored-failure";
inline constexpr const char* kRefusal = "refusal";
inline constexpr const char* kLeak = "leak";
inline constexpr const char* kCrash = "crash";
inline constexpr const char* kHang = "hang";
inline constexpr const char* kOutsideImage = "outside-image";
inline constexpr const char* kThreadedRendering = "threaded-rendering";
}  // namespace kind

struct Finding {
    std::string kind;
    // What the printed line starts with: the command (with the failing
    // call of a run that fails one), or "load", "leaks", "property list".
    std::string place;
    // "PF_Cmd_SMART_RENDER", none outside a command.
    std::optional<std::string> command;
    // The rest of the printed line, with the render and the refusals.
    std::string what;
    std::optional<RenderSettings> settings;
    bool operator==(const Finding&) const = default;
};

// "PLACE: WHAT", as printed.
std::string FindingText(const Finding& finding);

// How to go about a finding of `kind`, in a few words.
std::string HintFor(const std::string& kind);

}  // namespace knotwell::check
