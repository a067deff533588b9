#include "headless_host/check/finding.h"

#include <map>
#include <string_view>

namespace knotwell::check {

std::string SettingsText(const RenderSettings& settings) {
    return settings.size + ", " + settings.depth +
           (settings.controls.empty() ? "" : ", controls: " + settings.controls);
}

std::string FindingText(const Finding& finding) { return finding.place + ": " + finding.what; }

std::string HintFor(const std::string& kind) {
    static const std::map<std::string, std::string, std::less<>> hints = {
        {kind::kPropertyList, "give the library a property list (PiPL) with its entry point and interface version"},
        {kind::kLoad, "make the library load on its own: its dependencies installed, its entry point exported"},
        {kind::kFlags, "declare in the property list (eGLO, eGL2) the out flags global setup sets"},
        {kind::kFailedCommand,
         "find the call that failed before the error with --trace; answer PF_Err_NONE when "
         "nothing failed"},
        {kind::kIgnoredFailure, "return the error of a failed host call, or null checked, from the command"},
        {kind::kRefusal, "call only what the host serves in this command and release (in_data->version)"},
        {kind::kLeak,
         "give back every handle, suite, reference and checked-out parameter, in the command or its "
         "setdown"},
        {kind::kCrash, "run the library under a debugger, or check --trace, to see the call it crashed in"},
        {kind::kHang, "make the command finish: no wait on something the host does not do, no endless loop"},
        {kind::kOutsideImage, "keep reads and writes within the image's width, height and rowbytes"},
        {kind::kThreadedRendering,
         "set PF_OutFlag2_SUPPORTS_THREADED_RENDERING once the render keeps no state "
         "between frames"},
    };
    const auto found = hints.find(kind);
    return found == hints.end() ? "" : found->second;
}

}  // namespace knotwell::check
