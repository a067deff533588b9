// What knotwell-host's exit status tells a script: findings of a check or
// of a run (1) apart from a usage or input error (2) and from a failure of
// the tool itself (3).
#pragma once

namespace knotwell::cli {

enum ExitCode : int {
    kExitOk = 0,
    kExitFindings = 1,
    kExitUsage = 2,
    kExitToolFailure = 3,
};

}  // namespace knotwell::cli
