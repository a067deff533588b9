// "AEGP Utility Suite" 7 (registration with the AEGP layer, undo groups), "PF AE Adv
// App Suite" 2 (the Info panel), "PF AE App Suite" 1 (the panels' colour),
// "PF Cache On Load Suite" 1 and "AEGP Render Queue Suite" 1.
#include <cstring>
#include <string>

#include "headless_host/driving/effect_type.h"
#include "headless_host/host.h"
#include "headless_host/suites/aegp_support.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

// Each library gets its own id, the same one however often it registers.
A_Err RegisterWithAEGP(AEGP_GlobalRefcon, const A_char* plugin_name, AEGP_PluginID* plugin_id) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("AEGP_RegisterWithAEGP");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    const Command* command = host.CurrentCommand();
    if (!command || !plugin_name || !plugin_id) return PF_Err_BAD_CALLBACK_PARAM;
    *plugin_id = command->type->Register(plugin_name);
    return PF_Err_NONE;
}

// Recorded in the host; there is no Undo to run them.
A_Err StartUndoGroup(const A_char* undo_name) {
    return AegpCall("AEGP_StartUndoGroup", [&](Host& host) -> A_Err {
        if (const A_Err err = CheckArgs(host, "AEGP_StartUndoGroup", {undo_name})) return err;
        host.StartUndoGroup(undo_name);
        return PF_Err_NONE;
    });
}

// Closes the group also when the call fails: what it made stays one step.
A_Err EndUndoGroup() {
    return AegpCall(
        "AEGP_EndUndoGroup",
        [](Host& host) -> A_Err {
            host.EndUndoGroup();
            return PF_Err_NONE;
        },
        CallKind::kGiveBack);
}

PF_Err InfoDrawText(const A_char* line1, const A_char* line2) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("PF_InfoDrawText");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    const Command* command = host.CurrentCommand();
    host.RecordInfo({line1 ? line1 : "", line2 ? line2 : "", command ? command->type->display_name() : std::string()});
    return PF_Err_NONE;
}

// The panels' grey of the host's default brightness.
PF_Err AppGetBgColor(PF_App_Color* bg_colorP) {
    const CallVerdict verdict = Host::Active().calls().Enter("PF_AppGetBgColor");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!bg_colorP) return PF_Err_BAD_CALLBACK_PARAM;
    constexpr A_u_short kGrey = 0x3333;
    *bg_colorP = {kGrey, kGrey, kGrey};
    return PF_Err_NONE;
}

// English, as a host installed in English answers.
PF_Err AppGetLanguage(A_char* lang_tagZ) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("PF_AppGetLanguage");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!lang_tagZ || !host.Fits(lang_tagZ, PF_APP_LANG_TAG_SIZE)) return PF_Err_BAD_CALLBACK_PARAM;
    std::memcpy(lang_tagZ, "en_US", PF_APP_LANG_TAG_SIZE);
    return PF_Err_NONE;
}

// This host loads an effect afresh for each run and caches nothing.
PF_Err SetNoCacheOnLoad(PF_ProgPtr, long) { return Host::Active().calls().Enter("PF_SetNoCacheOnLoad").error; }

// This host has no render queue: it is stopped, and stays so.
A_Err GetRenderQueueState(AEGP_RenderQueueState* state) {
    const CallVerdict verdict = Host::Active().calls().Enter("AEGP_GetRenderQueueState");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!state) return PF_Err_BAD_CALLBACK_PARAM;
    *state = AEGP_RenderQueueState_STOPPED;
    return PF_Err_NONE;
}

A_Err SetRenderQueueState(AEGP_RenderQueueState state) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter("AEGP_SetRenderQueueState");
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (state == AEGP_RenderQueueState_STOPPED) return PF_Err_NONE;
    host.RecordRefusal("AEGP_SetRenderQueueState: state " + std::to_string(state) +
                       ", but this host has no render queue to run");
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

const AEGP_RenderQueueSuite1& RenderQueueSuite() {
    static const AEGP_RenderQueueSuite1 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_AddCompToRenderQueue),
        KNOTWELL_HOST_FUNCTION(AEGP_SetRenderQueueState, SetRenderQueueState),
        KNOTWELL_HOST_FUNCTION(AEGP_GetRenderQueueState, GetRenderQueueState),
    };
    return suite;
}

const PF_CacheOnLoadSuite1& CacheOnLoadSuite() {
    static const PF_CacheOnLoadSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_SetNoCacheOnLoad, SetNoCacheOnLoad),
    };
    return suite;
}

const AEGP_UtilitySuite7& UtilitySuite() {
    static const AEGP_UtilitySuite7 suite{
        KNOTWELL_UNIMPLEMENTED(AEGP_ReportInfo),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetDriverPluginInitFuncVersion),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetDriverImplementationVersion),
        KNOTWELL_UNIMPLEMENTED(AEGP_StartQuietErrors),
        KNOTWELL_UNIMPLEMENTED(AEGP_EndQuietErrors),
        KNOTWELL_HOST_FUNCTION(AEGP_StartUndoGroup, StartUndoGroup),
        KNOTWELL_HOST_FUNCTION(AEGP_EndUndoGroup, EndUndoGroup),
        KNOTWELL_HOST_FUNCTION(AEGP_RegisterWithAEGP, RegisterWithAEGP),
        KNOTWELL_UNIMPLEMENTED(AEGP_GetMainHWND),
    };
    return suite;
}

const PF_AdvAppSuite2& AdvAppSuite() {
    static const PF_AdvAppSuite2 suite{
        KNOTWELL_UNIMPLEMENTED(PF_SetProjectDirty),
        KNOTWELL_UNIMPLEMENTED(PF_SaveProject),
        KNOTWELL_UNIMPLEMENTED(PF_SaveBackgroundState),
        KNOTWELL_UNIMPLEMENTED(PF_ForceForeground),
        KNOTWELL_UNIMPLEMENTED(PF_RestoreBackgroundState),
        KNOTWELL_UNIMPLEMENTED(PF_RefreshAllWindows),
        KNOTWELL_HOST_FUNCTION(PF_InfoDrawText, InfoDrawText),
    };
    return suite;
}

const PF_AppSuite1& AppSuite() {
    static const PF_AppSuite1 suite{
        KNOTWELL_HOST_FUNCTION(PF_AppGetBgColor, AppGetBgColor),
        KNOTWELL_UNIMPLEMENTED(PF_AppGetColor),
        KNOTWELL_HOST_FUNCTION(PF_AppGetLanguage, AppGetLanguage),
    };
    return suite;
}

}  // namespace knotwell::host
