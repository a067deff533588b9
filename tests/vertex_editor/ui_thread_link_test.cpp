// Knotwell in a host that renders on its own thread (CC 2015, 13.9): every
// control is supervised, a user's change links the vertex on the UI thread,
// and the pre-render changes nothing in the project.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/vertex_editor/knotwell_scene.h"

namespace knotwell {
namespace {

using host::Generation;
using test::Controls;
using test::KnotwellScene;
using test::Outline;

constexpr host::InterfaceVersion kCC2015{13, 9};
// The 16.16 resolution of the values in the parameter array.
constexpr double kFixedStep = 1.0 / 65536;

void ExpectVertexNear(const AEGP_MaskVertex& got, const AEGP_MaskVertex& want, double tolerance = kFixedStep) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.tan_in_x, want.tan_in_x, tolerance);
    EXPECT_NEAR(got.tan_in_y, want.tan_in_y, tolerance);
    EXPECT_NEAR(got.tan_out_x, want.tan_out_x, tolerance);
    EXPECT_NEAR(got.tan_out_y, want.tan_out_y, tolerance);
}

void ExpectAllOk(const std::vector<host::Reply>& replies) {
    ASSERT_FALSE(replies.empty());
    for (const host::Reply& reply : replies) EXPECT_EQ(reply.err, PF_Err_NONE);
}

// The flags of controls 1 to 12 as declared in `release`; one host at a
// time, as the plug-in's library is shared.
std::vector<PF_ParamFlags> DeclaredFlags(std::optional<host::InterfaceVersion> release) {
    KnotwellScene scene(Generation::kCurrent, release);
    std::vector<PF_ParamFlags> flags;
    for (PF_ParamIndex i = kKnotwellIndex; i <= kKnotwellOn; ++i) flags.push_back(scene.fx().Definition(i).flags);
    EXPECT_EQ(scene.Finish(), "");
    return flags;
}

TEST(UiThreadLinkTest, EveryControlIsSupervisedOnlyWhereTheHostRendersOnItsOwnThread) {
    const std::vector<PF_ParamFlags> older = DeclaredFlags(std::nullopt);
    const std::vector<PF_ParamFlags> newer = DeclaredFlags(kCC2015);
    ASSERT_EQ(older.size(), newer.size());
    for (std::size_t i = 0; i < older.size(); ++i) {
        EXPECT_EQ(older[i] & PF_ParamFlag_SUPERVISE, 0) << i;
        EXPECT_EQ(newer[i], older[i] | PF_ParamFlag_SUPERVISE) << i;
    }
}

struct DriveCase {
    const char* what;
    Controls controls;  // set quietly; the user then sets "ON"
    AEGP_MaskVertex expected;
    PF_ParamIndex changed;  // then the user changes this point control...
    AEGP_TwoDVal to;
    AEGP_MaskVertex expected_after;  // ...and the vertex becomes this
    A_long downsample = 1;           // the composition's resolution, 1/n
};

// (3, -4) as an angle control: atan2(-4, 3) in degrees, plus 90.
const double kThreeMinusFour = std::atan2(-4.0, 3.0) / 0.017453292519943295 + 90;

const DriveCase kDriveCases[] = {
    {"Cartesian",
     {.index = 0, .no = 1, .point = {50.3, 25.7}, .tan_in = {1.1, -2.2}, .tan_out = {-4.4, 6.6}},
     {50.3, 25.7, 1.1, -2.2, -4.4, 6.6},
     kKnotwellTanOut,
     {7, -8},
     {50.3, 25.7, 1.1, -2.2, 7, -8}},
    {"Cartesian at half resolution",
     {.index = 0, .no = 1, .point = {50.3, 25.7}, .tan_in = {1.1, -2.2}, .tan_out = {-4.4, 6.6}},
     {50.3, 25.7, 1.1, -2.2, -4.4, 6.6},
     kKnotwellPoint,
     {60.1, 30.3},
     {60.1, 30.3, 1.1, -2.2, -4.4, 6.6},
     2},
    {"polar",
     {.index = 0,
      .no = 1,
      .point = {50.3, 25.7},
      .coordinate = kKnotwellPolar,
      .in_radius = 10,
      .in_angle = 90,
      .out_radius = 5,
      .out_angle = 180},
     {50.3, 25.7, 10, 0, 0, 5},
     kKnotwellPoint,
     {60, 30},
     {60, 30, 10, 0, 0, 5}},
    {"polar with Symmetric on mirrors the in tangent",
     {.index = 0,
      .no = 1,
      .point = {50.3, 25.7},
      .coordinate = kKnotwellPolar,
      .in_radius = 5,
      .in_angle = kThreeMinusFour,
      .out_radius = 7,
      .out_angle = 270,
      .symmetric = 1},
     {50.3, 25.7, 3, -4, -3, 4},
     kKnotwellPoint,
     {1.5, 2.5},
     {1.5, 2.5, 3, -4, -3, 4}},
};

TEST(UiThreadLinkTest, AUserChangeDrivesTheVertexWithOnSet) {
    for (const DriveCase& c : kDriveCases) {
        SCOPED_TRACE(c.what);
        KnotwellScene scene(Generation::kCurrent, kCC2015);
        scene.AddMask(Outline(3));
        scene.Apply(c.controls);
        scene.project().composition().downsample_x = {1, static_cast<A_u_long>(c.downsample)};
        scene.project().composition().downsample_y = {1, static_cast<A_u_long>(c.downsample)};
        const double tolerance = kFixedStep * c.downsample;

        ExpectAllOk(scene.fx().SetControl(kKnotwellOn, 1));
        ExpectVertexNear(scene.OutlineOf(0).vertices.at(1), c.expected, tolerance);
        ExpectAllOk(scene.fx().SetControl(c.changed, c.to));
        ExpectVertexNear(scene.OutlineOf(0).vertices.at(1), c.expected_after, tolerance);

        // The other vertices stay as they were.
        const model::MaskOutline untouched = Outline(3);
        for (const std::size_t v : {0u, 2u}) {
            ExpectVertexNear(scene.OutlineOf(0).vertices[v], untouched.vertices[v]);
        }
        EXPECT_TRUE(scene.host().refusals().empty());
        EXPECT_EQ(scene.Finish(), "");
    }
}

TEST(UiThreadLinkTest, WithOnClearedTheControlsFollowWhenTheUserChoosesAVertexOrClearsOn) {
    KnotwellScene scene(Generation::kCurrent, kCC2015);
    scene.AddMask(Outline(3));

    // "No" past the last vertex: pulled back to 2, whose vertex is followed.
    ExpectAllOk(scene.fx().SetControl(kKnotwellIndex, 0));
    ExpectAllOk(scene.fx().SetControl(kKnotwellNo, 9));
    EXPECT_EQ(scene.Number(kKnotwellNo), 2);
    EXPECT_EQ(scene.Point(kKnotwellPoint).x, 21);
    EXPECT_EQ(scene.Point(kKnotwellPoint).y, 42);
    EXPECT_EQ(scene.Point(kKnotwellTanIn).x, 3);
    EXPECT_EQ(scene.Point(kKnotwellTanOut).y, 6);
    EXPECT_DOUBLE_EQ(scene.Number(kKnotwellTanInRadius), std::hypot(3.0, -2.0));

    // Another control changed while following: neither mask nor controls move.
    ExpectAllOk(scene.fx().SetControl(kKnotwellPoint, 99, 98));
    EXPECT_EQ(scene.Point(kKnotwellPoint).x, 99);
    EXPECT_EQ(scene.OutlineOf(0).vertices[2].x, 21);

    // The mask changes behind the effect; clearing "ON" follows it again.
    model::MaskOutline moved = Outline(3);
    moved.vertices[2].x = 70;
    scene.layer().masks.at(0).outline.SetValue(0, moved);
    scene.Set(kKnotwellOn, 1.0);
    ExpectAllOk(scene.fx().SetControl(kKnotwellOn, 0));
    EXPECT_EQ(scene.Point(kKnotwellPoint).x, 70);
    EXPECT_EQ(scene.Point(kKnotwellPoint).y, 42);
    EXPECT_TRUE(scene.host().refusals().empty());
    EXPECT_EQ(scene.Finish(), "");
}

struct QuietCase {
    const char* what;
    int masks;  // vertex count of the one mask; 0 for none
    Controls controls;
};

const QuietCase kQuietCases[] = {
    {"drive with Index and No past the end", 3, {.index = 5, .no = 9, .point = {50, 25}, .on = 1}},
    {"follow", 3, {.index = 0, .no = 1, .point = {50, 25}}},
    {"a layer without masks", 0, {.index = 3, .on = 1}},
};

TEST(UiThreadLinkTest, APreRenderChangesNothingAndIsRefusedNothing) {
    for (const QuietCase& c : kQuietCases) {
        SCOPED_TRACE(c.what);
        KnotwellScene scene(Generation::kCurrent, kCC2015);
        if (c.masks > 0) scene.AddMask(Outline(c.masks));
        scene.Apply(c.controls);
        const long writes = scene.host().calls().CallsOf("AEGP_SetStreamValue");

        const test::PreRenderReply result = scene.PreRender();
        EXPECT_EQ(result.reply.err, PF_Err_NONE);
        EXPECT_TRUE(result.record_set);
        EXPECT_EQ(result.output.result_rect.right, 200);
        EXPECT_EQ(scene.host().calls().CallsOf("AEGP_SetStreamValue"), writes);
        EXPECT_EQ(scene.Number(kKnotwellIndex), c.controls.index);
        EXPECT_EQ(scene.Number(kKnotwellNo), c.controls.no);
        EXPECT_EQ(scene.Number(kKnotwellOn), c.controls.on);
        EXPECT_EQ(scene.Point(kKnotwellPoint).x, c.controls.point.x);
        if (c.masks > 0) {
            EXPECT_EQ(scene.OutlineOf(0).vertices[1].x, Outline(c.masks).vertices[1].x);
        }
        EXPECT_TRUE(scene.host().refusals().empty());
        EXPECT_EQ(scene.host().ledger().OpenCount("param checkout"), 0u);
        EXPECT_EQ(scene.Finish(), "");
    }
}

}  // namespace
}  // namespace knotwell
