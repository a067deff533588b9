// What each effect supplies to the frame. The frame's EntryPointFunc
// dispatches the effect-specific commands to these handlers; every plug-in
// library links the frame with exactly one effect.
#pragma once

#include "frame/host/pf_smart_render.h"

namespace knotwell::effect {

// The display name of the plug-in's property list, which About shows;
// knotwell_add_plugin generates its definition.
extern const char kDisplayName[];

// PF_Cmd_PARAMS_SETUP.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);

// PF_Cmd_USER_CHANGED_PARAM and PF_Cmd_UPDATE_PARAMS_UI alike; `extra` is the
// PF_UserChangedParamExtra of a user's change, null for a refresh.
PF_Err ParamsChanged(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output, void* extra);

// PF_Cmd_SEQUENCE_RESETUP of an instance of the project the user works on
// (not of a copy that only renders): the project has been opened.
PF_Err ProjectOpened(PF_InData* in_data, PF_OutData* out_data);

// PF_Cmd_SMART_PRE_RENDER.
PF_Err PreRender(PF_InData* in_data, PF_OutData* out_data, PF_PreRenderExtra* extra);

}  // namespace knotwell::effect
