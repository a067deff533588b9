#include "frame/memory_text.h"

#include <cstring>

#include "frame/aegp_refs.h"

namespace knotwell {

PF_Err TakeText(const AEGP_MemorySuite1* memory, AEGP_MemHandle text, std::u16string* out) {
    out->clear();
    if (!text) return PF_Err_NONE;
    AEGP_MemSize size = 0;
    void* data = nullptr;
    PF_Err err = memory->AEGP_GetMemHandleSize(text, &size);
    if (!err) err = memory->AEGP_LockMemHandle(text, &data);
    if (!err && data) {
        // Up to the NUL, and never past the block.
        const std::size_t units = static_cast<std::size_t>(size) / sizeof(A_UTF16Char);
        const auto* chars = static_cast<const A_UTF16Char*>(data);
        std::size_t length = 0;
        while (length < units && chars[length] != 0) ++length;
        out->resize(length);
        if (length > 0) std::memcpy(out->data(), chars, length * sizeof(A_UTF16Char));
        KeepFirst(err, memory->AEGP_UnlockMemHandle(text));
    }
    KeepFirst(err, memory->AEGP_FreeMemHandle(text));
    return err;
}

}  // namespace knotwell
