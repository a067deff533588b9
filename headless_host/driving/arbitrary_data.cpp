#include "headless_host/driving/arbitrary_data.h"

#include <cstring>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/host.h"

namespace knotwell::host {
namespace {

// Texts and flat data beyond this are taken for a size the plug-in never meant.
constexpr A_u_long kLargestBuffer = 64u << 20;

template <class Fill>
PF_Err Call(EffectInstance& instance, const PF_ParamDef& def, PF_FunctionSelector which, Fill&& fill) {
    PF_ArbParamsExtra extra{};
    extra.which_function = which;
    extra.id = def.u.arb_d.id;
    fill(extra);
    return instance.Send(PF_Cmd_ARBITRARY_CALLBACK, &extra).err;
}

PF_Err Made(EffectInstance& instance, PF_Err err, PF_ArbitraryH handle, const char* function) {
    if (err != PF_Err_NONE || handle != nullptr) return err;
    instance.host().ledger().RecordFault(std::string("PF_Cmd_ARBITRARY_CALLBACK ") + function +
                                         ": succeeded without a handle");
    return PF_Err_BAD_CALLBACK_PARAM;
}

// A size the plug-in reported, or none with its fault recorded.
std::optional<A_u_long> Size(EffectInstance& instance, PF_Err err, A_u_long size, const char* function) {
    if (err != PF_Err_NONE) return std::nullopt;
    if (size > kLargestBuffer) {
        instance.host().ledger().RecordFault(std::string("PF_Cmd_ARBITRARY_CALLBACK ") + function + ": a size of " +
                                             std::to_string(size) + " bytes");
        return std::nullopt;
    }
    return size;
}

}  // namespace

PF_Err ArbNew(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH* made) {
    *made = nullptr;
    const PF_Err err = Call(instance, def, PF_Arbitrary_NEW_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.new_func_params = {def.u.arb_d.refconPV, made};
    });
    return Made(instance, err, *made, "new");
}

PF_Err ArbDispose(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value) {
    return Call(instance, def, PF_Arbitrary_DISPOSE_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.dispose_func_params = {def.u.arb_d.refconPV, value};
    });
}

PF_Err ArbCopy(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH source, PF_ArbitraryH* copy) {
    *copy = nullptr;
    const PF_Err err = Call(instance, def, PF_Arbitrary_COPY_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.copy_func_params = {def.u.arb_d.refconPV, source, copy};
    });
    return Made(instance, err, *copy, "copy");
}

PF_Err ArbUnflatten(EffectInstance& instance, const PF_ParamDef& def, const FlatBytes& bytes, PF_ArbitraryH* made) {
    *made = nullptr;
    const PF_Err err = Call(instance, def, PF_Arbitrary_UNFLATTEN_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.unflatten_func_params = {def.u.arb_d.refconPV, static_cast<A_u_long>(bytes.size()), bytes.data(), made};
    });
    return Made(instance, err, *made, "unflatten");
}

std::optional<FlatBytes> ArbFlatten(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value) {
    A_u_long size = 0;
    const PF_Err asked = Call(instance, def, PF_Arbitrary_FLAT_SIZE_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.flat_size_func_params = {def.u.arb_d.refconPV, value, &size};
    });
    const std::optional<A_u_long> checked = Size(instance, asked, size, "flat size");
    if (!checked) return std::nullopt;
    FlatBytes bytes(*checked);
    const PF_Err err = Call(instance, def, PF_Arbitrary_FLATTEN_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.flatten_func_params = {def.u.arb_d.refconPV, value, *checked, bytes.data()};
    });
    if (err != PF_Err_NONE) return std::nullopt;
    return bytes;
}

std::optional<PF_ArbCompareResult> ArbCompare(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH a,
                                              PF_ArbitraryH b) {
    PF_ArbCompareResult result = PF_ArbCompare_NOT_EQUAL;
    const PF_Err err = Call(instance, def, PF_Arbitrary_COMPARE_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.compare_func_params = {def.u.arb_d.refconPV, a, b, &result};
    });
    if (err != PF_Err_NONE) return std::nullopt;
    return result;
}

std::optional<std::string> ArbPrint(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value) {
    A_u_long size = 0;
    const PF_Err asked = Call(instance, def, PF_Arbitrary_PRINT_SIZE_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.print_size_func_params = {def.u.arb_d.refconPV, value, &size};
    });
    const std::optional<A_u_long> checked = Size(instance, asked, size, "print size");
    if (!checked) return std::nullopt;
    // One byte more, always zero: a text that fills the buffer still ends.
    std::string buffer(*checked + 1, '\0');
    const PF_Err err = Call(instance, def, PF_Arbitrary_PRINT_FUNC, [&](PF_ArbParamsExtra& extra) {
        extra.u.print_func_params = {def.u.arb_d.refconPV, PF_ArbPrint_NONE, value, *checked, buffer.data()};
    });
    if (err != PF_Err_NONE) return std::nullopt;
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string HexText(const FlatBytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::optional<FlatBytes> HexBytes(const std::string& text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) return std::nullopt;
    FlatBytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return bytes;
}

}  // namespace knotwell::host
