// Every JSON example of docs/project-format.md, taken from the page as it
// stands and run: the small complete project in each release, and each
// fragment inside a project or against the small project's results. A
// block the table below does not know fails the test, so no example goes
// unrun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "headless_host/project_file/read_project.h"
#include "headless_host/project_file/write_project.h"
#include "tests/cli/example_runs.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

const std::filesystem::path kProjectFormat = std::filesystem::path(KNOTWELL_DOCS_DIR) / "project-format.md";

// The text of every ```json block, in the page's order.
std::vector<std::string> JsonBlocks() {
    const std::string page = ReadFile(kProjectFormat);
    constexpr std::string_view kOpen = "```json\n", kClose = "```";
    std::vector<std::string> blocks;
    for (std::size_t at = page.find(kOpen); at != std::string::npos; at = page.find(kOpen, at)) {
        at += kOpen.size();
        const std::size_t end = page.find(kClose, at);
        if (end == std::string::npos) break;
        blocks.push_back(page.substr(at, end - at));
        at = end + kClose.size();
    }
    return blocks;
}

const pf::EffectDescription& Named(const pf::LayerDescription& layer, const std::string& name) {
    const auto found = std::ranges::find(layer.effects, name, &pf::EffectDescription::instance_name);
    if (found == layer.effects.end()) throw std::out_of_range("no instance " + name);
    return *found;
}

const pf::ControlSetting& Control(const pf::EffectDescription& effect, const model::ControlRef& ref) {
    const auto found = std::ranges::find(effect.controls, ref, &pf::ControlSetting::control);
    if (found == effect.controls.end()) throw std::out_of_range("no control");
    return *found;
}

// "A small complete project": what the text under it says, in each release.
void RunSmallProject(const std::string& block) {
    const pf::MaskDescription stroke = pf::ReadProject(block).value().layers.at(0).masks.at(1);
    for (const std::string release : {"", "CC 2015", "newest"}) {
        SCOPED_TRACE(release.empty() ? "declared release" : release);
        const application::RunOutcome outcome = PlayProjectText(block, release);
        ASSERT_TRUE(outcome.result.report);
        EXPECT_EQ(outcome.renders.unsettled_frames, 0);
        EXPECT_EQ(outcome.result.report->messages, std::vector<pf::Message>{});
        EXPECT_EQ(outcome.result.report->info_panel,
                  (std::vector<std::string>{"Index:0", "Vertex:0-2, 1 passed over (driven)", "Index:1",
                                            "Vertex:0-1, 2 keys each"}));
        const pf::LayerDescription& layer = outcome.result.layers.at(0);
        std::vector<std::string> names;
        for (const pf::EffectDescription& effect : layer.effects) names.push_back(effect.instance_name);
        EXPECT_EQ(names, (std::vector<std::string>{"Apex", "Knotwell Maker", "Knotwell", "Knotwell 2", "Knotwell 3",
                                                   "Knotwell 4", "Knotwell Baker"}));
        const pf::EffectDescription& tip = Named(layer, "Apex");  // renamed
        EXPECT_EQ(Control(tip, "Symmetric").value, pf::ControlValue{true});
        EXPECT_EQ(Control(tip, "Tan In Angle").expression.value_or(""), "") << "control 8's expression is removed";
        EXPECT_EQ(layer.masks.at(1).keyframes, stroke.keyframes) << "the stroke keeps its two keyframes";
        // Every frame of the layer shows the stroke as its keys move it,
        // from (40, 120), (280, 120) at frame 0 to (40, 60), (280, 180) at
        // 29; where the render shows what the controls drive (not from
        // CC 2015 to CC 2017), the tip follows "Tip" from y 40 to 10.
        for (const pf::RenderedFrame& frame : outcome.shapes.at(0).frames) {
            const double f = frame.frame / 29.0;
            const std::vector<double>& shown = frame.masks.at(1);
            const double want[] = {40, 120 - 60 * f, 280, 120 + 60 * f};
            // Where the path expression drives the mask, it reads the path
            // through points(), rounded to four decimals.
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(shown.at(6 * (i / 2) + i % 2), want[i], 5e-5) << frame.frame;
            if (release != "CC 2015") {
                EXPECT_NEAR(frame.masks.at(0).at(1), 40 - 30 * f, 1e-4) << frame.frame;
            }
        }
    }
}

// A project around a fragment of the page: one layer of ten frames at 10
// frames a second with a triangle and a Knotwell driving its vertex 0, the
// fragment a field of the mask or a control of the Knotwell.
std::string Around(const std::string& mask_field, const std::string& control) {
    return R"({"composition": {"width": 100, "height": 100, "frame_rate": 10, "duration": 10},
  "layers": [{"name": "Solid",
    "masks": [{"name": "M", "vertices": [{"x": 10, "y": 20}, {"x": 60, "y": 20}, {"x": 30, "y": 60}])" +
           (mask_field.empty() ? "" : ", " + mask_field) + R"(}],
    "effects": [{"effect": "Knotwell", "controls": {"Index": 0, "12": true)" +
           (control.empty() ? "" : ", " + control) + R"(}}]}],
  "steps": [{"render": "all"}]})";
}

// The path expression: the mask moves right 30 pixels a second. Knotwell
// drives vertex 0 to its "Point", which the expression moves as well.
void RunPathExpression(const std::string& block) {
    const application::RunOutcome outcome = PlayProjectText(Around(block, R"("Point": [10, 20])"), "newest");
    ASSERT_EQ(outcome.shapes.at(0).frames.size(), 10u);
    for (const pf::RenderedFrame& frame : outcome.shapes.at(0).frames) {
        const double dx = 30 * frame.frame / 10.0;
        const std::vector<double>& shown = frame.masks.at(0);
        EXPECT_NEAR(shown.at(6), 60 + dx, 1e-9) << frame.frame;
        EXPECT_NEAR(shown.at(12), 30 + dx, 1e-9) << frame.frame;
    }
}

// Keyframes and an expression on "Point": the driven vertex goes from
// (10, 15) to (50, 15) over frames 0 to 9.
void RunControlKeyframes(const std::string& block) {
    for (const std::string release : {"", "newest"}) {
        SCOPED_TRACE(release.empty() ? "declared release" : release);
        const application::RunOutcome outcome = PlayProjectText(Around("", block), release);
        ASSERT_EQ(outcome.shapes.at(0).frames.size(), 10u);
        for (const pf::RenderedFrame& frame : outcome.shapes.at(0).frames) {
            EXPECT_NEAR(frame.masks.at(0).at(0), 10 + 40 * frame.frame / 9.0, 1e-4) << frame.frame;
            EXPECT_NEAR(frame.masks.at(0).at(1), 15, 1e-4) << frame.frame;
        }
    }
}

// A part of the small project's results, "..." standing for the rest:
// every member the excerpt gives is there, with its value, and the lists
// begin with the items it shows.
void ExpectExcerpt(const nlohmann::json& excerpt, const nlohmann::json& whole, const std::string& where) {
    if (excerpt.is_object()) {
        for (const auto& [key, value] : excerpt.items()) {
            ASSERT_TRUE(whole.contains(key)) << where << "." << key;
            ExpectExcerpt(value, whole.at(key), where + "." + key);
        }
    } else if (excerpt.is_array() && !(excerpt.size() == 2 && excerpt[0].is_number())) {
        ASSERT_GE(whole.size(), excerpt.size()) << where;
        for (std::size_t i = 0; i < excerpt.size(); ++i)
            ExpectExcerpt(excerpt[i], whole[i], where + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(excerpt, whole) << where;
    }
}

// Results of the small project, in the declared release.
struct SmallResults {
    nlohmann::json shapes;
    nlohmann::json result;
};

SmallResults SmallProjectResults() {
    const application::RunOutcome outcome = PlayProjectText(JsonBlocks().at(0));
    return {nlohmann::json::parse(pf::WriteShapes(outcome.shapes)),
            nlohmann::json::parse(pf::WriteProject(outcome.result))};
}

void CheckShapesExcerpt(const std::string& block) {
    // The excerpt's ", ..." stands for what it leaves out.
    std::string json = block;
    for (std::size_t at = json.find(", ..."); at != std::string::npos; at = json.find(", ...", at)) json.erase(at, 5);
    ExpectExcerpt(nlohmann::json::parse(json), SmallProjectResults().shapes, "shapes.json");
}

// A control as a result writes it: "Tan In" of "Tip", renamed "Apex".
void CheckControlExcerpt(const std::string& block) {
    const nlohmann::json tip = SmallProjectResults().result.at("layers").at(0).at("effects").at(0);
    ASSERT_EQ(tip.at("name"), "Apex");
    ExpectExcerpt(nlohmann::json::parse("{" + block + "}"), tip.at("controls"), "Tip");
}

TEST(DocsExamples, EveryJsonExampleOfTheProjectFormatRuns) {
    // One check per block, in the page's order.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> checks = {
        {"a small complete project", RunSmallProject},        {"a path expression", RunPathExpression},
        {"keyframes and an expression", RunControlKeyframes}, {"shapes.json", CheckShapesExcerpt},
        {"a control in a result", CheckControlExcerpt},
    };
    const std::vector<std::string> blocks = JsonBlocks();
    ASSERT_EQ(blocks.size(), checks.size()) << "a JSON block of " << kProjectFormat << " no check runs";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(checks[i].first);
        checks[i].second(blocks[i]);
    }
}

}  // namespace
}  // namespace knotwell::test
