#include "headless_host/driving/host_names.h"

#include <array>
#include <cstddef>

namespace knotwell::host {

namespace {

// The name of `value` in a table of names by number, else `what` and the number.
template <std::size_t N>
std::string NameIn(const std::array<const char*, N>& names, A_long value, const char* what) {
    if (value >= 0 && static_cast<std::size_t>(value) < N && names[static_cast<std::size_t>(value)]) {
        return names[static_cast<std::size_t>(value)];
    }
    return std::string(what) + " " + std::to_string(value);
}

}  // namespace

std::string CommandName(PF_Cmd cmd) {
    static constexpr std::array<const char*, 25> kNames = {"PF_Cmd_ABOUT",
                                                           "PF_Cmd_GLOBAL_SETUP",
                                                           "PF_Cmd_UNUSED_0",
                                                           "PF_Cmd_GLOBAL_SETDOWN",
                                                           "PF_Cmd_PARAMS_SETUP",
                                                           "PF_Cmd_SEQUENCE_SETUP",
                                                           "PF_Cmd_SEQUENCE_RESETUP",
                                                           "PF_Cmd_SEQUENCE_FLATTEN",
                                                           "PF_Cmd_SEQUENCE_SETDOWN",
                                                           "PF_Cmd_DO_DIALOG",
                                                           "PF_Cmd_FRAME_SETUP",
                                                           "PF_Cmd_RENDER",
                                                           "PF_Cmd_FRAME_SETDOWN",
                                                           "PF_Cmd_USER_CHANGED_PARAM",
                                                           "PF_Cmd_UPDATE_PARAMS_UI",
                                                           "PF_Cmd_EVENT",
                                                           "PF_Cmd_GET_EXTERNAL_DEPENDENCIES",
                                                           "PF_Cmd_COMPLETELY_GENERAL",
                                                           "PF_Cmd_QUERY_DYNAMIC_FLAGS",
                                                           "PF_Cmd_AUDIO_RENDER",
                                                           "PF_Cmd_AUDIO_SETUP",
                                                           "PF_Cmd_AUDIO_SETDOWN",
                                                           "PF_Cmd_ARBITRARY_CALLBACK",
                                                           "PF_Cmd_SMART_PRE_RENDER",
                                                           "PF_Cmd_SMART_RENDER"};
    return NameIn(kNames, cmd, "command");
}

std::string ParamTypeName(PF_ParamType type) {
    static constexpr std::array<const char*, 19> kNames = {"PF_Param_LAYER",
                                                           "PF_Param_SLIDER",
                                                           "PF_Param_FIX_SLIDER",
                                                           "PF_Param_ANGLE",
                                                           "PF_Param_CHECKBOX",
                                                           "PF_Param_COLOR",
                                                           "PF_Param_POINT",
                                                           "PF_Param_POPUP",
                                                           "PF_Param_CUSTOM",
                                                           "PF_Param_NO_DATA",
                                                           "PF_Param_FLOAT_SLIDER",
                                                           "PF_Param_ARBITRARY_DATA",
                                                           "PF_Param_PATH",
                                                           "PF_Param_GROUP_START",
                                                           "PF_Param_GROUP_END",
                                                           "PF_Param_BUTTON",
                                                           nullptr,
                                                           nullptr,
                                                           "PF_Param_POINT_3D"};
    return NameIn(kNames, type, "parameter type");
}

}  // namespace knotwell::host
