#include "frame/suite_handler.h"

#include "frame/host/pf_suites.h"

namespace knotwell {
namespace {

struct SuiteEntry {
    const char* name;
    A_long version;
};

// The suites the plug-ins reach through the cache, in the order they are
// given back. Slot i of a SuiteHandler holds the table of entry i.
constexpr std::array<SuiteEntry, 14> kCatalogue{{
    {kAEGPStreamSuite, kStreamSuiteVersion},
    {kAEGPDynamicStreamSuite, kDynamicStreamSuiteVersion},
    {kAEGPKeyframeSuite, kKeyframeSuiteVersion},
    {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1},
    {kPFParamUtilsSuite, kParamUtilsSuiteVersion},
    {kPFAdvAppSuite, kPFAdvAppSuiteVersion2},
    {kAEGPEffectSuite, kAEGPEffectSuiteVersion2},
    {kAEGPEffectSuite, kAEGPEffectSuiteVersion3},
    {kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion5},
    {kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion3},
    {kAEGPUtilitySuite, kAEGPUtilitySuiteVersion7},
    {kPFANSISuite, kPFANSISuiteVersion1},
    {kPFHandleSuite, kHandleSuiteVersion},
    {kAEGPMemorySuite, kAEGPMemorySuiteVersion1},
}};

enum Slot : std::size_t {
    kStream,
    kDynamicStream,
    kKeyframe,
    kPFInterface,
    kParamUtils,
    kAdvApp,
    kEffect2,
    kEffect3,
    kLayerMask,
    kMaskOutline,
    kUtility,
    kANSI,
    kHandle,
    kMemory,
};

}  // namespace

SuiteHandler::SuiteHandler(SPBasicSuite* basic) : basic_(basic) {
    if (!basic_) throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM);
}

SuiteHandler::~SuiteHandler() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (slots_[i]) basic_->ReleaseSuite(kCatalogue[i].name, kCatalogue[i].version);
    }
}

const void* SuiteHandler::Acquire(std::size_t slot) {
    if (slots_[slot]) return slots_[slot];
    const void* table = nullptr;
    const SPErr err = basic_->AcquireSuite(kCatalogue[slot].name, kCatalogue[slot].version, &table);
    if (err != kSPNoError || !table) throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM);
    slots_[slot] = table;
    return table;
}

// clang-format off
const suite::Stream* SuiteHandler::StreamSuite() { return static_cast<const suite::Stream*>(Acquire(kStream)); }
const suite::DynamicStream* SuiteHandler::DynamicStreamSuite() { return static_cast<const suite::DynamicStream*>(Acquire(kDynamicStream)); }
const suite::Keyframe* SuiteHandler::KeyframeSuite() { return static_cast<const suite::Keyframe*>(Acquire(kKeyframe)); }
const AEGP_PFInterfaceSuite1* SuiteHandler::PFInterfaceSuite() { return static_cast<const AEGP_PFInterfaceSuite1*>(Acquire(kPFInterface)); }
const suite::ParamUtils* SuiteHandler::ParamUtilsSuite() { return static_cast<const suite::ParamUtils*>(Acquire(kParamUtils)); }
const PF_AdvAppSuite2* SuiteHandler::AdvAppSuite() { return static_cast<const PF_AdvAppSuite2*>(Acquire(kAdvApp)); }
const AEGP_EffectSuite2* SuiteHandler::EffectSuite2() { return static_cast<const AEGP_EffectSuite2*>(Acquire(kEffect2)); }
const AEGP_EffectSuite3* SuiteHandler::EffectSuite3() { return static_cast<const AEGP_EffectSuite3*>(Acquire(kEffect3)); }
const AEGP_LayerMaskSuite5* SuiteHandler::LayerMaskSuite() { return static_cast<const AEGP_LayerMaskSuite5*>(Acquire(kLayerMask)); }
const AEGP_MaskOutlineSuite3* SuiteHandler::MaskOutlineSuite() { return static_cast<const AEGP_MaskOutlineSuite3*>(Acquire(kMaskOutline)); }
const AEGP_UtilitySuite7* SuiteHandler::UtilitySuite() { return static_cast<const AEGP_UtilitySuite7*>(Acquire(kUtility)); }
const AEGP_MemorySuite1* SuiteHandler::MemorySuite() { return static_cast<const AEGP_MemorySuite1*>(Acquire(kMemory)); }
const PF_ANSISuite1* SuiteHandler::ANSISuite() { return static_cast<const PF_ANSISuite1*>(Acquire(kANSI)); }
const suite::Handle* SuiteHandler::HandleSuite() { return static_cast<const suite::Handle*>(Acquire(kHandle)); }
// clang-format on

}  // namespace knotwell
