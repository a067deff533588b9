// The release the host plays: what a user may name, the version the
// plug-ins are told, and the render thread of the releases from CC 2015 on.
#include <gtest/gtest.h>

#include "headless_host/driving/effect_type.h"
#include "headless_host/host.h"
#include "headless_host/releases.h"
#include "headless_host/tests/test_effect_folder.h"

namespace knotwell::host {
namespace {

struct Named {
    const char* text;
    std::optional<InterfaceVersion> version;
};

TEST(Releases, AreNamedByNameOrInterfaceVersion) {
    const Named cases[] = {
        {"CS5", InterfaceVersion{13, 0}},      {"cc 2015", InterfaceVersion{13, 9}},
        {"CC2015", InterfaceVersion{13, 9}},   {"CC 2014", InterfaceVersion{13, 7}},
        {"2022", InterfaceVersion{13, 27}},    {"newest", InterfaceVersion{13, 29}},
        {"CS4", InterfaceVersion{12, 14}},     {"13.12", InterfaceVersion{13, 12}},
        {"12.10", InterfaceVersion{12, 10}},   {"CS7", std::nullopt},
        {"14.0", std::nullopt},                {"13", std::nullopt},
        {"13.", std::nullopt},                 {"", std::nullopt},
        {"after 2022", std::nullopt},
    };
    for (const Named& named : cases) {
        std::string error;
        EXPECT_EQ(ParseRelease(named.text, &error), named.version) << named.text;
        EXPECT_EQ(error.empty(), named.version.has_value()) << named.text;
    }
    EXPECT_EQ(ReleaseText({13, 9}), "CC 2015 (interface 13.9)");
    EXPECT_EQ(ReleaseText({13, 28}), "interface 13.28");
    EXPECT_EQ(SinceText({13, 9}), "from CC 2015, interface 13.9");
    EXPECT_EQ(SinceText({13, 8}), "from CC 2015, interface 13.9");
}

using ReleaseTest = TestEffectFolder;

// PF_InData.version is the interface of the release played; a library of
// the other generation keeps its own.
TEST_F(ReleaseTest, TheVersionTheEffectsAreToldIsTheReleases) {
    struct Case {
        std::optional<InterfaceVersion> asked;
        const char* current;
        const char* legacy;
    };
    // The frame setup's message starts with the version it was told.
    const auto told = [](EffectType& type) {
        const std::string message(type.Send(PF_Cmd_FRAME_SETUP, nullptr).return_msg());
        return message.substr(0, message.find(' '));
    };
    for (const Case& c : {Case{std::nullopt, "13.0", "12.10"}, Case{InterfaceVersion{13, 9}, "13.9", "12.10"},
                          Case{InterfaceVersion{12, 14}, "13.0", "12.14"}}) {
        Host host;
        host.AskRelease(c.asked);
        EXPECT_EQ(told(host.Load(current_)), c.current);
        EXPECT_EQ(told(host.Load(legacy_)), c.legacy);
        // Between commands: the release asked for when it is of the host's
        // generation, else the newest one its libraries run in.
        EXPECT_EQ(InterfaceText(host.release()), c.current);
    }
}

// A resetup for the render thread's copy says so; any other does not.
TEST_F(ReleaseTest, AResetupForTheRenderThreadSaysTheProjectIsRenderOnly) {
    Host host;
    EffectInstance& instance = host.Load(current_).NewInstance();
    instance.SequenceFlatten();
    EXPECT_EQ(instance.SequenceResetup().return_msg(), "resetup flags 0");
    instance.SequenceFlatten();
    EXPECT_EQ(instance.SequenceResetup(PF_InFlag_PROJECT_IS_RENDER_ONLY).return_msg(), "resetup flags 1");
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// The test effect raises "Amount" in its pre-render with "Mode" on "Two".
// Up to CC 2014 that changes the project; from CC 2015 the call is refused,
// named, and the project stays as it was.
TEST_F(ReleaseTest, ARenderCommandChangesTheProjectOnlyBeforeCc2015) {
    for (const InterfaceVersion release : {InterfaceVersion{13, 7}, InterfaceVersion{13, 9}}) {
        Host host;
        host.AskRelease(release);
        EffectInstance& instance = host.Load(current_).NewInstance();
        instance.SetNumber(2, 2);
        const FrameReply frame = instance.Render(0);
        const bool refused = release >= kRenderThreadFrom;
        EXPECT_EQ(std::get<double>(instance.Control(1, 0)), refused ? 5 : 6);
        EXPECT_EQ(frame.pre_render.err, refused ? PF_Err{A_Err_GENERIC} : PF_Err{PF_Err_NONE});
        std::vector<std::string> refusals;
        for (const Refusal& refusal : host.refusals()) refusals.push_back(refusal.what);
        if (refused) {
            EXPECT_EQ(refusals, (std::vector<std::string>{
                                    "AEGP_SetStreamValue: the project cannot be changed from the render thread "
                                    "(from CC 2015, interface 13.9)",
                                    "AEGP_DisposeStream: refused on the render thread (from CC 2015, interface 13.9)",
                                    "AEGP_DisposeEffect: refused on the render thread (from CC 2015, interface 13.9)"}));
            EXPECT_EQ(host.refusals().front().cmd, PF_Cmd_SMART_PRE_RENDER);
        } else {
            EXPECT_TRUE(refusals.empty());
        }
        // A refused dispose still lets go of its reference.
        host.Shutdown();
        EXPECT_EQ(host.LeakReport(), "");
    }
}

}  // namespace
}  // namespace knotwell::host
