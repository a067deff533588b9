// An arbitrary-data parameter's values live and end by the plug-in's own
// callbacks: the host sends PF_Cmd_ARBITRARY_CALLBACK with a
// PF_ArbParamsExtra naming one function at a time, as After Effects does.
// The host never reads into a value's handle; it only passes handles the
// plug-in made back to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/host/pf_effect.h"

namespace knotwell::host {

class EffectInstance;

using FlatBytes = std::vector<unsigned char>;

// Each is one command to the instance for the arbitrary-data definition
// `def`. A command that succeeds without the handle it was asked for fails
// with PF_Err_BAD_CALLBACK_PARAM, recorded as the plug-in's fault.
PF_Err ArbNew(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH* made);
PF_Err ArbDispose(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value);
PF_Err ArbCopy(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH source, PF_ArbitraryH* copy);
PF_Err ArbUnflatten(EffectInstance& instance, const PF_ParamDef& def, const FlatBytes& bytes, PF_ArbitraryH* made);
// The size query, then the flattening into a buffer of that size; none
// when either fails.
std::optional<FlatBytes> ArbFlatten(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value);
std::optional<PF_ArbCompareResult> ArbCompare(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH a,
                                              PF_ArbitraryH b);
// The size query, then the text; none when either fails.
std::optional<std::string> ArbPrint(EffectInstance& instance, const PF_ParamDef& def, PF_ArbitraryH value);

// Lower-case hex digits, two a byte; and back (none for text that is not
// an even run of hex digits).
std::string HexText(const FlatBytes& bytes);
std::optional<FlatBytes> HexBytes(const std::string& text);

}  // namespace knotwell::host
