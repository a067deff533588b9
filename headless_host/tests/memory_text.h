// The text a stream suite call handed out in a memory handle, read and
// freed as a plug-in does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless_host/suites/memory_handles.h"

namespace knotwell::host {

// The NUL-ended UTF-16 text of `text`, its size checked, and the handle
// freed with AEGP_FreeMemHandle.
inline std::u16string TakeUtf16(AEGP_MemHandle text) {
    void* units = nullptr;
    EXPECT_EQ(MemorySuite().AEGP_LockMemHandle(text, &units), PF_Err_NONE);
    if (!units) return {};
    const std::u16string copy(static_cast<const char16_t*>(units));
    AEGP_MemSize size = 0;
    EXPECT_EQ(MemorySuite().AEGP_GetMemHandleSize(text, &size), PF_Err_NONE);
    EXPECT_EQ(size, (copy.size() + 1) * sizeof(char16_t));
    MemorySuite().AEGP_UnlockMemHandle(text);
    EXPECT_EQ(MemorySuite().AEGP_FreeMemHandle(text), PF_Err_NONE);
    return copy;
}

}  // namespace knotwell::host
