// `knotwell-host list`: the installed effects, as the host reads them from
// each library's property list.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "headless_host/generation.h"

namespace knotwell::cli {

// Lists the effects of every folder, with the interface version each
// declares and the release it runs in (`release` when it is of its
// generation, else the declared one); `verbose` adds the properties the
// host skipped. Returns the process exit code.
int ListEffects(const std::vector<std::filesystem::path>& folders, bool verbose,
                std::optional<host::InterfaceVersion> release, std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
