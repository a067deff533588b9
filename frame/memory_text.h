// Texts the host hands out in memory handles (expressions, stream names):
// NUL-ended UTF-16, the handle the plug-in's to free.
#pragma once

#include <string>

#include "frame/host/aegp_suites.h"

namespace knotwell {

// Copies the text of `text` into *out and frees the handle, whatever fails
// on the way; the first failing call's code is returned.
PF_Err TakeText(const AEGP_MemorySuite1* memory, AEGP_MemHandle text, std::u16string* out);

}  // namespace knotwell
