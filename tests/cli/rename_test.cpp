// The "rename" step: the user renames an instance in the Effect Controls
// panel, and the host rewrites the expressions of the layer that name it
// as effect("Old"), so that they keep reading it in the frames rendered
// after, with no change to any control; a name in single quotes is left,
// and then names no instance. Equal names find the topmost instance.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "headless_host/application/run_error.h"
#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/project_file/read_project.h"
#include "headless_host/project_file/write_project.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

// "Old" has its point keyed from (100, 10) to (100, 40); "Reader" adds
// (1, 0) to it in its point's expression. Vertex 1 of mask "A" is Old's
// point (read as `old_call` names it), that of mask "B" Reader's. The
// steps render frame 0, then take `steps`, then render frames 1 to 3.
std::string Project(const std::string& old_call, const std::string& steps) {
    return R"json({"host": {"release": "CC 2018"},
  "composition": {"width": 120, "height": 60, "frame_rate": 30, "duration": 4},
  "layers": [{"name": "Solid",
    "masks": [{"name": "A", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}],
               "expression": "var p = thisProperty.points(); p[1] = )json" +
           old_call + R"json(; createPath(p)"},
              {"name": "B", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}],
               "expression": "var p = thisProperty.points(); p[1] = effect(\"Reader\")(\"Point\"); createPath(p)"}],
    "effects": [{"effect": "Knotwell", "name": "Old",
                 "controls": {"Point": {"keyframes": [{"frame": 0, "value": [100, 10]},
                                                      {"frame": 3, "value": [100, 40]}]}}},
                {"effect": "Knotwell", "name": "Reader",
                 "controls": {"Point": {"value": [0, 0], "expression": "add(effect(\"Old\")(\"Point\"), [1, 0])"}}}]}],
  "steps": [{"render": {"frame": 0}}, )json" +
           steps + R"json(, {"render": {"from": 1, "to": 3}}]})json";
}

constexpr const char* kOldCall = R"(effect(\"Old\")(\"Point\"))";

application::RunOutcome RunDescription(const pf::ProjectDescription& description) {
    cli::Progress quiet(std::cerr, false);
    return application::RunProject(description, std::string(KNOTWELL_PLUGIN_DIR) + "/current", quiet);
}

pf::ProjectDescription Read(const std::string& text) {
    auto read = pf::ReadProject(text);
    EXPECT_TRUE(read.ok()) << pf::ToString(read.error()) << "\n" << text;
    return std::move(read).value();
}

// Vertex 1 of each mask at each rendered frame.
std::vector<std::vector<pf::Point>> SecondVertices(const application::RunOutcome& outcome) {
    std::vector<std::vector<pf::Point>> vertices;
    for (const pf::RenderedFrame& frame : outcome.shapes.at(0).frames) {
        std::vector<pf::Point>& masks = vertices.emplace_back();
        for (const std::vector<double>& mask : frame.masks) masks.push_back({mask.at(6), mask.at(7)});
    }
    return vertices;
}

// The names and expressions a result shows.
struct Shown {
    std::vector<std::string> names;
    std::vector<std::string> expressions;  // masks A and B, Reader's point
    bool operator==(const Shown&) const = default;
};

Shown ShownIn(const pf::ProjectDescription& result) {
    const pf::LayerDescription& layer = result.layers.at(0);
    Shown shown{{}, {*layer.masks.at(0).expression, *layer.masks.at(1).expression}};
    for (const pf::EffectDescription& effect : layer.effects) shown.names.push_back(effect.instance_name);
    for (const pf::ControlSetting& control : layer.effects.at(1).controls) {
        if (control.control == model::ControlRef{"Point"}) shown.expressions.push_back(*control.expression);
    }
    return shown;
}

std::string AExpression(const std::string& call) {
    return "var p = thisProperty.points(); p[1] = " + call + "; createPath(p)";
}

TEST(Rename, ExpressionsNamingTheInstanceKeepReadingItAfterTheRename) {
    const struct {
        std::string name;
        std::string literal;  // as a JSON text, and as the host writes it into the expressions
    } cases[] = {{"Lead", R"("Lead")"}, {"Zürich \"Ä\" \\ 東京", R"("Zürich \"Ä\" \\ 東京")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pf::ProjectDescription description = Read(
            Project(kOldCall, R"({"rename": {"effect": "Old", "name": )" + c.literal + "}}"));
        const application::RunOutcome outcome = RunDescription(description);

        const std::vector<std::vector<pf::Point>> vertices = SecondVertices(outcome);
        ASSERT_EQ(vertices.size(), 4u);
        for (std::size_t frame = 0; frame < vertices.size(); ++frame) {
            const double y = 10 + 10 * static_cast<double>(frame);
            EXPECT_EQ(vertices[frame], (std::vector<pf::Point>{{100, y}, {101, y}})) << "frame " << frame;
        }
        const std::string call = "effect(" + c.literal + ")(\"Point\")";
        const Shown shown = ShownIn(outcome.result);
        EXPECT_EQ(
            shown,
            (Shown{{c.name, "Reader"},
                   {AExpression(call), AExpression("effect(\"Reader\")(\"Point\")"), "add(" + call + ", [1, 0])"}}));
        // Read back as a project, the result builds the same names and
        // texts, and its expressions find their instances.
        pf::ProjectDescription again = Read(pf::WriteProject(outcome.result));
        again.steps = {description.steps.front()};
        EXPECT_EQ(ShownIn(RunDescription(again).result), shown);
    }
}

// A name in single quotes is left as it was, and names no instance after
// the rename: the run stops at the first frame that evaluates it.
TEST(Rename, ANameInSingleQuotesIsLeftAndNoLongerFound) {
    try {
        RunDescription(Read(Project(R"(effect('Old')(\"Point\"))", R"({"rename": {"effect": 0, "name": "Lead"}})")));
        ADD_FAILURE() << "the run went on";
    } catch (const application::RunError& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "steps[2]: layer \"Solid\", mask \"A\", at 0.0333333 s (frame 1): no effect on layer \"Solid\" is named "
            "\"Old\", in the legacy ExtendScript engine (ECMAScript 3)");
    }
}

// An expression that fails after the rename is named with the instance's
// new name.
TEST(Rename, AFailureAfterTheRenameNamesTheInstanceByItsNewName) {
    try {
        RunDescription(Read(R"json({"composition": {"width": 40, "height": 30, "frame_rate": 30, "duration": 3},
          "layers": [{"name": "Solid", "masks": [{"vertices": [{"x": 1, "y": 2}, {"x": 20, "y": 20}]}],
                      "effects": [{"effect": "Knotwell", "name": "Old",
                                   "controls": {"Point": {"value": [1, 2], "expression": "time > 0 ? nothing : value"}}}]}],
          "steps": [{"render": {"frame": 0}}, {"rename": {"effect": "Old", "name": "Lead"}}, {"render": {"frame": 1}}]})json"));
        ADD_FAILURE() << "the run went on";
    } catch (const application::RunError& error) {
        EXPECT_EQ(
            std::string(error.what())
                .rfind("steps[2]: layer \"Solid\", effect \"Lead\", control \"Point\", at 0.0333333 s (frame 1): ", 0),
            0u)
            << error.what();
    }
}

// Renamed to the name of an instance above it, Reader is not found by that
// name: the topmost is, also by the expression of B that named Reader.
TEST(Rename, EqualNamesFindTheTopmostInstance) {
    const application::RunOutcome outcome = RunDescription(
        Read(Project(kOldCall, R"({"rename": {"effect": "Reader", "name": "Old"}})")));
    const std::vector<std::vector<pf::Point>> vertices = SecondVertices(outcome);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0], (std::vector<pf::Point>{{100, 10}, {101, 10}}));
    for (std::size_t frame = 1; frame < vertices.size(); ++frame) {
        const double y = 10 + 10 * static_cast<double>(frame);
        EXPECT_EQ(vertices[frame], (std::vector<pf::Point>{{100, y}, {100, y}})) << "frame " << frame;
    }
    EXPECT_EQ(ShownIn(outcome.result).names, (std::vector<std::string>{"Old", "Old"}));
}

}  // namespace
}  // namespace knotwell::test
