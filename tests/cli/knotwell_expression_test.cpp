// Knotwell's path expression run by the host's expression engines: every
// form of instance, its controls keyframed or driven by expressions, on a
// closed, an open and a RotoBezier mask, gives the shapes the pre-render
// gives in the release the plug-ins declare, in each release and engine
// that drives the masks through the expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/project_file/read_project.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

constexpr double kTolerance = 0.001;  // px

// "Cart" moves vertex 1 of "Closed" by keys, with keyed tangents; "Polar"
// turns the in tangent of vertex 0 of "Open" by keys and lengthens its out
// tangent by an expression; "Sym" mirrors a tangent an expression turns on
// vertex 3 of "Closed"; "Roto" moves vertex 2 of the RotoBezier "Roto" by
// an expression.
std::string Project(const std::string& host, const std::string& steps = R"({"render": "all"})") {
    return R"json({)json" + host + R"json(
  "composition": {"width": 160, "height": 120, "frame_rate": 10, "duration": 12},
  "layers": [{"name": "Solid",
    "masks": [
      {"name": "Closed", "vertices": [{"x": 20, "y": 20, "in": [0, -5], "out": [0, 5]}, {"x": 70, "y": 20},
                                      {"x": 70, "y": 70, "in": [4, 0], "out": [-4, 0]}, {"x": 20, "y": 70}]},
      {"name": "Open", "open": true, "vertices": [{"x": 90, "y": 10}, {"x": 120, "y": 40}, {"x": 150, "y": 10}]},
      {"name": "Roto", "roto_bezier": true,
       "vertices": [{"x": 90, "y": 60}, {"x": 140, "y": 60}, {"x": 140, "y": 110}, {"x": 90, "y": 110}]}],
    "effects": [
      {"effect": "Knotwell", "name": "Cart", "controls": {"Index": 0, "No": 1, "12": true,
        "Point": {"keyframes": [{"frame": 0, "value": [70, 20]}, {"frame": 11, "value": [85, 35]}]},
        "Tan In": [-6, 0],
        "Tan Out": {"keyframes": [{"frame": 0, "value": [0, 6]}, {"frame": 11, "value": [3, 9]}]}}},
      {"effect": "Knotwell", "name": "Polar", "controls": {"Index": 1, "No": 0, "12": true, "Point": [90, 10],
        "Coordinate": "Polar", "Tan In Radius": 10,
        "Tan In Angle": {"keyframes": [{"frame": 0, "value": 0}, {"frame": 11, "value": 180}]},
        "Tan Out Radius": {"value": 5, "expression": "5 + time * 10"}, "Tan Out Angle": 45}},
      {"effect": "Knotwell", "name": "Sym", "controls": {"Index": 0, "No": 3, "12": true, "Point": [20, 70],
        "Coordinate": "Polar", "Symmetric": true, "Tan In Radius": 8,
        "Tan In Angle": {"value": 0, "expression": "time * 90"}}},
      {"effect": "Knotwell", "name": "Roto", "controls": {"Index": 2, "No": 2, "12": true,
        "Point": {"value": [140, 110], "expression": "[140 + 10 * Math.sin(time * 3), 110]"}}}]}],
  "steps": [)json" +
           steps + R"json(]})json";
}

application::RunOutcome Play(const std::string& host, const std::string& steps) {
    const auto read = pf::ReadProject(Project(host, steps));
    EXPECT_TRUE(read.ok()) << pf::ToString(read.error());
    cli::Progress quiet(std::cerr, false);
    const application::RunOutcome outcome = application::RunProject(
        read.value(), std::string(KNOTWELL_PLUGIN_DIR) + "/current", quiet);
    EXPECT_EQ(outcome.renders.unsettled_frames, 0);
    EXPECT_TRUE(outcome.result.report && outcome.result.report->leaks.empty());
    return outcome;
}

std::vector<pf::RenderedLayer> Shapes(const std::string& host) { return Play(host, R"({"render": "all"})").shapes; }

// The largest difference of any vertex component at any frame.
double LargestDifference(const std::vector<pf::RenderedLayer>& a, const std::vector<pf::RenderedLayer>& b) {
    double largest = 0;
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t l = 0; l < std::min(a.size(), b.size()); ++l) {
        EXPECT_EQ(a[l].frames.size(), b[l].frames.size());
        for (std::size_t f = 0; f < std::min(a[l].frames.size(), b[l].frames.size()); ++f) {
            const auto& ours = a[l].frames[f].masks;
            const auto& theirs = b[l].frames[f].masks;
            EXPECT_EQ(ours.size(), theirs.size());
            for (std::size_t m = 0; m < std::min(ours.size(), theirs.size()); ++m) {
                EXPECT_EQ(ours[m].size(), theirs[m].size());
                for (std::size_t i = 0; i < std::min(ours[m].size(), theirs[m].size()); ++i) {
                    largest = std::max(largest, std::fabs(ours[m][i] - theirs[m][i]));
                }
            }
        }
    }
    return largest;
}

TEST(KnotwellExpression, EveryFormDrivesAsThePreRenderDoesInEachReleaseAndEngine) {
    const std::vector<pf::RenderedLayer> declared = Shapes("");
    // Something moves: the keys, the expressions and the polar turn.
    ASSERT_EQ(declared.at(0).frames.size(), 12u);
    EXPECT_GT(LargestDifference({{"", {declared[0].frames.front()}, 0}}, {{"", {declared[0].frames.back()}, 0}}), 10);
    const char* const hosts[] = {
        R"("host": {"release": "CC 2018"},)",
        R"("host": {"release": "newest"},)",
    };
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        const double largest = LargestDifference(declared, Shapes(host));
        EXPECT_LE(largest, kTolerance);
        std::cout << "[ engines  ] " << host << " largest difference " << largest << " px" << std::endl;
    }
}

// The user renames "Cart" halfway, to a name that needs escaping and is
// not ASCII: the host rewrites effect("Cart") in Knotwell's text, and the
// frames after the rename follow the controls with no change to any.
TEST(KnotwellExpression, ARenamedInstanceKeepsDrivingWithNoControlChange) {
    const std::string steps = R"({"render": {"from": 0, "to": 4}},
        {"rename": {"effect": "Cart", "name": "Zürich \"Ä\" \\ 東京"}},
        {"render": {"from": 5, "to": 11}})";
    const std::vector<pf::RenderedLayer> declared = Play("", steps).shapes;
    for (const char* host : {R"("host": {"release": "CC 2018"},)", R"("host": {"release": "newest"},)"}) {
        SCOPED_TRACE(host);
        const application::RunOutcome renamed = Play(host, steps);
        EXPECT_LE(LargestDifference(declared, renamed.shapes), kTolerance);
        const std::string text = renamed.result.layers.at(0).masks.at(0).expression.value_or("");
        EXPECT_NE(text.find(R"(effect("Zürich \"Ä\" \\ 東京"))"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace knotwell::test
