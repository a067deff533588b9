// The three plug-ins in the newest release, where the render thread may not
// change the project: the maker and the baker act when "Execute" is picked,
// each in one undo group, and Knotwell drives its mask through an
// expression on the mask's path that the bake takes away again. (That the
// shapes and keys equal those of the declared release, every example
// shows: release_compare_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/project_file/read_project.h"
#include "tests/cli/example_runs.h"
#include "vertex_editor/path_expression.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

struct PlayedRun {
    application::RunOutcome outcome;
    std::vector<host::UndoGroup> undo_groups;
};

PlayedRun RunProjectText(const std::string& project, const std::string& release) {
    PlayedRun run;
    application::HostProbe probe;
    probe.inspect = [&](host::Host& host) { run.undo_groups = host.undo_groups(); };
    run.outcome = PlayProjectText(project, release, probe);
    return run;
}

// A square made into four Knotwell instances, two of them animated (a
// keyframed point, a polar tangent turning), every frame rendered, then
// baked.
constexpr const char* kMakeAndBake = R"json({
  "composition": {"width": 120, "height": 80, "frame_rate": 10, "duration": 6},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Square", "vertices": [{"x": 20, "y": 20}, {"x": 60, "y": 20}, {"x": 60, "y": 60}, {"x": 20, "y": 60}]}],
    "effects": [{"effect": "Knotwell Maker", "controls": {"Index": 0, "Baker": true}}]}],
  "steps": [
    {"execute": "Knotwell Maker"},
    {"render": {"frame": 0}},
    {"set": {"effect": "Knotwell 2", "control": "Point",
             "keyframes": [{"frame": 0, "value": [60, 20]}, {"frame": 5, "value": [90, 10]}]}},
    {"set": {"effect": "Knotwell 3", "control": "Coordinate", "value": "Polar"}},
    {"set": {"effect": "Knotwell 3", "control": "Tan In Radius", "value": 12}},
    {"set": {"effect": "Knotwell 3", "control": "Tan In Angle",
             "keyframes": [{"frame": 0, "value": 0}, {"frame": 5, "value": 180}]}},
    {"render": "all"},
    {"execute": "Knotwell Baker"},
    {"render": {"frame": 0}}
  ]})json";

TEST(NewestRelease, MakeAndBakeAreOneUndoGroupEachAndTheBakeLeavesTheKeysAlone) {
    const PlayedRun declared = RunProjectText(kMakeAndBake, "");
    const PlayedRun newest = RunProjectText(kMakeAndBake, "newest");

    // The keyframed point moves its vertex in the shapes shown: the
    // instances drove the mask through its expression.
    const auto& frames = newest.outcome.pictures.at(0).panels.at(0).masks.at(0).frames;
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_NEAR(frames.back().at(1).x, 90, 1e-9);
    EXPECT_NEAR(frames.back().at(1).y, 10, 1e-9);

    // Each action is one undo group; after the bake the keys alone move
    // the mask: the instances left its expression.
    std::vector<std::string> groups;
    for (const host::UndoGroup& group : newest.undo_groups) {
        if (group.cmd == PF_Cmd_USER_CHANGED_PARAM && group.depth == 1) groups.push_back(group.name);
    }
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Knotwell Make"), 1);
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "Knotwell Bake"), 1);
    EXPECT_TRUE(declared.undo_groups.empty());
    const pf::MaskDescription& square = newest.outcome.result.layers.at(0).masks.at(0);
    EXPECT_FALSE(square.expression.has_value());
    EXPECT_EQ(square.keyframes.size(), 6u);
    EXPECT_TRUE(newest.outcome.result.report->leaks.empty());
    EXPECT_TRUE(newest.outcome.result.report->refusals.empty());
}

// "Driver" drives vertex 1 of "Square"; "Follower", switched off, is told
// by the user to follow that vertex; "Own" addresses "Kept", whose path
// carries the user's expression.
constexpr const char* kFollowAndKeep = R"json({
  "composition": {"width": 120, "height": 80, "frame_rate": 10, "duration": 3},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Square", "vertices": [{"x": 20, "y": 20}, {"x": 60, "y": 20}, {"x": 60, "y": 60}, {"x": 20, "y": 60}]},
              {"name": "Kept", "vertices": [{"x": 5, "y": 5}, {"x": 9, "y": 5}, {"x": 9, "y": 9}], "expression": "value"}],
    "effects": [
      {"effect": "Knotwell", "name": "Driver", "controls": {"Index": 0, "No": 1, "Point": [70, 15], "12": true}},
      {"effect": "Knotwell", "name": "Follower", "controls": {"Index": 0, "No": 0}},
      {"effect": "Knotwell", "name": "Own", "controls": {"Index": 1, "No": 0, "Point": [1, 1]}}]}],
  "steps": [
    {"set": {"effect": "Follower", "control": "No", "value": 1}},
    {"set": {"effect": "Own", "control": "12", "value": true}},
    {"render": "all"}
  ]})json";

TEST(NewestRelease, TheFollowSeesTheDrivenVertexAndTheUsersExpressionIsLeftAlone) {
    const PlayedRun newest = RunProjectText(kFollowAndKeep, "newest");
    const pf::LayerDescription& layer = newest.outcome.result.layers.at(0);
    const pf::EffectDescription& follower = layer.effects.at(1);
    for (const pf::ControlSetting& setting : follower.controls) {
        if (setting.control == model::ControlRef(std::string("Point"))) {
            EXPECT_EQ(std::get<pf::Point>(*setting.value).x, 70);
            EXPECT_EQ(std::get<pf::Point>(*setting.value).y, 15);
        }
    }
    const std::string driven = layer.masks.at(0).expression.value_or("");
    EXPECT_TRUE(driven.starts_with(kPathExpressionMark));
    EXPECT_NE(driven.find("drive(function () { return effect(\"Driver\"); }, 1, 1, false);"), std::string::npos);
    EXPECT_EQ(layer.masks.at(1).expression, "value");
    const auto& kept = newest.outcome.pictures.at(0).panels.at(0).masks.at(1).frames;
    EXPECT_EQ(kept.at(0).at(0).x, 5);

    const auto& messages = newest.outcome.result.report->messages;
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const pf::Message& message) {
        return message.text.find("has an expression of its own") != std::string::npos;
    }));
    EXPECT_TRUE(newest.outcome.result.report->leaks.empty());
}

}  // namespace
}  // namespace knotwell::test
