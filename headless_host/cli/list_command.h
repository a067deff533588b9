// `knotwell-host list`: the installed effects, as the host reads them from
// each library's property list.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "headless_host/cli/exit_code.h"
#include "headless_host/generation.h"

namespace knotwell::cli {

// Lists the effects of every folder under its name, with the interface version each
// declares and the release it runs in (`release` when it is of its
// generation, else the declared one); `verbose` adds the properties the
// host skipped. A folder that cannot be listed (missing, a file, of the
// other platform's libraries) is a line on `err` and an input error; a
// damaged library, refused, is a finding; a folder without libraries says
// so.
ExitCode ListEffects(const std::vector<std::filesystem::path>& folders, bool verbose,
                     std::optional<host::InterfaceVersion> release, std::ostream& out, std::ostream& err);

}  // namespace knotwell::cli
