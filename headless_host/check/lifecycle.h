// The life a check gives one plug-in library, as After Effects would live
// it through: global setup, a new instance (parameter and sequence setup),
// the sequence flattened and set up again, renders at a few sizes in each
// bit depth the effect declares, sequence setdown, global setdown. A command that fails ends
// the life there, as the host would not go on with a broken instance.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "headless_host/host.h"

namespace knotwell::check {

// Loads the library into `host` (std::runtime_error when it cannot), or
// takes it as loaded and set up already, and lives through it; the host is
// shut down at the end. `rendering`, when set, hears before each render
// what it renders with ("64x48, 16 bits, controls: Amount 5, Mode 1"), and
// "" once the renders are over.
void LiveThrough(host::Host& host, const std::filesystem::path& library,
                 const std::function<void(const std::string&)>& rendering = {});

}  // namespace knotwell::check
