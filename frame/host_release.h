// What the running host lets an effect do, from the interface version it
// reports in PF_InData.version (not the one the library was built for).
// From CC 2015 (13.9) the render commands come on a thread of their own
// that may not change the project, and PF_Cmd_USER_CHANGED_PARAM comes only
// for supervised parameters; from CC 2018 (13.15) a mask's path can hold an
// expression. The 32-bit build always meets an older host.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell {

constexpr bool AtLeast(const PF_SpecVersion& version, A_short major, A_short minor) {
    return version.major > major || (version.major == major && version.minor >= minor);
}

// Work on the project moves from the render commands to the UI thread.
constexpr bool RendersOnItsOwnThread(const PF_SpecVersion& version) { return AtLeast(version, 13, 9); }

// A mask's path can carry the expression that drives its vertices.
constexpr bool HasPathExpressions(const PF_SpecVersion& version) { return AtLeast(version, 13, 15); }

}  // namespace knotwell
