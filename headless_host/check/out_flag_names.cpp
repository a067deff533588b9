#include "headless_host/check/out_flag_names.h"

#include <span>
#include <sstream>

#include "frame/host/pf_effect.h"

namespace knotwell::check {
namespace {

struct NamedFlag {
    std::uint32_t bit;
    const char* name;
};

#define KNOTWELL_NAMED(flag) \
    NamedFlag { static_cast<std::uint32_t>(flag), #flag }

constexpr NamedFlag kOutFlags[] = {KNOTWELL_NAMED(PF_OutFlag_DISPLAY_ERROR_MESSAGE),
                                   KNOTWELL_NAMED(PF_OutFlag_REFRESH_UI), KNOTWELL_NAMED(PF_OutFlag_DEEP_COLOR_AWARE),
                                   KNOTWELL_NAMED(PF_OutFlag_SEND_UPDATE_PARAMS_UI)};
constexpr NamedFlag kOutFlags2[] = {KNOTWELL_NAMED(PF_OutFlag2_SUPPORTS_SMART_RENDER),
                                    KNOTWELL_NAMED(PF_OutFlag2_FLOAT_COLOR_AWARE),
                                    KNOTWELL_NAMED(PF_OutFlag2_SUPPORTS_THREADED_RENDERING)};

#undef KNOTWELL_NAMED

std::string Hex(std::uint32_t word) {
    std::ostringstream text;
    text << "0x" << std::hex << word;
    return text.str();
}

std::string Named(std::uint32_t word, std::span<const NamedFlag> known) {
    std::string names;
    std::uint32_t rest = word;
    for (const NamedFlag& flag : known) {
        if ((word & flag.bit) == 0) continue;
        names += (names.empty() ? "" : " | ") + std::string(flag.name);
        rest &= ~flag.bit;
    }
    if (rest != 0) names += (names.empty() ? "" : " | ") + Hex(rest);
    return Hex(word) + (word == 0 ? "" : " (" + names + ")");
}

}  // namespace

std::string OutFlagsText(std::uint32_t out_flags) { return Named(out_flags, kOutFlags); }

std::string OutFlags2Text(std::uint32_t out_flags2) { return Named(out_flags2, kOutFlags2); }

}  // namespace knotwell::check
