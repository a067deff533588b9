// The make and the bake in a host that renders on a thread of its own
// (CC 2015, interface 13.9): pressing the button does on the UI thread, in
// one undo group, what the pre-render does in the declared release, and a
// pre-render changes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "headless_host/driving/render_thread.h"
#include "tests/support/scene.h"

namespace knotwell::test {
namespace {

constexpr host::InterfaceVersion kUiThreadRelease{13, 9};

// Both roads to the same project: the declared release runs the action in
// the next pre-render, the later one when the button is set.
struct Road {
    const char* what;
    std::optional<host::InterfaceVersion> release;
};
constexpr Road kDeclared{"declared release", std::nullopt};
constexpr Road kUiThread{"CC 2015", kUiThreadRelease};

// Sets the button to "Execute" and, in the declared release, renders; the
// first error either met.
PF_Err Press(Scene& s, const Road& road, EffectInstance& fx, PF_ParamIndex button) {
    for (const host::Reply& reply : fx.SetControl(button, kExecute)) {
        if (reply.err != PF_Err_NONE) return reply.err;
    }
    return road.release ? PF_Err_NONE : s.Render(0).FirstError();
}

// Two masks made, vertex 1 of mask 0 animated, the baker pressed.
PF_Err MakeAndBake(Scene& s, const Road& road) {
    s.AddMask(ClosedFour());
    s.AddMask(OpenFive());
    EffectInstance& maker = s.ApplyMaker(-1, true);
    if (const PF_Err err = Press(s, road, maker, kMakerMake)) return err;
    EXPECT_EQ(Number(maker, kMakerMake), kIdle);
    EffectInstance& moving = *s.Instances(kKnotwell).at(1);
    moving.SetKeyframe(kKnotwellPoint, 0, AEGP_TwoDVal{50, 10});
    moving.SetKeyframe(kKnotwellPoint, 5, AEGP_TwoDVal{52, 12});
    EffectInstance& baker = s.Effect(s.EffectCount() - 1);
    const PF_Err err = Press(s, road, baker, kBakerBake);
    EXPECT_EQ(Number(baker, kBakerBake), kIdle);
    return err;
}

std::vector<std::pair<std::string, std::string>> InfoLines(const Scene& s) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const host::InfoText& text : s.host.info_panel()) lines.emplace_back(text.line1, text.line2);
    return lines;
}

// What a user sees of the layer after the make and the bake.
struct Outcome {
    std::vector<std::string> effects;
    std::string dump;
    std::vector<std::pair<std::string, std::string>> info;
};

Outcome OutcomeOf(Scene& s) { return {s.EffectNames(), s.Dump(), InfoLines(s)}; }

TEST(UiThreadTest, MakeAndBakeGiveWhatThePreRenderGives) {
    Outcome declared;
    {
        Scene s;
        ASSERT_EQ(MakeAndBake(s, kDeclared), PF_Err_NONE);
        EXPECT_TRUE(s.host.undo_groups().empty()) << "the pre-render opens no undo group";
        declared = OutcomeOf(s);
    }
    Scene later(Generation::kCurrent, kAllPlugins, 10, kUiThreadRelease);
    const long traced_from = later.host.calls().total() + 1;
    later.host.calls().KeepTrace();
    ASSERT_EQ(MakeAndBake(later, kUiThread), PF_Err_NONE);

    const Outcome outcome = OutcomeOf(later);
    EXPECT_EQ(outcome.effects, declared.effects);
    EXPECT_EQ(outcome.dump, declared.dump) << "the same controls, keys and switched-off drivers";
    EXPECT_EQ(outcome.info, declared.info);
    EXPECT_EQ(outcome.info.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) EXPECT_EQ(later.mask(m).outline.Keys().size(), 10u);
    EXPECT_TRUE(later.host.refusals().empty()) << later.host.refusals().front().what;

    // One group per press, opened and closed in the command of the button,
    // around every change the press made.
    const std::vector<host::UndoGroup>& groups = later.host.undo_groups();
    ASSERT_EQ(groups.size(), 2u);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].name, g == 0 ? "Knotwell Make" : "Knotwell Bake");
        EXPECT_EQ(groups[g].effect, g == 0 ? kMaker : kBaker);
        EXPECT_EQ(groups[g].cmd, PF_Cmd_USER_CHANGED_PARAM);
        EXPECT_LT(groups[g].first_call, groups[g].last_call);
    }
    const std::vector<std::string_view>& trace = later.host.calls().trace();
    std::size_t changes = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (!host::ChangesProject(trace[i]) || trace[i].ends_with("UndoGroup")) continue;
        ++changes;
        const long n = traced_from + static_cast<long>(i);
        const bool inside = std::any_of(groups.begin(), groups.end(), [&](const host::UndoGroup& group) {
            return group.first_call < n && n < group.last_call;
        });
        EXPECT_TRUE(inside) << trace[i] << " at call " << n;
    }
    EXPECT_GT(changes, 20u);
    EXPECT_EQ(later.LeakReportAfterShutdown(), "");
}

// The maker and the baker stand idle on their layer with controls a
// pre-render of the declared release would correct; from CC 2015 the
// pre-render only passes its input through.
TEST(UiThreadTest, APreRenderChangesNothing) {
    Scene s(Generation::kCurrent, kAllPlugins, 10, kUiThreadRelease);
    s.AddMask(ClosedFour());
    s.ApplyMaker(5, false);
    s.ApplyBaker(0, false);
    const std::string before = s.Dump();
    const long changes_before = s.host.calls().total();
    s.host.calls().KeepTrace();

    const host::RenderResult render = s.Render();
    EXPECT_EQ(render.FirstError(), PF_Err_NONE);
    for (std::size_t e = 0; e < 2; ++e) {
        const host::FrameReply& frame = FrameOf(render, e);
        EXPECT_EQ(frame.pre_render.out.out_flags, 0) << "effect " << e;
        EXPECT_EQ(frame.pre_render.return_msg(), "");
    }
    EXPECT_EQ(s.Dump(), before) << "\"Index\" 5 past the one mask stays";
    for (const std::string_view call : s.host.calls().trace()) EXPECT_FALSE(host::ChangesProject(call)) << call;
    EXPECT_GT(s.host.calls().total(), changes_before);
    EXPECT_TRUE(s.host.refusals().empty()) << s.host.refusals().front().what;
    EXPECT_TRUE(s.host.undo_groups().empty());
    EXPECT_EQ(s.LeakReportAfterShutdown(), "");
}

// The button is supervised only where it starts the action itself.
TEST(UiThreadTest, OnlyTheLaterReleaseSupervisesTheButtons) {
    for (const Road& road : {kDeclared, kUiThread}) {
        SCOPED_TRACE(road.what);
        Scene s(Generation::kCurrent, kAllPlugins, 10, road.release);
        const EffectInstance& maker = s.Apply(kMaker);
        const EffectInstance& baker = s.Apply(kBaker);
        const PF_ParamFlags expected = road.release ? 0x62 : 0x22;
        EXPECT_EQ(maker.Definition(kMakerMake).flags, expected);
        EXPECT_EQ(baker.Definition(kBakerBake).flags, expected);
        EXPECT_EQ(maker.Definition(kMakerIndex).flags, 0x22);
    }
}

// A make with nothing to make, or without Knotwell: the notice as in the
// declared release, and the button back on its first item.
TEST(UiThreadTest, NoticesReachTheUserAndTheButtonGoesBack) {
    struct Case {
        const char* what;
        std::vector<std::string_view> plugins;
        double index;
        const char* notice;
    };
    const Case cases[] = {
        {"no Knotwell", {"KnotwellMaker", "KnotwellBaker"}, 0, "No Knotwell"},
        {"no baker", {"Knotwell", "KnotwellMaker"}, 0, "No Knotwell Baker"},
        {"no mask chosen", {"Knotwell", "KnotwellMaker", "KnotwellBaker"}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(Generation::kCurrent, c.plugins, 10, kUiThreadRelease);
        s.AddMask(ClosedFour());
        EffectInstance& maker = s.ApplyMaker(c.index, false);
        const std::vector<host::Reply> replies = maker.SetControl(kMakerMake, kExecute);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.front().err, PF_Err_NONE);
        EXPECT_EQ(replies.front().return_msg(), c.notice);
        EXPECT_FALSE(replies.front().shows_error());
        EXPECT_EQ(Number(maker, kMakerMake), kIdle);
        ASSERT_EQ(s.host.undo_groups().size(), 1u);
        EXPECT_NE(s.host.undo_groups().front().last_call, 0);
        EXPECT_EQ(s.LeakReportAfterShutdown(), "");
    }
}

}  // namespace
}  // namespace knotwell::test
