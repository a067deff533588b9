// The release the host plays: what a user may name, the version the
// plug-ins are told, and the render thread of the releases from CC 2015 on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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
        {"CS5", InterfaceVersion{13, 0}},
        {"cc 2015", InterfaceVersion{13, 9}},
        {"CC2015", InterfaceVersion{13, 9}},
        {"CC 2014", InterfaceVersion{13, 7}},
        {"2022", InterfaceVersion{13, 27}},
        {"newest", InterfaceVersion{13, 29}},
        {"CS4", InterfaceVersion{12, 14}},
        {"13.12", InterfaceVersion{13, 12}},
        {"12.10", InterfaceVersion{12, 10}},
        {"CS7", std::nullopt},
        {"14.0", std::nullopt},
        {"13", std::nullopt},
        {"13.", std::nullopt},
        {"", std::nullopt},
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

// docs/releases.md shows the host's own table, row by row.
TEST(Releases, TheDocumentShowsTheHostsTable) {
    std::ifstream file(KNOTWELL_RELEASES_DOC);
    std::stringstream doc;
    doc << file.rdbuf();
    for (const Release& release : Releases()) {
        const std::string row = "| " + std::string(release.name) + " | " +
                                (release.version.empty() ? std::string("—") : std::string(release.version)) + " | " +
                                InterfaceText(release.interface_version) + " |";
        EXPECT_NE(doc.str().find(row + "\n"), std::string::npos) << row;
    }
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

// The test effect moves the first vertex of its layer's first mask in its
// pre-render with "Mode" on "Two" (and, without a mask, raises "Amount").
// Up to CC 2014 that changes the project; from CC 2015 the call is refused,
// named, and the project stays as it was.
TEST_F(ReleaseTest, ARenderCommandChangesTheProjectOnlyBeforeCc2015) {
    const std::string since = " (from CC 2015, interface 13.9)";
    struct Case {
        InterfaceVersion release;
        bool masked;
        std::vector<std::string> refusals;
    };
    const Case cases[] = {
        {{13, 7}, true, {}},
        {{13, 7}, false, {}},
        {{13, 9},
         true,
         {"AEGP_SetStreamValue: the project cannot be changed from the render thread" + since,
          "AEGP_DisposeStream: refused on the render thread" + since}},
        {{13, 9},
         false,
         {"AEGP_SetStreamValue: the project cannot be changed from the render thread" + since,
          "AEGP_DisposeStream: refused on the render thread" + since,
          "AEGP_DisposeEffect: refused on the render thread" + since}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(InterfaceText(c.release) + (c.masked ? " with a mask" : ""));
        Host host;
        host.AskRelease(c.release);
        EffectInstance& instance = host.Load(current_).NewInstance();
        if (c.masked) {
            model::MaskOutline outline;
            outline.vertices = {{0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0}};
            host.project().AddMask(instance.layer(), outline);
        }
        instance.SetNumber(2, 2);
        const FrameReply frame = instance.Render(0);
        const bool refused = c.release >= kRenderThreadFrom;
        EXPECT_EQ(frame.pre_render.err, refused ? PF_Err{A_Err_GENERIC} : PF_Err{PF_Err_NONE});
        if (c.masked) {
            const auto shape = std::get<model::MaskOutline>(instance.layer().masks.at(0).outline.ValueAt(0));
            EXPECT_EQ(shape.vertices.at(0).x, refused ? 0 : 1);
        } else {
            EXPECT_EQ(std::get<double>(instance.Control(1, 0)), refused ? 5 : 6);
        }
        std::vector<std::string> refusals;
        for (const Refusal& refusal : host.refusals()) {
            refusals.push_back(refusal.what);
            EXPECT_EQ(refusal.cmd, PF_Cmd_SMART_PRE_RENDER);
            // The refusal carries the call it names, for the check.
            EXPECT_EQ(refusal.render_thread_call, refusal.what.substr(0, refusal.what.find(':')));
        }
        EXPECT_EQ(refusals, c.refusals);
        // A refused dispose still lets go of its reference.
        host.Shutdown();
        EXPECT_EQ(host.LeakReport(), "");
    }
}

}  // namespace
}  // namespace knotwell::host
