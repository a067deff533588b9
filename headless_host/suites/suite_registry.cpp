#include "headless_host/suites/suite_registry.h"

#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/suites/whole_table.h"

namespace knotwell::host {

void SuiteRegistry::Register(std::string_view name, A_long version, const void* table, Offer offer) {
    entries_[{std::string(name), version}] = {table, offer};
}

const void* SuiteRegistry::Find(std::string_view name, A_long version, Generation generation) const {
    const auto found = entries_.find({std::string(name), version});
    if (found == entries_.end()) return nullptr;
    if (found->second.offer == Offer::kLegacyOnly && generation != Generation::kLegacy) return nullptr;
    return found->second.table;
}

std::string SuiteKey(std::string_view name, A_long version) {
    return std::string(name) + " v" + std::to_string(version);
}

void RegisterHostSuites(SuiteRegistry& registry) {
    // The published tables, by the version requested; past the slots a
    // table declares, the names of its further functions.
    registry.Register(kPFHandleSuite, kPFHandleSuiteVersion2, &HandleSuite());
    registry.Register(kPFHandleSuite, kPFHandleSuiteVersion1, &HandleSuite(), Offer::kLegacyOnly);
    registry.Register(
        kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2,
        Whole<3, "PF_HaveInputsChangedOverTimeSpanObsolete", "PF_IsIdenticalCheckout", "PF_FindKeyframeTime",
              "PF_GetKeyframeCount", "PF_CheckoutKeyframe", "PF_CheckinKeyframe", "PF_KeyIndexToTime">(
            ParamUtilsSuite()));
    registry.Register(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1, &ParamUtilsSuite(), Offer::kLegacyOnly);
    registry.Register(kPFANSISuite, kPFANSISuiteVersion1, &AnsiCallbacks());
    registry.Register(kPFWorldSuite, kPFWorldSuiteVersion1, &WorldSuite1());
    registry.Register(kPFWorldSuite, kPFWorldSuiteVersion2, &WorldSuite());
    for (const A_long version : {1, 2}) {
        registry.Register(kPFIterate8Suite, version, &Iterate8Suite());
        registry.Register(kPFIterate16Suite, version, &Iterate16Suite());
        registry.Register(kPFIterateFloatSuite, version, &IterateFloatSuite());
    }
    registry.Register(kPFFillMatteSuite, kPFFillMatteSuiteVersion2, &FillMatteSuite());
    registry.Register(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, &PixelFormatSuite1());
    registry.Register(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion2, &PixelFormatSuite());
    registry.Register(kPFColorCallbacksSuite, kPFColorCallbacksSuiteVersion1, &ColorCallbacks());
    registry.Register(kPFColorCallbacks16Suite, kPFColorCallbacks16SuiteVersion1, &ColorCallbacks16());
    registry.Register(kPFColorCallbacksFloatSuite, kPFColorCallbacksFloatSuiteVersion1, &ColorCallbacksFloat());
    registry.Register(kPFAngleParamSuite, kPFAngleParamSuiteVersion1, &AngleParamSuite());
    registry.Register(kPFColorParamSuite, kPFColorParamSuiteVersion1, &ColorParamSuite());
    registry.Register(kPFPointParamSuite, kPFPointParamSuiteVersion1, &PointParamSuite());
    registry.Register(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &PathQuerySuite());
    registry.Register(kPFPathDataSuite, kPFPathDataSuiteVersion1, &PathDataSuite());
    registry.Register(kPFCacheOnLoadSuite, kPFCacheOnLoadSuiteVersion1, &CacheOnLoadSuite());
    registry.Register(kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1, &WorldTransformSuite());
    registry.Register(kPFSampling8Suite, kPFSamplingSuiteVersion1, &Sampling8Suite());
    registry.Register(kPFSampling16Suite, kPFSamplingSuiteVersion1, &Sampling16Suite());
    registry.Register(kPFSamplingFloatSuite, kPFSamplingSuiteVersion1, &SamplingFloatSuite());
    registry.Register(kPFBatchSamplingSuite, kPFBatchSamplingSuiteVersion1, &BatchSamplingSuite());
    registry.Register(kPFPixelDataSuite, kPFPixelDataSuiteVersion1, &PixelDataSuite());
    registry.Register(kPFPixelDataSuite, kPFPixelDataSuiteVersion2, &PixelDataSuite());
    registry.Register(kPFEffectSequenceDataSuite, kPFEffectSequenceDataSuiteVersion1, &EffectSequenceDataSuite());
    registry.Register(
        kPFAdvAppSuite, kPFAdvAppSuiteVersion2,
        Whole<7, "PF_InfoDrawColor", "PF_InfoDrawText3", "PF_InfoDrawText3Plus", "PF_AppendInfoText">(AdvAppSuite()));
    registry.Register(kPFAppSuite, kPFAppSuiteVersion1,
                      Whole<3, "PF_GetPersonalInfo", "PF_GetFontStyleSheet", "PF_SetCursor", "PF_IsRenderEngine",
                            "PF_AppColorPickerDialog", "PF_GetMouse", "PF_InvalidateRect", "PF_ConvertLocalToGlobal",
                            "PF_GetColorAtGlobalPoint", "PF_CreateNewAppProgressDialog", "PF_AppProgressDialogUpdate",
                            "PF_DisposeAppProgressDialog">(AppSuite()));
    registry.Register(
        kAEGPUtilitySuite, kAEGPUtilitySuiteVersion7,
        Whole<9, "AEGP_ShowHideAllFloaters", "AEGP_PaintPalGetForeColor", "AEGP_PaintPalGetBackColor",
              "AEGP_PaintPalSetForeColor", "AEGP_PaintPalSetBackColor", "AEGP_CharPalGetFillColor",
              "AEGP_CharPalGetStrokeColor", "AEGP_CharPalSetFillColor", "AEGP_CharPalSetStrokeColor",
              "AEGP_CharPalIsFillColorUIFrontmost", "AEGP_ConvertFpLongToHSFRatio", "AEGP_ConvertHSFRatioToFpLong",
              "AEGP_CauseIdleRoutinesToBeCalled", "AEGP_GetSuppressInteractiveUI", "AEGP_WriteToOSConsole",
              "AEGP_WriteToDebugLog">(UtilitySuite()));
    registry.Register(kAEGPRenderQueueSuite, kAEGPRenderQueueSuiteVersion1, &RenderQueueSuite());
    RegisterProjectSuites(registry);
}

}  // namespace knotwell::host
