// A project file is a saved project opened: each effect it lists is set up
// again once its controls are set, before it shows them; an effect a step
// applies comes as a user applies it.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/host.h"
#include "headless_host/project_file/read_project.h"
#include "vertex_editor/params.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

constexpr const char* kProject = R"json({
  "composition": {"width": 64, "height": 64, "frame_rate": 30, "duration": 2},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Box", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}]}],
    "effects": [{"effect": "Knotwell", "controls": {"No": 2}}]}],
  "steps": [{"apply": {"effect": "Knotwell"}}]})json";

TEST(ProjectOpening, EachListedEffectIsSetUpAgainWithItsControlsBeforeItShowsThem) {
    const auto read = pf::ReadProject(kProject);
    ASSERT_TRUE(read.ok()) << pf::ToString(read.error());
    std::vector<std::string> commands;
    double no_at_resetup = -1;
    application::HostProbe probe;
    probe.prepare = [&](host::Host& host) {
        host.WatchCommands({[&](PF_Cmd cmd, long) {
                                if (cmd != PF_Cmd_SEQUENCE_RESETUP) return;
                                const model::Effect& effect = host.project().composition().layers.at(0).effects.at(0);
                                no_at_resetup = std::get<double>(effect.params.at(kKnotwellNo - 1).stream.ValueAt(0));
                            },
                            [&](const host::CommandRecord& record) {
                                if (record.effect == "Knotwell" && record.cmd != PF_Cmd_GLOBAL_SETUP &&
                                    record.cmd != PF_Cmd_GLOBAL_SETDOWN && record.cmd != PF_Cmd_SEQUENCE_SETDOWN) {
                                    commands.push_back(host::CommandName(record.cmd));
                                }
                            },
                            {}});
    };
    cli::Progress quiet(std::cerr, false);
    application::RunProject(read.value(), std::string(KNOTWELL_PLUGIN_DIR) + "/current", quiet, probe);
    const std::vector<std::string> expected = {
        // The listed one, opened.
        "PF_Cmd_PARAMS_SETUP", "PF_Cmd_SEQUENCE_SETUP", "PF_Cmd_SEQUENCE_RESETUP", "PF_Cmd_UPDATE_PARAMS_UI",
        // The applied one.
        "PF_Cmd_PARAMS_SETUP", "PF_Cmd_SEQUENCE_SETUP", "PF_Cmd_UPDATE_PARAMS_UI",
        // Both shown in the Effect Controls panel as the run ends.
        "PF_Cmd_UPDATE_PARAMS_UI", "PF_Cmd_UPDATE_PARAMS_UI"};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(no_at_resetup, 2);
}

// A project saved with Knotwell's earlier text on a mask (the instance
// passed to a function of its own as a plain string, the path read from
// value) opens with the text in today's form.
TEST(ProjectOpening, KnotwellsEarlierPathExpressionIsWrittenAnewWhenTheProjectOpens) {
    const std::string earlier =
        "// Knotwell drives this path from the controls of the Knotwell effects below; it is written again "
        "whenever they change.\\nvar points = value.points();\\ndrive(\\\"Tip\\\", 1, 1, false);";
    const auto read = pf::ReadProject(R"json({"host": {"release": "CC 2018"},
  "composition": {"width": 64, "height": 64, "frame_rate": 30, "duration": 2},
  "layers": [{"name": "Solid",
    "masks": [{"name": "Box", "vertices": [{"x": 10, "y": 10}, {"x": 20, "y": 10}, {"x": 20, "y": 20}],
               "expression": ")json" + earlier +
                                      R"json("}],
    "effects": [{"effect": "Knotwell", "name": "Tip", "controls": {"12": true, "Index": 0, "No": 1, "Point": [30, 5]}}]}],
  "steps": [{"render": "all"}]})json");
    ASSERT_TRUE(read.ok()) << pf::ToString(read.error());
    cli::Progress quiet(std::cerr, false);
    const application::RunOutcome outcome = application::RunProject(
        read.value(), std::string(KNOTWELL_PLUGIN_DIR) + "/current", quiet);
    const std::string text = outcome.result.layers.at(0).masks.at(0).expression.value_or("");
    EXPECT_NE(text.find("effect(\"Tip\")"), std::string::npos) << text;
    EXPECT_EQ(text.find("value.points()"), std::string::npos) << text;
    const auto& shape = outcome.pictures.at(0).panels.at(0).masks.at(0).frames.at(0);
    EXPECT_EQ(shape.at(1).x, 30);
    EXPECT_EQ(shape.at(1).y, 5);
}

}  // namespace
}  // namespace knotwell::test
