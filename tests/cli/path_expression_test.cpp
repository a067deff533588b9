// A mask's path expression in a run: the picture draws the shape after
// it, result.json keeps its text and the shape before it; before CC 2018,
// or when it fails, the run stops naming it.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "headless_host/application/run_error.h"
#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/project_file/read_project.h"
#include "tests/cli/example_runs.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

// "Box" moves right one pixel a frame; "Follow" has its vertex 1 on the
// point control of "Leader", keyed from (100, 10) to (100, 40).
std::string Project(const std::string& release, const std::string& box_expression) {
    // The release is put inside quotes, but the box expression is put in as a raw JSON value, so
    // the caller passes it already quoted, as kMoveBox is.
    return R"json({"host": {"release": ")json" + release + R"json("},
  "composition": {"width": 120, "height": 60, "frame_rate": 30, "duration": 4},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Box", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}],
               "expression": )json" +
           box_expression + R"json(},
              {"name": "Follow", "open": true, "vertices": [{"x": 0, "y": 50}, {"x": 50, "y": 50}],
               "expression": "var p = thisProperty.points(); p[1] = effect(\"Leader\")(\"Point\"); createPath(p)"}],
    "effects": [{"effect": "Knotwell", "name": "Leader",
                 "controls": {"Point": {"keyframes": [{"frame": 0, "value": [100, 10]},
                                                      {"frame": 3, "value": [100, 40]}]}}}]}],
  "steps": [{"render": "all"}]})json";
}

// The quotes are part of the constant, so it can be dropped straight into the JSON; at 30 frames a
// second, time * 30 moves every point one pixel a frame, e.g. frame 2 has x 10 + 2 = 12.
constexpr const char* kMoveBox =
    R"js("var p = thisProperty.points(); for (var i = 0; i < p.length; i++) p[i] = add(p[i], [time * 30, 0]); createPath(p, thisProperty.inTangents(), thisProperty.outTangents())")js";

application::RunOutcome RunProjectText(const std::string& project) { return PlayProjectText(project); }

TEST(PathExpressions, ThePictureShowsTheShapeAfterAndTheResultTheShapeBefore) {
    // A duration of 4 at 30 frames a second gives frames 0 to 3, and Leader's key from y 10 at
    // frame 0 to 40 at frame 3 gives y 10 + 10 * frame, e.g. 20 at frame 1.
    const application::RunOutcome outcome = RunProjectText(Project("CC 2018", kMoveBox));
    const picture::PicturePanel& live = outcome.pictures.at(0).panels.at(0);
    ASSERT_EQ(outcome.pictures[0].frame_numbers, (std::vector<int>{0, 1, 2, 3}));
    for (int frame = 0; frame < 4; ++frame) {
        const auto& box = live.masks.at(0).frames.at(static_cast<std::size_t>(frame));
        EXPECT_EQ(box.at(0).x, 10 + frame);
        EXPECT_EQ(box.at(2).y, 20);
        const auto& follow = live.masks.at(1).frames.at(static_cast<std::size_t>(frame));
        EXPECT_EQ(follow.at(0).x, 0);
        EXPECT_EQ(follow.at(1).x, 100);
        EXPECT_EQ(follow.at(1).y, 10 + 10 * frame);
    }
    EXPECT_FALSE(live.masks[0].open);
    EXPECT_TRUE(live.masks[1].open);

    const pf::MaskDescription& box = outcome.result.layers.at(0).masks.at(0);
    EXPECT_EQ(box.vertices.at(0).position.x, 10);
    // The substring drops the first and last character, the JSON quotes, so the stored text is the
    // expression itself.
    EXPECT_EQ(box.expression, std::string(kMoveBox).substr(1, std::string(kMoveBox).size() - 2));
    ASSERT_TRUE(outcome.result.report.has_value());
    EXPECT_TRUE(outcome.result.report->leaks.empty());
}

// "Copy" takes the path of "Box" after Box's expression; "Loop" and "Back"
// read each other.
std::string MasksReadingMasks(const std::string& copy, const std::string& loop, const std::string& back) {
    // The three expressions go inside quotes, so callers escape their inner quotes, as \\\" in
    // C++, which the JSON reads as \".
    return R"json({"host": {"release": "CC 2018"},
  "composition": {"width": 120, "height": 60, "frame_rate": 30, "duration": 2},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Box", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}],
               "expression": )json" +
           std::string(kMoveBox) + R"json(},
              {"name": "Copy", "vertices": [{"x": 0, "y": 0}], "expression": ")json" +
           copy + R"json("},
              {"name": "Loop", "vertices": [{"x": 0, "y": 0}], "expression": ")json" +
           loop + R"json("},
              {"name": "Back", "vertices": [{"x": 5, "y": 5}], "expression": ")json" +
           back + R"json("}],
    "effects": [{"effect": "Knotwell"}]}],
  "steps": [{"render": "all"}]})json";
}

TEST(PathExpressions, AMaskReadsAnotherAfterItsExpressionAndACycleIsRefused) {
    const application::RunOutcome outcome = RunProjectText(
        MasksReadingMasks("mask(\\\"Box\\\").maskPath", "value", "thisLayer.mask(1).maskPath"));
    const picture::PicturePanel& live = outcome.pictures.at(0).panels.at(0);
    for (int frame = 0; frame < 2; ++frame) {
        const auto& copy = live.masks.at(1).frames.at(static_cast<std::size_t>(frame));
        ASSERT_EQ(copy.size(), 3u);
        EXPECT_EQ(copy.at(0).x, 10 + frame);
        EXPECT_EQ(live.masks.at(3).frames.at(static_cast<std::size_t>(frame)).at(2).x, 20 + frame);
    }
    try {
        // Loop reads Back and Back reads mask(3), which here is Loop, so each waits for the other;
        // the run must throw and name Back at frame 0.
        RunProjectText(MasksReadingMasks("value", "mask(\\\"Back\\\").maskPath", "mask(3).maskPath"));
        ADD_FAILURE() << "no cycle";
    } catch (const application::RunError& error) {
        EXPECT_NE(
            std::string(error.what())
                .find(
                    "layer \"Solid\", mask \"Back\", at 0 s (frame 0): mask(3) is itself waiting for this expression: "
                    "the expressions read one another in a cycle"),
            std::string::npos)
            << error.what();
    }
}

TEST(PathExpressions, TheRunStopsNamingARefusedOrFailingExpression) {
    struct Case {
        const char* release;
        const char* expression;
        const char* message;
    };
    // The release check names the project field before any step runs; evaluation failures name the
    // step, then the layer, mask, time and frame.
    const Case cases[] = {
        {"CC 2017", kMoveBox,
         "layers[0].masks[0].expression: a mask's path takes an expression only from CC 2018, interface 13.15; "
         "the host plays CC 2017 (interface 13.13)"},
        {"CC 2018", R"js("createPath(thisProperty.points().slice(0, 0))")js",
         "steps[0]: layer \"Solid\", mask \"Box\", at 0 s (frame 0): createPath() needs at least one point"},
        {"CC 2018", R"js("[1, 2]")js",
         "steps[0]: layer \"Solid\", mask \"Box\", at 0 s (frame 0): the result must be a path (from createPath() or "
         "value), "
         "not an array"},
    };
    for (const Case& c : cases) {
        try {
            RunProjectText(Project(c.release, c.expression));
            ADD_FAILURE() << c.expression;
        } catch (const application::RunError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace knotwell::test
