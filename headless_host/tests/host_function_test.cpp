/*
 * Checks the host's function tables and what stands behind them. A slot the host does not serve
 * fails with an invalid-callback code and is recorded under its name. Every table is handed out to
 * its published length, and traced calls print their arguments by type. The app suite gives a
 * colour and a language. Images a plug-in makes must be given back exactly once, and exceptions
 * thrown inside host work become the call's failure. Each test builds a Host and reads its ledger,
 * refusals or leak report afterwards.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "headless_host/core/world.h"
#include "headless_host/driving/callbacks.h"
#include "headless_host/host.h"
#include "headless_host/suites/aegp_suites.h"
#include "headless_host/suites/call_arguments.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

// Every slot of a table is filled; one this host does not implement fails
// and says so.
TEST(HostFunctionTest, ACallThroughAnUnimplementedSlotFailsAndIsRecorded) {
    Host host;
    // Each table's unserved slot answers PF_Err_INVALID_CALLBACK, and the ledger names it in the
    // order of the calls.
    EXPECT_EQ(StreamSuite().AEGP_IsStreamTimevarying(), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(UtilCallbacks().get_platform_data(), PF_Err_INVALID_CALLBACK);
    // reserved[12] is recorded as slot 21, so slots are counted from the start of the interact
    // callbacks, nine of them before `reserved`.
    EXPECT_EQ(InteractCallbacks().reserved[12](), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(BasicSuite().AllocateBlock(), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(host.ledger().Faults(), (std::vector<std::string>{"unimplemented host function AEGP_IsStreamTimevarying",
                                                                "unimplemented host function get_platform_data",
                                                                "unimplemented host function inter slot 21",
                                                                "unimplemented host function AllocateBlock"}));
}

// A suite is handed out as long as the published table of the version
// asked for: the slots past the declared ones refuse under their names.
TEST(HostFunctionTest, SuitesAreHandedOutWhole) {
    // last_slot is the index of each table's final slot, one less than the slot counts in the next
    // test. For example, utility v7 has 25 slots, so its last is 24.
    const struct {
        const char* name;
        A_long version;
        std::size_t last_slot;
        const char* refusal;
    } cases[] = {
        {kAEGPUtilitySuite, 7, 24, "unimplemented host function AEGP_WriteToDebugLog"},
        {kAEGPStreamSuite, 9, 21, "unimplemented host function AEGP_DuplicateStreamRef"},
        {kPFAdvAppSuite, 2, 10, "unimplemented host function PF_AppendInfoText"},
        {kPFAppSuite, 1, 14, "unimplemented host function PF_DisposeAppProgressDialog"},
        {kPFParamUtilsSuite, 2, 9, "unimplemented host function PF_KeyIndexToTime"},
        {kAEGPDynamicStreamSuite, 5, 25, "unimplemented host function AEGP_GetSeparationDimension"},
        {kAEGPEffectSuite, 3, 16, "unimplemented host function AEGP_DuplicateEffect"},
    };
    for (const auto& c : cases) {
        // A fresh Host for each case keeps the refusal count at exactly this case's call.
        Host host;
        const void* table = nullptr;
        ASSERT_EQ(BasicSuite().AcquireSuite(c.name, c.version, &table), kSPNoError) << c.name;
        // The slot is called with no arguments through UnusedSlot; an unserved slot answers
        // without reading any.
        EXPECT_EQ(static_cast<const UnusedSlot*>(table)[c.last_slot](), PF_Err_INVALID_CALLBACK) << c.name;
        EXPECT_EQ(BasicSuite().ReleaseSuite(c.name, c.version), kSPNoError);
        ASSERT_EQ(host.refusals().size(), 1u) << c.name;
        EXPECT_EQ(host.refusals()[0].what, c.refusal);
    }
}

// Every slot of every table the host hands out holds a function, to the
// published length of the table: served, or refused under its name.
TEST(HostFunctionTest, EverySlotOfEveryTableIsFilled) {
    const struct {
        const char* name;
        A_long version;
        std::size_t slots;
        // Older suite versions are asked of a host built for the legacy generation.
        Generation generation = Generation::kCurrent;
    } tables[] = {
        {kPFHandleSuite, 2, 6},
        {kPFHandleSuite, 1, 6, Generation::kLegacy},
        {kPFParamUtilsSuite, 2, 10},
        {kPFParamUtilsSuite, 1, 3, Generation::kLegacy},
        {kPFANSISuite, 1, 20},
        {kPFWorldSuite, 1, 2},
        {kPFWorldSuite, 2, 3},
        {kPFIterate8Suite, 1, 5},
        {kPFIterate8Suite, 2, 5},
        {kPFIterate16Suite, 2, 3},
        {kPFIterateFloatSuite, 2, 3},
        {kPFFillMatteSuite, 2, 7},
        {kPFPixelFormatSuite, 1, 8},
        {kPFPixelFormatSuite, 2, 2},
        {kPFColorCallbacksSuite, 1, 8},
        {kPFColorCallbacks16Suite, 1, 8},
        {kPFColorCallbacksFloatSuite, 1, 8},
        {kPFAngleParamSuite, 1, 1},
        {kPFColorParamSuite, 1, 1},
        {kPFPointParamSuite, 1, 1},
        {kPFPathQuerySuite, 1, 4},
        {kPFPathDataSuite, 1, 11},
        {kPFCacheOnLoadSuite, 1, 1},
        {kPFWorldTransformSuite, 1, 7},
        {kPFSampling8Suite, 1, 3},
        {kPFSampling16Suite, 1, 3},
        {kPFSamplingFloatSuite, 1, 3},
        {kPFBatchSamplingSuite, 1, 4},
        {kPFPixelDataSuite, 1, 3},
        {kPFPixelDataSuite, 2, 4},
        {kPFEffectSequenceDataSuite, 1, 1},
        {kPFAdvAppSuite, 2, 11},
        {kPFAppSuite, 1, 15},
        {kAEGPUtilitySuite, 7, 25},
        {kAEGPRenderQueueSuite, 1, 3},
        {kAEGPPFInterfaceSuite, 1, 5},
        {kAEGPLayerMaskSuite, 5, 21},
        {kAEGPMaskOutlineSuite, 3, 7},
        {kAEGPStreamSuite, 9, 22},
        {kAEGPStreamSuite, 7, 22, Generation::kLegacy},
        {kAEGPDynamicStreamSuite, 5, 26},
        {kAEGPDynamicStreamSuite, 2, 17, Generation::kLegacy},
        {kAEGPKeyframeSuite, 4, 20},
        {kAEGPKeyframeSuite, 3, 20, Generation::kLegacy},
        {kAEGPEffectSuite, 3, 17},
        {kAEGPEffectSuite, 2, 17},
    };
    for (const auto& table : tables) {
        Host host(table.generation);
        const void* found = nullptr;
        ASSERT_EQ(BasicSuite().AcquireSuite(table.name, table.version, &found), kSPNoError) << table.name;
        for (std::size_t slot = 0; slot < table.slots; ++slot) {
            EXPECT_NE(static_cast<const UnusedSlot*>(found)[slot], nullptr)
                << table.name << " v" << table.version << " slot " << slot;
        }
        BasicSuite().ReleaseSuite(table.name, table.version);
    }
    // utils: every pointer up to the closing reserved number.
    const auto* utils = reinterpret_cast<const UnusedSlot*>(&UtilCallbacks());
    // The offset of `reserved` divided by a pointer's size gives the number of pointer slots
    // before it.
    for (std::size_t slot = 0; slot < offsetof(PF_UtilCallbacks, reserved) / sizeof(UnusedSlot); ++slot) {
        EXPECT_NE(utils[slot], nullptr) << "utils slot " << slot;
    }
}

// A traced call shows its arguments by their types: numbers, texts in
// quotes, the inputs a pointer gives (times, rectangles, pixels) and any
// other pointer, an output among them, as set or null.
TEST(HostFunctionTest, TracedArgumentsShowByType) {
    const A_Time time{15, 30};
    const PF_LRect rect{1, 2, 3, 4};
    const PF_Pixel pixel{255, 1, 2, 3};
    const PF_PixelFloat light{1, 0.5f, 0.25f, 0};
    PF_LRect area{0, 0, 64, 48};
    A_long count = 7;
    char buffer[8] = "abc";
    const std::string long_text(100, 'x');
    const struct {
        std::string shown, expected;
    } cases[] = {
        {ArgumentsText(static_cast<const char*>("PF Handle Suite"), A_long{2}, static_cast<const void**>(nullptr)),
         R"(("PF Handle Suite", 2, null))"},
        {ArgumentsText(&time, time, static_cast<const A_Time*>(nullptr)), "(15/30, 15/30, null)"},
        {ArgumentsText(&rect, &area, PF_Point{5, -6}), "({1, 2, 3, 4}, {0, 0, 64, 48}, {5, -6})"},
        {ArgumentsText(&pixel, &light), "(argb{255, 1, 2, 3}, argb{1, 0.5, 0.25, 0})"},
        {ArgumentsText(&count, static_cast<char*>(buffer), static_cast<const char*>(nullptr)), "(set, set, null)"},
        {ArgumentsText(A_u_long{4000000000u}, 0.125, PF_Param_POPUP, PF_Boolean{1}), "(4000000000, 0.125, 7, 1)"},
        {ArgumentsText(static_cast<const char*>("say \"hi\"")), R"(("say \"hi\""))"},
        {ArgumentsText(long_text.c_str()), "(\"" + std::string(80, 'x') + "\"...)"},
        {ArgumentsText(), "()"},
    };
    // Texts show in quotes with inner quotes escaped, cut to 80 characters and followed by "...".
    // Times show as value/scale, and rectangles, points and pixels show their fields. Other
    // pointers show as "set" or "null". PF_Param_POPUP shows as 7, and 4000000000 stays unsigned.
    for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(HostFunctionTest, TheAppSuiteGivesThePanelsColourAndLanguage) {
    Host host;
    PF_App_Color colour{};
    EXPECT_EQ(AppSuite().PF_AppGetBgColor(&colour), PF_Err_NONE);
    // The panel colour's red equals its blue and is above zero. A null output is refused with a
    // bad-parameter code.
    EXPECT_EQ(colour.red, colour.blue);
    EXPECT_GT(colour.red, 0);
    EXPECT_EQ(AppSuite().PF_AppGetBgColor(nullptr), PF_Err_BAD_CALLBACK_PARAM);
    A_char language[PF_APP_LANG_TAG_SIZE] = {};
    EXPECT_EQ(AppSuite().PF_AppGetLanguage(language), PF_Err_NONE);
    EXPECT_STREQ(language, "en_US");
}

// Images a plug-in asks for are the host's until given back: one kept is a
// leak, one given back twice or never made a fault.
TEST(HostFunctionTest, WorldsAreMadeInTheFormatAskedForAndMustBeGivenBack) {
    Host host;
    PF_EffectWorld deep{}, float_world{}, kept{};
    // The deep flag gives 16-bit ARGB64. The suite call gives the format asked for, ARGB128. The
    // version 1 world, `kept`, is never disposed.
    ASSERT_EQ(UtilCallbacks().new_world(nullptr, 4, 3, PF_NewWorldFlag_DEEP_PIXELS, &deep), PF_Err_NONE);
    ASSERT_EQ(WorldSuite().PF_NewWorld(nullptr, 5, 2, 1, PF_PixelFormat_ARGB128, &float_world), PF_Err_NONE);
    ASSERT_EQ(WorldSuite1().new_world(nullptr, 1, 1, PF_NewWorldFlag_NONE, &kept), PF_Err_NONE);
    EXPECT_EQ(PixelFormatOf(&deep), PF_PixelFormat_ARGB64);
    EXPECT_EQ(PixelFormatOf(&float_world), PF_PixelFormat_ARGB128);
    EXPECT_EQ(float_world.width, 5);
    ASSERT_NE(float_world.data, nullptr);
    // The index is 4 * 4 + 3: pixel 4 at four floats per pixel, and offset 3 in ARGB order. The
    // new world's data reads zero there.
    EXPECT_EQ(static_cast<const float*>(float_world.data)[4 * 4 + 3], 0.0f);  // the last pixel's blue

    PF_EffectWorld refused{};
    // A zero width is refused, and so is an invalid pixel format on the next line.
    EXPECT_EQ(WorldSuite().PF_NewWorld(nullptr, 0, 2, 1, PF_PixelFormat_ARGB32, &refused), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(WorldSuite().PF_NewWorld(nullptr, 2, 2, 1, PF_PixelFormat_INVALID, &refused), PF_Err_BAD_CALLBACK_PARAM);

    EXPECT_EQ(UtilCallbacks().dispose_world(nullptr, &deep), PF_Err_NONE);
    // The copy keeps the platform reference after the dispose, so the second dispose names the
    // same world.
    const PF_EffectWorld copy = float_world;
    EXPECT_EQ(WorldSuite().PF_DisposeWorld(nullptr, &float_world), PF_Err_NONE);
    PF_EffectWorld again = copy;
    // Giving the same world back twice is refused, and the report says it is not open.
    EXPECT_EQ(WorldSuite().PF_DisposeWorld(nullptr, &again), PF_Err_BAD_CALLBACK_PARAM);
    const std::string report = host.LeakReport();
    EXPECT_NE(report.find("world " + Ledger::IdOf(copy.platform_ref) + " is not open"), std::string::npos) << report;
    // The world never given back is reported as leaked from new_world.
    EXPECT_NE(report.find("leaked world " + Ledger::IdOf(kept.platform_ref) + " from new_world"), std::string::npos)
        << report;
}

// Three throwers: want of memory, a standard exception, and a throw of a non-exception value.
A_Err RunsOutOfMemory(A_long) { throw std::bad_alloc(); }
PF_Handle FailsInside() { throw std::logic_error("a broken table"); }
void FailsQuietly() { throw 7; }

// No exception of the host's own work reaches a plug-in: want of memory is
// the out-of-memory code, anything else a recorded failure of the host.
TEST(HostFunctionTest, WhatTheHostsWorkThrowsBecomesTheCallsFailure) {
    Host host;
    // bad_alloc becomes the out-of-memory code and is not recorded in the ledger, which holds only
    // the two faults below.
    EXPECT_EQ((Contained<"RunsOutOfMemory", RunsOutOfMemory>(3)), PF_Err_OUT_OF_MEMORY);
    // Any other standard exception gives the function's empty result, null here, and records its
    // message under the given name.
    EXPECT_EQ((Contained<"FailsInside", FailsInside>()), nullptr);
    // A thrown value that is not a standard exception is recorded as an unknown exception, even
    // for a function returning nothing.
    Contained<"FailsQuietly", FailsQuietly>();
    EXPECT_EQ(host.ledger().Faults(),
              (std::vector<std::string>{"FailsInside: the host failed: a broken table",
                                        "FailsQuietly: the host failed: an unknown exception"}));
}

}  // namespace
}  // namespace knotwell::host
