#include "headless_host/driving/render_thread.h"

#include <algorithm>
#include <array>

#include "headless_host/driving/effect_type.h"
#include "headless_host/host.h"
#include "headless_host/releases.h"

namespace knotwell::host {

namespace {

// Calls that change the project: outlines, stream values, keyframes,
// expressions, effects applied, removed or reordered, undo groups.
constexpr std::array<std::string_view, 27> kChangingCalls{
    "AEGP_AddKeyframes",       "AEGP_ApplyEffect",          "AEGP_CreateNewMask",   "AEGP_DeleteKeyframe",
    "AEGP_DeleteLayerEffect",  "AEGP_DeleteMaskFromLayer",  "AEGP_DuplicateEffect", "AEGP_DuplicateMask",
    "AEGP_EndAddKeyframes",    "AEGP_EndUndoGroup",         "AEGP_InsertKeyframe",  "AEGP_ReorderEffect",
    "AEGP_SetAddKeyframe",     "AEGP_SetDynamicStreamFlag", "AEGP_SetEffectFlags",  "AEGP_SetExpression",
    "AEGP_SetExpressionState", "AEGP_SetKeyframeValue",     "AEGP_SetLayerFlag",    "AEGP_SetLayerName",
    "AEGP_SetMaskInvert",      "AEGP_SetMaskMode",          "AEGP_SetMaskName",     "AEGP_SetStreamName",
    "AEGP_SetStreamValue",     "AEGP_StartAddKeyframes",    "AEGP_StartUndoGroup",
};

// Calls that change nothing and still give an error there, as the guide
// names them. A dispose among them still lets go of its reference.
constexpr std::array<std::string_view, 4> kRefusedCalls{"AEGP_DisposeEffect", "AEGP_DisposeStream",
                                                        "AEGP_GetNewLayerStream", "AEGP_GetStreamName"};

bool Among(std::string_view call, const auto& calls) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

constexpr std::string_view kChangeRefused = ": the project cannot be changed from the render thread";
constexpr std::string_view kCallRefused = ": refused on the render thread";

}  // namespace

bool IsRenderCommand(PF_Cmd cmd) {
    switch (cmd) {
        case PF_Cmd_RENDER:
        case PF_Cmd_SMART_PRE_RENDER:
        case PF_Cmd_SMART_RENDER:
        case PF_Cmd_FRAME_SETUP:
        case PF_Cmd_FRAME_SETDOWN:
            return true;
        default:
            return false;
    }
}

std::string RenderThreadRefusal(const Host& host, std::string_view call) {
    const Command* command = host.CurrentCommand();
    if (!command || !IsRenderCommand(command->cmd) || command->type->release() < kRenderThreadFrom) return "";
    const std::string since = " (" + SinceText(kRenderThreadFrom) + ")";
    if (Among(call, kChangingCalls)) return std::string(call).append(kChangeRefused) + since;
    if (Among(call, kRefusedCalls)) return std::string(call).append(kCallRefused) + since;
    return "";
}

bool ChangesProject(std::string_view call) { return Among(call, kChangingCalls); }

}  // namespace knotwell::host
