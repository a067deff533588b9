// KnotwellBaker's bake, played through the headless host with the real
// plug-ins. The baker's pre-render is sent on its own, so the Knotwell
// instances' controls stay as the test set them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/scene.h"

namespace knotwell::test {
namespace {

using ::testing::ElementsAreArray;

// Collects the time of every key of the mask's outline, in the order Keys() yields them, so that
// OneKeyPerFrameFromZeroUpToTheDuration can compare it with an ascending list.
std::vector<Ticks> KeyTimes(const model::Mask& mask) {
    std::vector<Ticks> times;
    for (const auto& [time, value] : mask.outline.Keys()) times.push_back(time);
    return times;
}

// Two masks, a closed one with 4 vertices and an open one with 5.
struct TwoMasks : Scene {
    // The default duration of 10 frames is why the tests built on TwoMasks expect 10 keys from a
    // bake that runs.
    explicit TwoMasks(std::span<const std::string_view> plugins = kAllPlugins, Ticks duration = 10)
        : Scene(Generation::kCurrent, plugins, duration) {
        AddMask(ClosedFour());
        AddMask(OpenFive());
    }
};

// Each case sets whether the bake is asked for, which mask Index names and whether All is on, then
// checks the notice, the Bake button afterwards, the key count of each mask and which drivers stay
// active.
TEST(BakeTest, BakeIndexAndAllDecideWhatIsBaked) {
    struct Case {
        const char* what;
        std::vector<std::string_view> plugins;
        bool masks;
        // A driver on a mask index with no mask behind it drives nothing; vertex 0 exists on both
        // masks.
        std::vector<double> drivers;  // the mask each driver drives vertex 0 of
        double index;
        bool all;
        bool execute;
        Ticks duration;
        A_long time_step;
        // kIdle where the bake ran or was never asked for. kExecute where nothing could be baked:
        // no masks, an index past them without All, Knotwell missing, or no frames.
        double bake_after;
        const char* notice;
        // 10 keys is one per frame of a 10-frame layer with a step of 1. An empty list means the
        // case has no masks to check.
        std::vector<std::size_t> keys;  // per mask
    };
    // A copy of kAllPlugins as a vector, so that a case can instead list only "KnotwellBaker" to
    // act as if Knotwell were not installed.
    const std::vector<std::string_view> all(std::begin(kAllPlugins), std::end(kAllPlugins));
    const char* kNoFrames = "Nothing to bake: the layer has no frames.";
    const Case cases[] = {
        {"idle", all, true, {0, 1}, 0, false, false, 10, 1, kIdle, "", {0, 0}},
        {"no masks", all, false, {}, 0, false, true, 10, 1, kExecute, "", {}},
        {"index past the masks", all, true, {0, 1}, 3, false, true, 10, 1, kExecute, "", {0, 0}},
        {"index past the masks, all on", all, true, {0, 1}, 3, true, true, 10, 1, kIdle, "", {10, 10}},
        {"one mask", all, true, {0, 1}, 1, false, true, 10, 1, kIdle, "", {0, 10}},
        {"a mask without instances", all, true, {0}, 1, false, true, 10, 1, kIdle, "", {0, 0}},
        {"Knotwell not installed", {"KnotwellBaker"}, true, {}, 0, true, true, 10, 1, kExecute, "No Knotwell", {0, 0}},
        {"a layer without frames", all, true, {0, 1}, 0, true, true, 0, 1, kExecute, kNoFrames, {0, 0}},
        {"no frame step", all, true, {0, 1}, 0, true, true, 10, 0, kExecute, kNoFrames, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(Generation::kCurrent, c.plugins, c.duration);
        // A step of 0 takes the same path as a duration of 0, ending with kNoFrames.
        s.project().composition().time_step = c.time_step;
        if (c.masks) {
            s.AddMask(ClosedFour());
            s.AddMask(OpenFive());
        }
        std::vector<EffectInstance*> drivers;
        for (const double mask : c.drivers) {
            drivers.push_back(&s.ApplyDriver(mask, 0));
            // Gives the driver a point of its own, so that a baked vertex differs from the mask's.
            drivers.back()->SetControl(kKnotwellPoint, 1, 1);
        }
        EffectInstance& baker = s.ApplyBaker(c.index, c.all);
        if (c.execute) baker.SetControl(kBakerBake, kExecute);
        // Taken after the arrangement and before the render, so the comparison at the end covers
        // only what the render itself changed.
        const std::string before = s.Dump();

        const host::FrameReply frame = baker.Render(0);
        EXPECT_EQ(frame.err(), PF_Err_NONE);
        EXPECT_EQ(frame.pre_render.return_msg(), c.notice);
        // No pre-render out flag is set by the baker in any of these cases.
        EXPECT_EQ(frame.pre_render.out.out_flags, 0);
        EXPECT_EQ(Number(baker, kBakerBake), c.bake_after);
        for (std::size_t m = 0; m < c.keys.size(); ++m) {
            EXPECT_EQ(s.mask(m).outline.Keys().size(), c.keys[m]) << "mask " << m;
        }
        for (std::size_t d = 0; d < drivers.size(); ++d) {
            // A driver counts as baked when its mask got keys. In "one mask", with keys {0, 10},
            // the driver of mask 0 stays active and the driver of mask 1 is switched off.
            const bool baked = c.keys[static_cast<std::size_t>(c.drivers[d])] > 0;
            EXPECT_EQ(Scene::Active(*drivers[d]), !baked) << "driver " << d;
        }
        // The check runs only when the button ended where it started: idle and never pressed, or
        // left on Execute. In "a mask without instances" the button goes back to idle, which is
        // itself a write, so that case skips the dump comparison.
        if (c.bake_after == (c.execute ? kExecute : kIdle)) {
            EXPECT_EQ(s.Dump(), before) << "nothing is written";
        }
        EXPECT_EQ(s.LeakReportAfterShutdown(), "");
    }
}

// Each case places one driver so that it drives nothing, or one vertex, and checks that only a
// driven vertex is baked and only its driver switched off.
TEST(BakeTest, InstancesThatDriveNoVertexOfTheMaskAreIgnoredAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        double index;
        double vertex;
        bool on;
        bool active;
        // 0 or 1 names the mask whose vertex the driver really moves. The closed mask has vertices
        // 0 to 3, so vertex 4 or 9 of it is past the end, while vertex 4 of the open mask exists.
        std::size_t driven_mask;  // 2: none
    };
    const Case cases[] = {
        {"switched off in the effect list", 0, 1, true, false, 2},
        {"following its vertex", 0, 1, false, true, 2},
        {"no mask", -1, 1, true, true, 2},
        {"a mask past the last", 2, 1, true, true, 2},
        {"vertex 4 of the closed mask", 0, 4, true, true, 2},
        {"vertex 9 of the closed mask", 0, 9, true, true, 2},
        {"vertex 4 of the open mask", 1, 4, true, true, 1},
        {"vertex 0 of the closed mask", 0, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoMasks s;
        EffectInstance& fx = s.ApplyDriver(c.index, c.vertex);
        fx.SetNumber(kKnotwellOn, c.on ? 1 : 0);
        fx.SetControl(kKnotwellPoint, 1, 1);
        // Clearing the flags makes the instance inactive in the effect list, independent of its
        // own ON control.
        if (!c.active) fx.effect().flags = AEGP_EffectFlags_NONE;
        EffectInstance& baker = s.ApplyBaker(0, true);
        baker.SetControl(kBakerBake, kExecute);

        EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
        EXPECT_EQ(s.mask(0).outline.Keys().size(), c.driven_mask == 0 ? 10u : 0u);
        EXPECT_EQ(s.mask(1).outline.Keys().size(), c.driven_mask == 1 ? 10u : 0u);
        // The instance is switched off only if it was active and its vertex was baked. Otherwise
        // it keeps the activity it had.
        EXPECT_EQ(Scene::Active(fx), c.active && c.driven_mask == 2);
        // Index, No and ON are read, never rewritten, whether or not the instance was used.
        EXPECT_EQ(Number(fx, kKnotwellIndex), c.index);
        EXPECT_EQ(Number(fx, kKnotwellNo), c.vertex);
        EXPECT_EQ(Number(fx, kKnotwellOn), c.on ? 1 : 0);
        EXPECT_EQ(Number(baker, kBakerBake), kIdle);
        EXPECT_EQ(s.LeakReportAfterShutdown(), "");
    }
}

// The first instance of a vertex in the effect list drives it; the later
// one, which left it alone, is switched off with it, so that it cannot take
// the baked vertex over.
TEST(BakeTest, TheFirstInstanceOfAVertexDrivesItAndTheLaterOneIsSwitchedOffToo) {
    TwoMasks s;
    EffectInstance& first = s.ApplyDriver(0, 1);
    first.SetControl(kKnotwellPoint, 60, 61);
    EffectInstance& other = s.ApplyDriver(0, 2);
    other.SetControl(kKnotwellPoint, 70, 71);
    EffectInstance& later = s.ApplyDriver(0, 1);
    later.SetControl(kKnotwellPoint, 1, 1);
    EffectInstance& elsewhere = s.ApplyDriver(1, 1);
    elsewhere.SetControl(kKnotwellPoint, 2, 2);
    EffectInstance& baker = s.ApplyBaker(0, false);
    baker.SetControl(kBakerBake, kExecute);

    EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
    MaskOutline expected = ClosedFour();
    // Tangents are zero because these drivers set none of their own. Vertex 1 keeps the first
    // instance's point (60, 61), not the later one's (1, 1).
    expected.vertices[1] = {60, 61, 0, 0, 0, 0};
    expected.vertices[2] = {70, 71, 0, 0, 0, 0};
    ASSERT_EQ(s.mask(0).outline.Keys().size(), 10u);
    for (const auto& [time, key] : s.mask(0).outline.Keys()) {
        EXPECT_EQ(MaxDifference(std::get<MaskOutline>(key), expected), 0.0) << "key at " << time;
    }
    EXPECT_FALSE(Scene::Active(first));
    EXPECT_FALSE(Scene::Active(other));
    EXPECT_FALSE(Scene::Active(later));
    // The baker is set to mask 0 without All, so mask 1 is not baked and its driver is left alone.
    EXPECT_TRUE(Scene::Active(elsewhere)) << "an instance of a mask not baked stays on";
    EXPECT_EQ(s.LeakReportAfterShutdown(), "");
}

// Polar tangents here come out as x = r·sin(angle) and y = −r·cos(angle), with angles in degrees.
// For example, radius 10 at 90° gives (10, 0) and radius 5 at 180° gives (0, 5). With symmetric
// polar, tan out is the negated tan in and the out controls are ignored: radius 10 at 0° gives in
// (0, −10) and out (0, 10).
TEST(BakeTest, TangentsFollowTheFormSymmetryAndTheMaskKind) {
    struct Case {
        const char* what;
        bool roto_bezier;
        double form;
        double symmetric;
        AEGP_TwoDVal tan_in, tan_out;
        double in_radius, in_angle, out_radius, out_angle;
        AEGP_MaskVertex expected;  // the mask's own tangents on a RotoBezier mask
    };
    const Case cases[] = {
        {"polar, symmetric", false, kKnotwellPolar, 1, {1, 2}, {3, 4}, 10, 0, 5, 90, {7, 8, 0, -10, 0, 10}},
        {"polar", false, kKnotwellPolar, 0, {1, 2}, {3, 4}, 10, 90, 5, 180, {7, 8, 10, 0, 0, 5}},
        {"polar, up-left",
         false,
         kKnotwellPolar,
         0,
         {1, 2},
         {3, 4},
         2,
         -45,
         0,
         0,
         {7, 8, -std::sqrt(2.0), -std::sqrt(2.0), 0, 0}},
        {"cartesian, symmetric", false, kKnotwellCartesian, 1, {1, 2}, {3, 4}, 10, 0, 5, 90, {7, 8, 1, 2, 3, 4}},
        {"RotoBezier", true, kKnotwellCartesian, 0, {1, 2}, {3, 4}, 10, 0, 5, 90, {7, 8, 0, 0, 0, 0}},
    };
    // The mask's tangents of vertex 1 change over the layer.
    MaskOutline first = ClosedFour();
    MaskOutline last = ClosedFour();
    // Vertex 1's tangents differ between the two keys, so in the RotoBezier case the expected
    // tangents change from frame to frame and cannot match one fixed value by chance.
    last.vertices[1] = {50, 10, 20, 4, -8, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const model::Mask& mask = s.project().AddMask(s.layer(), {{0, first}, {9, last}}, c.roto_bezier);
        EffectInstance& fx = s.ApplyDriver(0, 1);
        fx.SetControl(kKnotwellPoint, 7, 8);
        fx.SetNumber(kKnotwellCoordinate, c.form);
        fx.SetNumber(kKnotwellSymmetric, c.symmetric);
        fx.SetControl(kKnotwellTanIn, c.tan_in.x, c.tan_in.y);
        fx.SetControl(kKnotwellTanOut, c.tan_out.x, c.tan_out.y);
        fx.SetNumber(kKnotwellTanInRadius, c.in_radius);
        fx.SetNumber(kKnotwellTanInAngle, c.in_angle);
        fx.SetNumber(kKnotwellTanOutRadius, c.out_radius);
        fx.SetNumber(kKnotwellTanOutAngle, c.out_angle);
        std::vector<MaskOutline> own;
        // The mask's own shape is sampled before the bake, since the bake replaces the keys that
        // ShapeAt reads.
        for (Ticks t = 0; t < 10; ++t) own.push_back(ShapeAt(mask, t));
        EffectInstance& baker = s.ApplyBaker(0, false);
        baker.SetControl(kBakerBake, kExecute);

        EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
        ASSERT_EQ(mask.outline.Keys().size(), 10u);
        for (Ticks t = 0; t < 10; ++t) {
            MaskOutline expected = own[static_cast<std::size_t>(t)];
            AEGP_MaskVertex& vertex = expected.vertices[1];
            if (c.roto_bezier) {
                vertex.x = c.expected.x;
                vertex.y = c.expected.y;
            } else {
                vertex = c.expected;
            }
            // The tolerance allows for sine and cosine, which do not return exact zeros at 90° or
            // 180°.
            EXPECT_LE(MaxDifference(ShapeAt(mask, t), expected), 1e-9) << "at " << t;
        }
    }
}

// An expression on Point is evaluated at each frame's time. Expressions on Index, No or ON, which
// would point elsewhere or switch off, do not change the vertex driven: mask 0 vertex 1 is still
// baked at (7, 8).
TEST(BakeTest, AnExpressionOnPointIsBakedOneOnWhichVertexItDrivesIsNot) {
    struct Case {
        const char* what;
        PF_ParamIndex with_expression;
        model::StreamValue expression_value;  // a constant; Point's depends on the time
    };
    const Case cases[] = {
        {"Point", kKnotwellPoint, AEGP_TwoDVal{}},
        {"Index", kKnotwellIndex, 1.0},
        {"No", kKnotwellNo, 2.0},
        {"ON", kKnotwellOn, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoMasks s;
        EffectInstance& fx = s.ApplyDriver(0, 1);
        fx.SetControl(kKnotwellPoint, 7, 8);
        const bool on_point = c.with_expression == kKnotwellPoint;
        fx.SetExpression(c.with_expression,
                         [on_point, value = c.expression_value](Ticks time, const model::StreamValue&) {
                             // At t = 3 the Point expression yields (103, 6), matching the
                             // expected vertex below.
                             return on_point ? model::StreamValue(AEGP_TwoDVal{100.0 + time, 2.0 * time}) : value;
                         });
        EffectInstance& baker = s.ApplyBaker(0, false);
        baker.SetControl(kBakerBake, kExecute);

        EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
        ASSERT_EQ(s.mask(0).outline.Keys().size(), 10u);
        for (Ticks t = 0; t < 10; ++t) {
            MaskOutline expected = ClosedFour();
            expected.vertices[1] = on_point ? AEGP_MaskVertex{100.0 + t, 2.0 * t, 0, 0, 0, 0}
                                            : AEGP_MaskVertex{7, 8, 0, 0, 0, 0};
            EXPECT_EQ(MaxDifference(ShapeAt(s.mask(0), t), expected), 0.0) << "at " << t;
        }
        EXPECT_FALSE(Scene::Active(fx));
    }
}

// Keys fall at 0, step, 2·step and so on, while below the duration. With duration 9 and step 3
// that is 0, 3 and 6; 9 itself is excluded.
TEST(BakeTest, OneKeyPerFrameFromZeroUpToTheDuration) {
    struct Case {
        Ticks duration;
        A_long time_step;
        std::vector<Ticks> keys;
    };
    const Case cases[] = {
        {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 3, {0, 3, 6, 9}},
        {9, 3, {0, 3, 6}},
        {1, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        TwoMasks s(kAllPlugins, c.duration);
        s.project().composition().time_step = c.time_step;
        // The driver is there so that mask 0 has a driven vertex and is baked at all.
        s.ApplyDriver(0, 0).SetKeyframe(kKnotwellPoint, 0, AEGP_TwoDVal{0, 0});
        EffectInstance& baker = s.ApplyBaker(0, false);
        baker.SetControl(kBakerBake, kExecute);

        EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
        EXPECT_THAT(KeyTimes(s.mask(0)), ElementsAreArray(c.keys));
    }
}

TEST(BakeTest, AFailureWhileSamplingCommitsNoKeyAndLeavesTheDriversOn) {
    struct Case {
        const char* call;
        long occurrence;
    };
    const Case cases[] = {
        {"AEGP_SetAddKeyframe", 3},     {"AEGP_AddKeyframes", 1},    {"AEGP_SetMaskOutlineVertexInfo", 7},
        {"AEGP_GetNewStreamValue", 20}, {"AEGP_GetStreamNumKFs", 3},
    };
    // The same code is injected for each call, so the error returned can be told apart from any
    // the plug-in would raise itself.
    constexpr PF_Err kCode = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Scene s;
        // The mask's own keys, which a failed bake must leave exactly so.
        MaskOutline moved = ClosedFour();
        moved.vertices[3].x = 12;
        // The mask already has keys at frames 2 and 6. A failed bake must leave exactly these, not
        // a partial set of per-frame keys.
        const model::Mask& mask = s.project().AddMask(s.layer(), {{2, ClosedFour()}, {6, moved}});
        const auto keys_before = mask.outline.Keys();
        EffectInstance& first = s.ApplyDriver(0, 0);
        first.SetKeyframe(kKnotwellPoint, 0, AEGP_TwoDVal{1, 1});
        first.SetKeyframe(kKnotwellPoint, 9, AEGP_TwoDVal{10, 10});
        EffectInstance& second = s.ApplyDriver(0, 2);
        EffectInstance& baker = s.ApplyBaker(0, false);
        baker.SetControl(kBakerBake, kExecute);
        s.host.faults().fail_occurrence.push_back({c.call, c.occurrence, kCode});
        // Counted before the render, so the check below sees just the one EndAddKeyframes of this
        // bake.
        const long ends = s.host.calls().CallsOf("AEGP_EndAddKeyframes");

        EXPECT_EQ(baker.Render(0).err(), kCode);
        ASSERT_EQ(s.host.calls().injected().size(), 1u);
        // Even after the failure the key batch that was begun is ended, and no key of it is
        // committed.
        EXPECT_EQ(s.host.calls().CallsOf("AEGP_EndAddKeyframes"), ends + 1) << "the batch is ended unused";
        ASSERT_EQ(mask.outline.Keys().size(), keys_before.size());
        for (const auto& [time, key] : keys_before) {
            EXPECT_TRUE(model::SameValue(mask.outline.Keys().at(time), key)) << "key at " << time;
        }
        // Neither driver is switched off, so the unbaked mask is still driven as before.
        EXPECT_TRUE(Scene::Active(first));
        EXPECT_TRUE(Scene::Active(second));
        EXPECT_EQ(s.LeakReportAfterShutdown(), "");
    }
}

// A sample asks the host only for what can change: the key (2 calls), the
// mask's own shape when its path is keyframed (2), and per driven vertex its
// write (1) and the controls of its form that are keyframed (2 each); a
// driver that stands still is read once, and its vertex written once into a
// mask shape that stands still.
TEST(BakeTest, ASampleAsksOnlyForWhatCanChange) {
    struct Case {
        const char* what;
        bool keyed_mask;
        bool animated_drivers;
        long per_sample;
    };
    // For example, "keyed mask, four animated points" is 2 calls for the key, 2 for the mask's
    // keyframed shape, and 3 per vertex: its write plus 2 for the keyframed Point.
    const Case cases[] = {
        {"still mask, four animated points", false, true, 2 + 4 * 3},
        {"still mask, still drivers", false, false, 2},
        {"keyed mask, still drivers", true, false, 4 + 4 * 1},
        {"keyed mask, four animated points", true, true, 4 + 4 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bake_calls = [&](Ticks frames) {
            Scene s(Generation::kCurrent, kAllPlugins, frames);
            if (c.keyed_mask) {
                MaskOutline moved = ClosedFour();
                moved.vertices[3].x = 12;
                s.project().AddMask(s.layer(), {{0, ClosedFour()}, {frames - 1, moved}});
            } else {
                s.AddMask(ClosedFour());
            }
            for (double v = 0; v < 4; ++v) {
                EffectInstance& fx = s.ApplyDriver(0, v);
                // A single keyframe is enough to make Point keyframed, and so read again at each
                // sample.
                if (c.animated_drivers) fx.SetKeyframe(kKnotwellPoint, frames - 1, AEGP_TwoDVal{v, v});
            }
            EffectInstance& baker = s.ApplyBaker(0, false);
            baker.SetControl(kBakerBake, kExecute);
            const long before = s.host.calls().total();
            EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
            return s.host.calls().total() - before;
        };
        // Subtracting a 10-frame bake from a 30-frame one cancels the fixed cost of setup, leaving
        // the cost of 20 samples. Dividing by 20 gives the calls per sample.
        EXPECT_EQ((bake_calls(30) - bake_calls(10)) / 20, c.per_sample);
    }
}

// With fewer samples than the questions would pay for, nothing is asked:
// every control the form uses is read at every sample, and no bake costs
// more than when every one of the nine was.
TEST(BakeTest, AShortBakeAsksNothingAndReadsOnlyTheControlsOfTheForm) {
    // Three frames is too few samples for the keyframe and expression questions to pay for
    // themselves.
    Scene s(Generation::kCurrent, kAllPlugins, 3);
    s.AddMask(ClosedFour());
    s.ApplyDriver(0, 1);
    EffectInstance& baker = s.ApplyBaker(0, false);
    baker.SetControl(kBakerBake, kExecute);
    EXPECT_EQ(baker.Render(0).err(), PF_Err_NONE);
    // With no questions asked, neither the keyframe count nor the expression state of any control
    // is read.
    EXPECT_EQ(s.host.calls().CallsOf("AEGP_GetStreamNumKFs"), 0);
    EXPECT_EQ(s.host.calls().CallsOf("AEGP_GetExpressionState"), 0);
    // Three samples of "Point", "Coordinate", "Tan In" and "Tan Out", and
    // the earlier reads of the bake itself (the reset of "Bake", the mask,
    // and "Index", "ON" and "No" of the one instance).
    EXPECT_EQ(s.host.calls().CallsOf("AEGP_GetNewStreamValue"), 3 * (1 + 4) + 5);
}

}  // namespace
}  // namespace knotwell::test
