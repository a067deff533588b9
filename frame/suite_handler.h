// SuiteHandler: the per-command suite cache. A handler makes one on the
// stack and asks it for suites as it needs them; each suite is acquired at
// its first use and everything acquired is given back, under the name and
// version it was acquired with, when the cache goes out of scope. A suite
// that cannot be had throws PF_Err_BAD_CALLBACK_PARAM, which EntryPointFunc
// turns into the command's result.
#pragma once

#include <array>

#include "frame/host/sp_basic_suite.h"
#include "frame/interface_generation.h"

namespace knotwell {

class SuiteHandler {
public:
    explicit SuiteHandler(SPBasicSuite* basic);  // throws 516 when basic is null
    ~SuiteHandler();
    SuiteHandler(const SuiteHandler&) = delete;
    SuiteHandler& operator=(const SuiteHandler&) = delete;

    const suite::Stream* StreamSuite();
    const suite::DynamicStream* DynamicStreamSuite();
    const suite::Keyframe* KeyframeSuite();
    const AEGP_PFInterfaceSuite1* PFInterfaceSuite();
    const suite::ParamUtils* ParamUtilsSuite();
    const PF_AdvAppSuite2* AdvAppSuite();
    const AEGP_EffectSuite2* EffectSuite2();
    const AEGP_EffectSuite3* EffectSuite3();
    const AEGP_LayerMaskSuite5* LayerMaskSuite();
    const AEGP_MaskOutlineSuite3* MaskOutlineSuite();
    const AEGP_UtilitySuite7* UtilitySuite();
    const PF_ANSISuite1* ANSISuite();
    const suite::Handle* HandleSuite();
    const AEGP_MemorySuite1* MemorySuite();

private:
    const void* Acquire(std::size_t slot);

    SPBasicSuite* basic_;
    std::array<const void*, 14> slots_{};
};

}  // namespace knotwell
