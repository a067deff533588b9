// A plug-in reaching outside an image it was handed faults on the image's
// guard pages (guarded_pixels.h). Once asked, the process then ends with
// one line saying so instead of a bare crash, e.g.
// "LiteGlow PF_Cmd_RENDER: wrote outside a 64x48 image, 0 bytes after its end".
#pragma once

#include <string_view>

namespace knotwell::host {

// Where the line goes: the standard output or error.
enum class FaultStream {
    kOut,
    kErr
};

// From now on a fault on a guard page writes `lead`, the place named last,
// and what was touched on `stream`, and ends the process as the fault
// would have. Other faults stay as they were.
void ReportOutsideAccesses(FaultStream stream, std::string_view lead);

// What the line names as the place until named again; empty at first.
void NameOutsidePlace(std::string_view place);

}  // namespace knotwell::host
