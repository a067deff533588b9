// Out flags as a developer reads them: the word in hex, then the name of
// each flag our interface declarations know, and any other bits in hex:
// "0x6000000 (PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI)".
#pragma once

#include <cstdint>
#include <string>

namespace knotwell::check {

std::string OutFlagsText(std::uint32_t out_flags);
std::string OutFlags2Text(std::uint32_t out_flags2);

}  // namespace knotwell::check
