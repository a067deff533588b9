// What `knotwell-host run` prints, writes and draws tells what the run did:
// the release played, the errors and messages, the files written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

const std::string kPlugins = KNOTWELL_PLUGIN_DIR;

// One Knotwell on a triangle, `steps` played.
std::string Project(const std::string& steps = R"({"render": {"frame": 0}})", const std::string& controls = "") {
    return R"({"composition": {"width": 64, "height": 48, "frame_rate": 24, "duration": 24},
      "layers": [{"name": "Solid", "pixels": {"solid": [40, 80, 120]},
        "masks": [{"name": "Tri", "vertices": [{"x": 10, "y": 10}, {"x": 50, "y": 10}, {"x": 30, "y": 40}]}],
        "effects": [{"effect": "Knotwell", "controls": {"Index": 0, "Point": [20, 5])" +
           controls + R"(}}]}],
      "steps": [)" +
           steps + "]}";
}

struct Ran {
    CommandResult command;
    std::string result;   // result.json
    std::string picture;  // picture.svg
};

Ran RunProject(const ScratchFolder& folder, const std::string& project, std::vector<std::string> options = {}) {
    const std::filesystem::path file = folder.Write("p.json", project);
    std::vector<std::string> args{"run", file.string(), "--out", (folder.path() / "out").string()};
    args.insert(args.end(), options.begin(), options.end());
    Ran ran{RunKnotwellHost(args), {}, {}};
    if (std::filesystem::exists(folder.path() / "out" / "result.json")) {
        ran.result = ReadFile(folder.path() / "out" / "result.json");
        ran.picture = ReadFile(folder.path() / "out" / "picture.svg");
    }
    return ran;
}

struct ReleaseCase {
    std::string name;
    std::string generation;  // the plug-ins' folder
    std::string release;     // --release
    std::string summary;     // a line of the summary
    std::string recorded;    // host.release in result.json
    std::string title;       // in the picture's title
};

class PlayedRelease : public ::testing::TestWithParam<ReleaseCase> {};

// The release of the other generation is said once, and the one played is
// recorded and drawn.
TEST_P(PlayedRelease, IsTheOneSummarisedRecordedAndDrawn) {
    const ReleaseCase& c = GetParam();
    const ScratchFolder folder;
    const Ran ran = RunProject(folder, Project(), {"--plugins", kPlugins + "/" + c.generation, "--release", c.release});
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    EXPECT_NE(ran.command.out.find("\n  " + c.summary + "\n"), std::string::npos) << ran.command.out;
    EXPECT_NE(ran.result.find("\"release\": \"" + c.recorded + "\""), std::string::npos) << ran.result;
    EXPECT_NE(ran.picture.find("layer &quot;Solid&quot;, in " + c.title), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayedRelease,
    ::testing::Values(
        ReleaseCase{"legacy_asked_current", "legacy", "CC 2018",
                    "release CC 2018 does not apply to these plug-ins (interface 12.x); playing their own, 6.5 "
                    "(interface 12.10)",
                    "6.5", "6.5 (interface 12.10)"},
        ReleaseCase{"current_asked_legacy", "current", "12.14",
                    "release 12.14 does not apply to these plug-ins (interface 13.x); playing their own, CS5 "
                    "(interface 13.0)",
                    "CS5", "CS5 (interface 13.0)"},
        ReleaseCase{"current_asked_current", "current", "cc2015", "release: CC 2015 (interface 13.9)", "CC 2015",
                    "CC 2015 (interface 13.9)"},
        ReleaseCase{"between_names", "current", "13.10", "release: CC 2015 (interface 13.10)", "13.10",
                    "CC 2015 (interface 13.10)"}),
    [](const auto& info) { return info.param.name; });

// A mask with the user's own expression that a switched-on Knotwell
// addresses: the instance says so as the project opens, in an error
// dialog, which the summary prints apart from the messages.
TEST(RunSummary, PrintsTheErrorsTheyShowedApartFromMessages) {
    const ScratchFolder folder;
    std::string project = Project(R"({"render": {"frame": 0}})", R"(, "ON": true)");
    project.replace(project.find(R"("name": "Tri", )"), 15, R"("name": "Tri", "expression": "value", )");
    const Ran ran = RunProject(folder, project, {"--release", "CC 2018"});
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    EXPECT_NE(ran.command.out.find("  1 error, 0 messages, "), std::string::npos) << ran.command.out;
    EXPECT_NE(ran.command.out.find("  error: Knotwell, PF_Cmd_SEQUENCE_RESETUP: The mask this Knotwell addresses has "
                                   "an expression of its own"),
              std::string::npos)
        << ran.command.out;
}

struct DrivenCase {
    std::string release;
    bool driven;  // the picture marks the vertex
};

class DrivenMarks : public ::testing::TestWithParam<DrivenCase> {};

// "ON" set, "Point" away from the vertex: the renders move it in the
// declared release (the pre-render writes it) and from CC 2018 (the path
// expression written as the project opens); from CC 2015 to CC 2017.1 they
// leave it until a user's change drives it, and the picture marks nothing
// (its legend aside).
TEST_P(DrivenMarks, OnlyWhatTheRendersShowedDriven) {
    const ScratchFolder folder;
    const std::vector<std::string> release = GetParam().release.empty()
                                                 ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"--release", GetParam().release};
    const Ran ran = RunProject(folder, Project(R"({"render": {"frame": 0}})", R"(, "ON": true)"), release);
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    EXPECT_EQ(ran.picture.find("r=\"4.2\" fill=") != std::string::npos, GetParam().driven) << GetParam().release;
}

INSTANTIATE_TEST_SUITE_P(Table, DrivenMarks,
                         ::testing::Values(DrivenCase{"", true}, DrivenCase{"CC 2015", false},
                                           DrivenCase{"CC 2018", true}));

// A frame rendered again replaces its file: the files are counted, and the
// renders beside them.
TEST(RunSummary, CountsTheFramesWrittenAsFiles) {
    const ScratchFolder folder;
    const Ran ran = RunProject(folder, Project(R"({"render": {"from": 0, "to": 2}}, {"render": {"frame": 1}})"));
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    const auto files = std::distance(std::filesystem::directory_iterator(folder.path() / "out" / "frames"),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 3);
    EXPECT_NE(ran.command.out.find("  wrote 3 frames as PNG in " + (folder.path() / "out" / "frames").string() +
                                   " (4 renders, a frame rendered again replacing its file)\n"),
              std::string::npos)
        << ran.command.out;
}

struct ControlCase {
    std::string name;
    std::string controls;  // after "Point"
    int exit_code;
    std::string err;  // in the error line; empty: none
};

class ControlNames : public ::testing::TestWithParam<ControlCase> {};

// As the panel shows them: the "ON" box by its label, in the result too;
// a miss lists the names there are.
TEST_P(ControlNames, AsThePanelShowsThem) {
    const ScratchFolder folder;
    const Ran ran = RunProject(folder, Project(R"({"render": {"frame": 0}})", GetParam().controls));
    EXPECT_EQ(ran.command.exit_code, GetParam().exit_code) << ran.command.err;
    EXPECT_NE(ran.command.err.find(GetParam().err), std::string::npos) << ran.command.err;
    if (ran.command.exit_code == 0) {
        EXPECT_NE(ran.result.find(R"("ON": {)"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlNames,
    ::testing::Values(ControlCase{"label", R"(, "ON": true)", 0, ""}, ControlCase{"index", R"(, "12": true)", 0, ""},
                      ControlCase{"miss", R"(, "On": true)", 2,
                                  "controls.On: Knotwell has no control named \"On\"; known: Index, No, Point, "
                                  "Coordinate, Tan In, Tan Out, Tan In Radius, Tan In Angle, Tan Out Radius, Tan Out "
                                  "Angle, Symmetric, ON"}),
    [](const auto& info) { return info.param.name; });

// The current time moved without a render: a set on a keyed control keys
// it there.
TEST(TimeStep, MovesTheCurrentTimeForTheStepsAfter) {
    const ScratchFolder folder;
    std::string project = Project(R"({"time": {"frame": 12}},
        {"set": {"effect": 0, "control": "Point", "value": [30, 30]}})");
    project.replace(project.find(R"("Point": [20, 5])"), 16,
                    R"("Point": {"keyframes": [{"frame": 0, "value": [20, 5]}, {"frame": 23, "value": [20, 9]}]})");
    const Ran ran = RunProject(folder, project);
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    EXPECT_NE(ran.result.find(R"({"frame": 12, "value": [30, 30]})"), std::string::npos) << ran.result;
    EXPECT_NE(ran.command.out.find("; 0 frames rendered"), std::string::npos) << ran.command.out;
}

// An expression failing part way names the time and the frame, and the
// frames rendered up to it are written, the one it failed in included.
TEST(FailingExpression, NamesTheFrameAndKeepsTheFramesBefore) {
    const ScratchFolder folder;
    std::string project = Project(R"({"render": "all"})");
    project.replace(project.find(R"("Point": [20, 5])"), 16,
                    R"("Point": {"value": [20, 5], "expression": "if (time >= 0.75) nothing(); value"})");
    const Ran ran = RunProject(folder, project);
    EXPECT_EQ(ran.command.exit_code, 2);
    EXPECT_NE(ran.command.err.find("steps[0]: layer \"Solid\", effect \"Knotwell\", control \"Point\", at 0.75 s "
                                   "(frame 18): "),
              std::string::npos)
        << ran.command.err;
    EXPECT_NE(ran.command.err.find("wrote the 19 frames rendered up to the error as PNG in"), std::string::npos)
        << ran.command.err;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "frames" / "1-0018.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "frames" / "1-0019.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "result.json"));
}

// The trace names the instance as the panel does, the command and the
// frame, marks where each frame begins and shows the vertex a mask write
// sets.
TEST(Trace, NamesTheInstanceCommandAndFrame) {
    const ScratchFolder folder;
    std::string project = Project(R"({"render": {"frame": 3}})", R"(, "ON": true)");
    project.replace(project.find(R"("effects": [)"), 12,
                    R"("effects": [{"effect": "Knotwell", "controls": {"No": 1}}, )");
    const Ran ran = RunProject(folder, project, {"--trace"});
    ASSERT_EQ(ran.command.exit_code, 0) << ran.command.err;
    for (const std::string line : {
             "trace: -- frame 3 (0.125 s) of layer \"Solid\" --\n",
             "trace: Knotwell \"Knotwell 2\" PF_Cmd_SMART_PRE_RENDER, frame 3: ",
             "trace: Knotwell \"Knotwell 2\" pre-render record's release function, frame 3: host_dispose_handle(set)",
             "AEGP_SetMaskOutlineVertexInfo(set, 0, {x 20, y 5, in [0, 0], out [0, 0]}) -> 0\n",
         }) {
        EXPECT_NE(ran.command.err.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace knotwell::test
