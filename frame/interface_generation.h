// The host interface generation a build speaks, chosen by one compile-time
// switch: KNOTWELL_LEGACY_INTERFACE selects the older 32-bit host (12.10),
// otherwise the current 64-bit host (13.0). Suite versions, and with them
// some table layouts, differ between the two; everything else is the same
// source.
#pragma once

#include "frame/host/aegp_suites.h"
#include "frame/host/pf_suites.h"

namespace knotwell {

// The suite versions this build requests, and their function tables.
#if defined(KNOTWELL_LEGACY_INTERFACE) && KNOTWELL_LEGACY_INTERFACE
inline constexpr bool kLegacyInterface = true;
inline constexpr A_long kHandleSuiteVersion = kPFHandleSuiteVersion1;
inline constexpr A_long kParamUtilsSuiteVersion = kPFParamUtilsSuiteVersion1;
inline constexpr A_long kStreamSuiteVersion = kAEGPStreamSuiteVersion7;
inline constexpr A_long kDynamicStreamSuiteVersion = kAEGPDynamicStreamSuiteVersion2;
inline constexpr A_long kKeyframeSuiteVersion = kAEGPKeyframeSuiteVersion3;
namespace suite {
using Handle = PF_HandleSuite1;
using ParamUtils = PF_ParamUtilsSuite1;
using Stream = AEGP_StreamSuite7;
using DynamicStream = AEGP_DynamicStreamSuite2;
using Keyframe = AEGP_KeyframeSuite3;
}  // namespace suite
#else
inline constexpr bool kLegacyInterface = false;
inline constexpr A_long kHandleSuiteVersion = kPFHandleSuiteVersion2;
inline constexpr A_long kParamUtilsSuiteVersion = kPFParamUtilsSuiteVersion2;
inline constexpr A_long kStreamSuiteVersion = kAEGPStreamSuiteVersion9;
inline constexpr A_long kDynamicStreamSuiteVersion = kAEGPDynamicStreamSuiteVersion5;
inline constexpr A_long kKeyframeSuiteVersion = kAEGPKeyframeSuiteVersion4;
namespace suite {
using Handle = PF_HandleSuite2;
using ParamUtils = PF_ParamUtilsSuite2;
using Stream = AEGP_StreamSuite9;
using DynamicStream = AEGP_DynamicStreamSuite5;
using Keyframe = AEGP_KeyframeSuite4;
}  // namespace suite
#endif

}  // namespace knotwell
