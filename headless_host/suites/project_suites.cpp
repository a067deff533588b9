#include "headless_host/suites/aegp_host_tables.h"
#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/whole_table.h"

namespace knotwell::host {

void RegisterProjectSuites(SuiteRegistry& registry) {
    // Slot counts of the published tables, by the version requested.
    registry.Register(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1,
                      Whole<kAEGPPFInterfaceSuite " v1", 5>(PFInterfaceSuite()));
    registry.Register(kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion5,
                      Whole<kAEGPLayerMaskSuite " v5", 21>(LayerMaskSuite()));
    registry.Register(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion3,
                      Whole<kAEGPMaskOutlineSuite " v3", 7>(MaskOutlineSuite()));
    registry.Register(kAEGPStreamSuite, kAEGPStreamSuiteVersion9,
                      Whole<kAEGPStreamSuite " v9", 22>(WholeStreamSuite()));
    registry.Register(kAEGPStreamSuite, kAEGPStreamSuiteVersion7,
                      Whole<kAEGPStreamSuite " v7", 22>(WholeStreamSuite()), Offer::kLegacyOnly);
    // For the memory handles the stream suite hands out.
    registry.Register(kAEGPMemorySuite, kAEGPMemorySuiteVersion1, &MemorySuite());
    registry.Register(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5,
                      Whole<kAEGPDynamicStreamSuite " v5", 26>(DynamicStreamSuite5()));
    registry.Register(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion2,
                      Whole<kAEGPDynamicStreamSuite " v2", 17>(DynamicStreamSuite2()), Offer::kLegacyOnly);
    registry.Register(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion4,
                      Whole<kAEGPKeyframeSuite " v4", 20>(KeyframeSuite()));
    registry.Register(kAEGPKeyframeSuite, kAEGPKeyframeSuiteVersion3,
                      Whole<kAEGPKeyframeSuite " v3", 20>(KeyframeSuite()), Offer::kLegacyOnly);
    registry.Register(kAEGPEffectSuite, kAEGPEffectSuiteVersion3, Whole<kAEGPEffectSuite " v3", 17>(EffectSuite()));
    registry.Register(kAEGPEffectSuite, kAEGPEffectSuiteVersion2, Whole<kAEGPEffectSuite " v2", 17>(EffectSuite()));
}

}  // namespace knotwell::host
