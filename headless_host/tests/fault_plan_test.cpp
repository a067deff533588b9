/*
 * Drives the host's fault plan, which fails calls by running count or by name, makes named calls
 * return null without an error, withholds suites by name and version, and makes handle allocation
 * fail. It also covers resizing handles. Each test builds a Host and then calls through the shared
 * suite tables. The host's call log, injected failures, refusals, ledger and leak report are read
 * back at the end.
 */
#include <gtest/gtest.h>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

// Asks for the handle suite at version 2 and returns its table, which may be null. The SP error
// goes to `err` only when one is passed.
const PF_HandleSuite1* AcquireHandleSuite(SPErr* err = nullptr) {
    const void* table = nullptr;
    const SPErr result = BasicSuite().AcquireSuite("PF Handle Suite", 2, &table);
    if (err) *err = result;
    return static_cast<const PF_HandleSuite1*>(table);
}

TEST(FaultPlan, FailsTheNthCallOverAllCalls) {
    Host host;
    // fail_nth counts across every call of every name, not per function.
    host.faults().fail_nth = 2;
    host.faults().fail_nth_code = PF_Err_INTERNAL_STRUCT_DAMAGED;
    const PF_HandleSuite1* handles = AcquireHandleSuite();  // call 1
    ASSERT_NE(handles, nullptr);
    EXPECT_EQ(handles->host_new_handle(8), nullptr);  // call 2
    PF_Handle handle = handles->host_new_handle(8);   // call 3
    EXPECT_NE(handle, nullptr);
    handles->host_dispose_handle(handle);
    BasicSuite().ReleaseSuite("PF Handle Suite", 2);

    // Five calls: the acquire, two new-handle calls, the dispose and the release. The failed call
    // is counted like any other.
    EXPECT_EQ(host.calls().total(), 5);
    EXPECT_EQ(host.calls().CallsOf("host_new_handle"), 2);
    // The injected log gives the call's number, its name and the code as a number.
    EXPECT_EQ(host.calls().injected(), std::vector<std::string>{"call 2 host_new_handle: error 512"});
    // The failed call made no handle, so nothing is left to leak.
    EXPECT_EQ(host.LeakReport(), "");
}

TEST(FaultPlan, FailsEveryCallOfAName) {
    Host host;
    // A named failure hits every call of that name, not just the first, as the two injections
    // show.
    host.faults().fail_named["PF_GetPixelFormat"] = PF_Err_OUT_OF_MEMORY;
    World world(2, 2, PF_PixelFormat_ARGB32);
    PF_PixelFormat format = PF_PixelFormat_INVALID;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(WorldSuite().PF_GetPixelFormat(world.get(), &format), PF_Err_OUT_OF_MEMORY);
    }
    // A failed call leaves its output untouched.
    EXPECT_EQ(format, PF_PixelFormat_INVALID);
    EXPECT_EQ(host.calls().injected().size(), 2u);
}

TEST(FaultPlan, NullResultGivesNullWithoutAnError) {
    Host host;
    host.faults().null_result_named = {"AcquireSuite", "host_lock_handle"};
    SPErr err = -1;
    // The acquire succeeds as far as the error code goes, but the table it hands back is null.
    EXPECT_EQ(AcquireHandleSuite(&err), nullptr);
    EXPECT_EQ(err, kSPNoError);

    PF_Handle handle = HandleSuite().host_new_handle(4);
    EXPECT_EQ(HandleSuite().host_lock_handle(handle), nullptr);
    // The handle is disposed even though its lock gave null, so no leak is reported.
    HandleSuite().host_dispose_handle(handle);
    EXPECT_EQ(host.LeakReport(), "");
}

TEST(FaultPlan, WithheldSuiteIsRefusedOthersStayOffered) {
    Host host;
    // A withheld suite is matched by name and version.
    host.faults().withheld_suites = {{"PF Handle Suite", 2}};
    SPErr err = kSPNoError;
    EXPECT_EQ(AcquireHandleSuite(&err), nullptr);
    EXPECT_NE(err, kSPNoError);
    // A refused suite is recorded as its name followed by "v" and its version.
    EXPECT_EQ(host.refused_suites(), std::vector<std::string>{"PF Handle Suite v2"});

    const void* table = nullptr;
    EXPECT_EQ(BasicSuite().AcquireSuite("PF World Suite", 2, &table), kSPNoError);
    BasicSuite().ReleaseSuite("PF World Suite", 2);
}

TEST(FaultPlan, NoMemoryMakesNewHandleNull) {
    Host host;
    // With no memory, a new handle is null and nothing is left to count as a leak.
    host.faults().no_memory = true;
    EXPECT_EQ(HandleSuite().host_new_handle(1), nullptr);
    EXPECT_EQ(host.LeakReport(), "");
}

// The block behind a handle grows and shrinks in place of the handle,
// keeping its bytes; the suite's and utils' functions are one.
TEST(HandleSuite, SizeAndResizeKeepTheHandleAndItsBytes) {
    Host host;
    const PF_HandleSuite1& handles = HandleSuite();
    // The utils callbacks and the handle suite share the same function pointers, so either path
    // behaves alike.
    EXPECT_EQ(UtilCallbacks().host_get_handle_size, handles.host_get_handle_size);
    EXPECT_EQ(UtilCallbacks().host_resize_handle, handles.host_resize_handle);
    PF_Handle handle = handles.host_new_handle(4);
    EXPECT_EQ(handles.host_get_handle_size(handle), 4u);
    *static_cast<A_long*>(*handle) = 1234;
    PF_Handle same = handle;
    // The resize goes through a second variable holding the handle, and that variable comes back
    // unchanged.
    ASSERT_EQ(handles.host_resize_handle(4096, &same), PF_Err_NONE);
    EXPECT_EQ(same, handle);
    EXPECT_EQ(handles.host_get_handle_size(handle), 4096u);
    EXPECT_EQ(*static_cast<A_long*>(*handle), 1234);
    // The old four bytes survive the growth, and the last of the new 4096 bytes reads zero.
    EXPECT_EQ(static_cast<const char*>(*handle)[4095], 0);

    // A locked block stays where the plug-in holds it.
    handles.host_lock_handle(handle);
    // A locked block cannot be resized, so the resize is refused while the lock is held.
    EXPECT_EQ(handles.host_resize_handle(8, &same), PF_Err_BAD_CALLBACK_PARAM);
    handles.host_unlock_handle(handle);
    handles.host_dispose_handle(handle);
    // A disposed handle answers a size query with 0.
    EXPECT_EQ(handles.host_get_handle_size(handle), 0u);
    EXPECT_EQ(host.ledger().Faults().size(), 2u);
}

// Each function served since: the plan fails it by name, and it answers as
// a failed call of its kind (no size, an error code).
TEST(FaultPlan, FailsTheHandleSizeAndColourFunctions) {
    Host host;
    // Ten names: the two handle-size functions and eight colour conversions.
    for (const char* name : {"host_get_handle_size", "host_resize_handle", "RGBtoHLS", "HLStoRGB", "RGBtoYIQ",
                             "YIQtoRGB", "Luminance", "Hue", "Lightness", "Saturation"}) {
        host.faults().fail_named[name] = PF_Err_OUT_OF_MEMORY;
    }
    PF_Handle handle = HandleSuite().host_new_handle(4);
    // A failed size query answers 0, since it has no error code to return.
    EXPECT_EQ(HandleSuite().host_get_handle_size(handle), 0u);
    EXPECT_EQ(HandleSuite().host_resize_handle(8, &handle), PF_Err_OUT_OF_MEMORY);
    HandleSuite().host_dispose_handle(handle);

    const void* table = nullptr;
    ASSERT_EQ(BasicSuite().AcquireSuite(kPFColorCallbacks16Suite, 1, &table), kSPNoError);
    const auto& sixteen = *static_cast<const PF_ColorCallbacks16Suite1*>(table);
    ASSERT_EQ(BasicSuite().AcquireSuite(kPFColorCallbacksFloatSuite, 1, &table), kSPNoError);
    const auto& floats = *static_cast<const PF_ColorCallbacksFloatSuite1*>(table);
    PF_Pixel16 deep{};
    PF_PixelFloat light{};
    PF_HLS_Pixel hls{};
    PF_YIQ_PixelF yiq{};
    A_long measure = 0;
    PF_FpShort measure_f = 0;
    // Each colour function is called with a null effect reference, and each answers with the
    // planned error code.
    const PF_Err results[] = {
        sixteen.RGBtoHLS(nullptr, &deep, hls),       sixteen.HLStoRGB(nullptr, hls, &deep),
        floats.RGBtoYIQ(nullptr, &light, yiq),       floats.YIQtoRGB(nullptr, yiq, &light),
        sixteen.Luminance(nullptr, &deep, &measure), floats.Hue(nullptr, &light, &measure_f),
        sixteen.Lightness(nullptr, &deep, &measure), floats.Saturation(nullptr, &light, &measure_f)};
    for (const PF_Err err : results) EXPECT_EQ(err, PF_Err_OUT_OF_MEMORY);
    BasicSuite().ReleaseSuite(kPFColorCallbacks16Suite, 1);
    BasicSuite().ReleaseSuite(kPFColorCallbacksFloatSuite, 1);
    // Ten injections in all: two from the handle functions and eight from the colour functions.
    EXPECT_EQ(host.calls().injected().size(), 10u);
    EXPECT_EQ(host.LeakReport(), "");
}

}  // namespace
}  // namespace knotwell::host
