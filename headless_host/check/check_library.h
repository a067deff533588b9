// The check of one plug-in library in this process, as audio plug-in
// validators check theirs: its property list and entry point, one whole
// life (lifecycle.h) with every command answered without error, the out
// flags of global setup as the property list declares them, nothing the
// host does not serve, nothing left behind; from level 6 on, the life again
// with one host call failing in each run. It plays the release the library
// declares or one asked for: from CC 2015 a render command may not change
// the project; from 2022 an effect that cannot render frames in parallel
// gets a note.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "headless_host/check/finding.h"
#include "headless_host/generation.h"

namespace knotwell::check {

// What each level lives through, each adding to the one below it:
// 1 the property list, the load, global setup (its out flags) and setdown;
// 2 an instance: parameter and sequence setup, sequence setdown;
// 3 renders at each size in each depth the effect declares;
// 4 sequence flatten and resetup before the renders;
// 5 the controls at their low and high ends, and half resolution;
// 6 to 10 the whole life again with one host call failing in each run,
// spread over ever more of them, every call at 10.
inline constexpr int kMinLevel = 1;
inline constexpr int kInstanceLevel = 2;
inline constexpr int kRenderLevel = 3;
inline constexpr int kFlattenLevel = 4;
inline constexpr int kControlsLevel = 5;
inline constexpr int kMaxLevel = 10;
inline constexpr int kDefaultLevel = 5;
// The first level that reruns the life with failing host calls.
inline constexpr int kFaultLevel = 6;

struct CheckListener {
    // A command is being sent: "PF_Cmd_SMART_RENDER" (or "load"), in the runs
    // with a failing call `failing` " with call 17 (checkout_layer) failing",
    // else ""; for a render, what it renders with.
    std::function<void(const std::string& command, const std::string& failing,
                       const std::optional<RenderSettings>& settings)>
        started;
    std::function<void(const Finding& finding)> found;
    // What the release makes of the library, no fault of its own.
    std::function<void(const Finding& note)> noted;
    // The host refused something, or recorded a fault, during the command
    // started last (each once per command): named if the command crashes.
    std::function<void(const std::string& what)> refused;
};

struct CheckSettings {
    int level = kDefaultLevel;
    // The release to play; none: the one the library declares.
    std::optional<host::InterfaceVersion> release;
    // When set, every host call as one line.
    std::function<void(const std::string&)> trace;
};

// " (64x48, 8 bits, controls: ...) after the host refused: a; b": what a
// failed command ran with and what the host refused before it failed.
std::string Circumstances(const std::optional<RenderSettings>& settings, const std::vector<std::string>& refused);

void CheckLibrary(const std::filesystem::path& given, const CheckSettings& settings, const CheckListener& listener);

}  // namespace knotwell::check
