#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/memory_handles.h"
#include "headless_host/suites/whole_table.h"

namespace knotwell::host {

namespace {

const void* StreamSuiteWhole() { return Whole<21, "AEGP_DuplicateStreamRef">(StreamSuite()); }

const void* EffectSuiteWhole() {
    return Whole<14, "AEGP_GetEffectMatchName", "AEGP_GetEffectCategory", "AEGP_DuplicateEffect">(EffectSuite());
}

}  // namespace

void RegisterProjectSuites(SuiteRegistry& registry) {
    // The published tables, by the version requested; past the slots a
    // table declares, the names of its further functions.
    registry.Register(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &PFInterfaceSuite());
    registry.Register(kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion5,
                      Whole<19, "AEGP_SetMaskIsRotoBezier", "AEGP_DuplicateMask">(LayerMaskSuite()));
    registry.Register(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion3,
                      Whole<5, "AEGP_CreateVertex", "AEGP_DeleteVertex">(MaskOutlineSuite()));
    registry.Register(kAEGPStreamSuite, kAEGPStreamSuiteVersion9, StreamSuiteWhole());
    registry.Register(kAEGPStreamSuite, kAEGPStreamSuiteVersion7, StreamSuiteWhole(), Offer::kLegacyOnly);
    // For the memory handles the stream suite hands out.
    registry.Register(kAEGPMemorySuite, kAEGPMemorySuiteVersion1, &MemorySuite());
    registry.Register(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5,
                      Whole<17, "AEGP_GetStreamIsModified", "AEGP_GetStreamIndexInParent", "AEGP_IsSeparationLeader",
                            "AEGP_AreDimensionsSeparated", "AEGP_SetDimensionsSeparated", "AEGP_GetSeparationFollower",
                            "AEGP_IsSeparationFollower", "AEGP_GetSeparationLeader", "AEGP_GetSeparationDimension">(
                          DynamicStreamSuite5()));
    registry.Register(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion2,
                      Whole<16, "AEGP_GetStreamIsModified">(DynamicStreamSuite2()), Offer::kLegacyOnly);
    registry.Register(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4, &KeyframeSuite());
    registry.Register(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion3, &KeyframeSuite(), Offer::kLegacyOnly);
    registry.Register(kAEGPEffectSuite, kAEGPEffectSuiteVersion3, EffectSuiteWhole());
    registry.Register(kAEGPEffectSuite, kAEGPEffectSuiteVersion2, EffectSuiteWhole());
}

}  // namespace knotwell::host
