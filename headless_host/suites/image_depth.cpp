#include "headless_host/suites/image_depth.h"

#include <string>

#include "headless_host/core/world.h"
#include "headless_host/host.h"

namespace knotwell::host {

namespace {

std::string DepthOf(PF_PixelFormat format) {
    switch (format) {
        case PF_PixelFormat_ARGB32:
            return "8 bits a channel";
        case PF_PixelFormat_ARGB64:
            return "16 bits a channel";
        case PF_PixelFormat_ARGB128:
            return "32-bit floats";
        default:
            return "format " + std::to_string(format);
    }
}

}  // namespace

bool ImageOfFormat(const char* call, const char* role, const PF_EffectWorld* world, PF_PixelFormat format) {
    const auto actual = PixelFormatOf(world);
    if (!actual || *actual == format) return true;
    Host::Active().ledger().RecordFault(std::string(call) + ": the " + role + " is an image of " + DepthOf(*actual) +
                                        "; this function works at " + DepthOf(format));
    return false;
}

}  // namespace knotwell::host
