// The life a check gives one plug-in library, as After Effects would live
// it through: global setup, a new instance (parameter and sequence setup),
// the sequence flattened and set up again, renders at a few sizes in each
// bit depth the effect declares, then with the controls at their ends,
// sequence setdown, global setdown; a level below the default lives only
// the first parts of it (check_library.h). A command that fails ends the
// life there, as the host would not go on with a broken instance.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "headless_host/check/finding.h"
#include "headless_host/host.h"

namespace knotwell::check {

// Loads the library into `host` (std::runtime_error when it cannot), or
// takes it as loaded and set up already, and lives through it as far as
// `level` goes; the host is shut down at the end. `rendering`, when set,
// hears before each render what it renders with, and none once the renders
// are over.
void LiveThrough(host::Host& host, const std::filesystem::path& library, int level,
                 const std::function<void(const std::optional<RenderSettings>&)>& rendering = {});

}  // namespace knotwell::check
