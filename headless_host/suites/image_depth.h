// Images handed to a function of one depth. An image of the host's of
// another depth would be read and written past its rows, so the pixel work
// refuses it; this names the misuse in the ledger first, so that the run
// says which call got which image.
#pragma once

#include "frame/host/pf_effect.h"
#include "headless_host/pixels/pixel_access.h"

namespace knotwell::host {

// False, with a fault recorded, when `world` is one of the host's images
// in a format other than `format`; true otherwise (null and a plug-in's
// own record are left to the function).
bool ImageOfFormat(const char* call, const char* role, const PF_EffectWorld* world, PF_PixelFormat format);

template <class Pixel>
bool ImageOfDepth(const char* call, const char* role, const PF_EffectWorld* world) {
    return ImageOfFormat(call, role, world, kFormatOf<Pixel>);
}

}  // namespace knotwell::host
