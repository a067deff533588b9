// A downsampling factor as a number: 1 for a scale without a denominator.
#pragma once

#include "frame/host/pf_effect.h"

namespace knotwell::host {

inline double Ratio(const PF_RationalScale& scale) {
    return scale.den == 0 ? 1.0 : static_cast<double>(scale.num) / static_cast<double>(scale.den);
}

}  // namespace knotwell::host
