// The function tables this host implements itself. Each function enters
// through the host's CallGuard, under the host interface's own name.
#pragma once

#include "frame/host/aegp_suites.h"
#include "frame/host/pf_suites.h"
#include "frame/host/sp_basic_suite.h"

namespace knotwell::host {

SPBasicSuite& BasicSuite();
const PF_HandleSuite1& HandleSuite();
const PF_ANSICallbacks& AnsiCallbacks();
const PF_WorldSuite1& WorldSuite1();
const PF_WorldSuite2& WorldSuite();
const PF_ParamUtilsSuite1& ParamUtilsSuite();
const PF_AdvAppSuite2& AdvAppSuite();
const PF_AppSuite1& AppSuite();
const PF_Iterate8Suite1& Iterate8Suite();
const PF_iterate16Suite1& Iterate16Suite();
const PF_iterateFloatSuite1& IterateFloatSuite();
const PF_FillMatteSuite2& FillMatteSuite();
const PF_PixelFormatSuite1& PixelFormatSuite1();
const PF_PixelFormatSuite2& PixelFormatSuite();
const PF_ColorCallbacks& ColorCallbacks();
const PF_ColorCallbacks16& ColorCallbacks16();
const PF_ColorCallbacksFloat& ColorCallbacksFloat();
const PF_AngleParamSuite1& AngleParamSuite();
const PF_ColorParamSuite1& ColorParamSuite();
const PF_PointParamSuite1& PointParamSuite();
const PF_CacheOnLoadSuite1& CacheOnLoadSuite();
const PF_PathQuerySuite1& PathQuerySuite();
const PF_PathDataSuite1& PathDataSuite();
const PF_EffectSequenceDataSuite1& EffectSequenceDataSuite();
const AEGP_UtilitySuite7& UtilitySuite();
const AEGP_RenderQueueSuite1& RenderQueueSuite();
const PF_WorldTransformSuite1& WorldTransformSuite();
// utils' gaussian_kernel, which no suite has.
PF_GaussianKernelFunc GaussianKernelCallback();
const PF_Sampling8Suite1& Sampling8Suite();
const PF_Sampling16Suite1& Sampling16Suite();
const PF_SamplingFloatSuite1& SamplingFloatSuite();
const PF_BatchSamplingSuite1& BatchSamplingSuite();
// Version 1 is version 2 without its last slot.
const PF_PixelDataSuite2& PixelDataSuite();
// transform_world, for utils and "PF World Transform Suite" 1.
PF_TransformWorldFunc TransformWorldFunction();
// in_data->utils, the whole table: the functions of the suites above, each
// in its slot.
PF_UtilCallbacks& UtilCallbacks();

}  // namespace knotwell::host
