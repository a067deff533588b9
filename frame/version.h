// The release's version, written here and nowhere else: global setup and the
// property lists carry it as the host's packed version word, About shows it,
// and knotwell-host --version names it, which is where ./knotwell release
// reads it for the archive and the installer.
#pragma once

#include <string>

#include "frame/host/pf_effect.h"

namespace knotwell {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionFix = 0;
inline constexpr int kVersionStage = PF_Stage_RELEASE;
inline constexpr int kVersionBuild = 1;

inline constexpr A_u_long kVersionWord = PF_VERSION(kVersionMajor, kVersionMinor, kVersionFix, kVersionStage,
                                                    kVersionBuild);

// "1.0.0", as the tool names its version.
inline std::string VersionText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." + std::to_string(kVersionFix);
}

}  // namespace knotwell
