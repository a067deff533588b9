// The command line and every way a run is refused: one line naming the
// place, a non-zero exit code, and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "headless_host/cli/parser_conventions.h"
#include "headless_host/tests/test_effect_folder.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

// A project of one layer with one two-vertex mask, the given effects and
// steps.
std::string Project(const std::string& effects, const std::string& steps = "") {
    return R"({"composition": {"width": 100, "height": 80, "frame_rate": 30, "duration": 5},
               "layers": [{"masks": [{"vertices": [{"x": 10, "y": 20}, {"x": 60, "y": 20}]}],
                           "effects": [)" +
           effects + R"(]}], "steps": [)" + steps + "]}";
}

struct Case {
    const char* name;
    std::vector<std::string> args;  // "{dir}" stands for the scratch folder
    std::string project;            // written to {dir}/p.json when given
    int exit_code;
    std::string message;          // the error line, without "knotwell-host: "; empty for none
    std::string file = "p.json";  // where `project` is written in {dir}
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kKnotwell = R"({"effect": "Knotwell", "controls": {"Index": 0, "12": true}})";
const std::vector<std::string> kRun = {"run", "{dir}/p.json", "--out", "{dir}/out"};

std::vector<std::string> Run(std::vector<std::string> extra) {
    std::vector<std::string> args = kRun;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

const Case kCases[] = {
    {"help", {"--help"}, "", 0, ""},
    {"run_help", {"run", "--help"}, "", 0, ""},
    {"check_help", {"check", "--help"}, "", 0, ""},
    {"help_command", {"help"}, "", 0, ""},
    {"help_of_a_command", {"help", "check"}, "", 0, ""},
    {"no_command", {}, "", 2, "give a command, run, list, check or help (see knotwell-host --help)"},
    {"bad_command",
     {"bogus"},
     "",
     2,
     "unknown command 'bogus'; the commands are run, list, check, help (see knotwell-host --help)"},
    {"mistyped_command", {"lst"}, "", 2, "unknown command 'lst'; did you mean 'list'? (see knotwell-host --help)"},
    {"help_of_a_mistyped_command",
     {"help", "chek"},
     "",
     2,
     "help: unknown command 'chek'; did you mean 'check'? (see knotwell-host --help)"},
    {"mistyped_option",
     {"check", "--levl", "3", "x.so"},
     "",
     2,
     "check: unknown option '--levl'; did you mean '--level'? (see knotwell-host check --help)"},
    {"mistyped_option_of_run", Run({"--plugns", "{dir}"}), "", 2,
     "run: unknown option '--plugns'; did you mean '--plugins'? (see knotwell-host run --help)"},
    {"unknown_option", {"list", "--colour"}, "", 2, "list: unknown option '--colour' (see knotwell-host list --help)"},
    {"no_project", {"run"}, "", 2, "PROJECT is required (see knotwell-host run --help)"},
    // Every number's range in words, the number as typed, never a screenful.
    {"timeout_zero",
     {"check", "--timeout", "0", "x.so"},
     "",
     2,
     "--timeout: 0 is not in 1 to 3600 (see knotwell-host check --help)"},
    {"timeout_huge",
     {"check", "--timeout", std::string(300, '9'), "x.so"},
     "",
     2,
     "--timeout: " + std::string(24, '9') +
         "... (300 bytes in all) is not in 1 to 3600 (see knotwell-host check "
         "--help)"},
    {"timeout_not_a_number",
     {"check", "--timeout", "1.5", "x.so"},
     "",
     2,
     "--timeout: 1.5 is not a whole number from 1 to 3600 (see knotwell-host check --help)"},
    {"level_too_high",
     {"check", "--level", "11", "x.so"},
     "",
     2,
     "--level: 11 is not in 1 to 10 (see knotwell-host check --help)"},
    {"level_negative",
     {"check", "--level", "-3", "x.so"},
     "",
     2,
     "--level: -3 is not in 1 to 10 (see knotwell-host check --help)"},
    // What check and list are given, told apart before anything is read.
    {"check_missing_library",
     {"check", "{dir}/Knotwell.so"},
     "",
     2,
     "cannot read {dir}/Knotwell.so: No such file or directory"},
    {"check_a_folder", {"check", "{dir}"}, "", 2, "{dir} is a folder: give check the library files in it ({dir}/*.so)"},
    {"check_a_windows_library",
     {"check", "{dir}/Knotwell.aex"},
     "MZ",
     2,
     "{dir}/Knotwell.aex is a Windows library; this knotwell-host runs Linux libraries (.so)",
     "Knotwell.aex"},
    {"list_missing_folder",
     {"list", "--plugins", "{dir}/none"},
     "",
     2,
     "cannot open the plug-in folder {dir}/none: No such file or directory"},
    {"list_a_file",
     {"list", "--plugins", "{dir}/p.json"},
     "{}",
     2,
     "{dir}/p.json is a file, not a folder: give --plugins the folder that holds the libraries"},
    {"list_windows_libraries",
     {"list", "--plugins", "{dir}"},
     "MZ",
     2,
     "{dir} holds Windows libraries (.aex); this knotwell-host runs Linux libraries (.so)",
     "Knotwell.aex"},
    {"missing_file", kRun, "", 2, "cannot read {dir}/p.json: no such file"},
    // A read that fails says the system's reason.
    {"unreadable_file",
     {"run", "/proc/self/mem", "--out", "{dir}/out"},
     "",
     2,
     "cannot read /proc/self/mem: Input/output error"},
    {"project_is_a_folder",
     {"run", "{dir}", "--out", "{dir}/out"},
     "",
     2,
     "cannot read {dir}: it is a folder, not a file"},
    {"malformed_json", kRun, "{\n  \"composition\": }", 2,
     "{dir}/p.json: line 2, column 18: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
     "literal"},
    {"unknown_field", kRun, R"({"colour": 1})", 2,
     "{dir}/p.json: colour: unknown field; known here: host, composition, layers, steps, plugins, messages, "
     "info_panel, host_calls, leaks, refusals"},
    {"bit_depth", kRun, R"({"composition": {"width": 9, "height": 9, "frame_rate": 30, "duration": 5, "bit_depth": 12},
         "layers": [{}]})",
     2, "{dir}/p.json: composition.bit_depth: expected 8, 16 or 32 bits a channel, got 12"},
    {"vertex_shape", kRun,
     R"({"composition": {"width": 9, "height": 9, "frame_rate": 30, "duration": 5},
         "layers": [{"masks": [{"vertices": [{"x": 1, "y": 2, "in": [1, 2, 3]}]}]}]})",
     2, "{dir}/p.json: layers[0].masks[0].vertices[0].in: expected a point [x, y], got a list of 3"},
    {"unknown_effect", kRun, Project(R"({"effect": "Knotwel"})"), 2,
     "layers[0].effects[0].effect: no installed effect is named \"Knotwel\"; installed: Knotwell, Knotwell "
     "Baker, Knotwell Maker"},
    {"unknown_control", kRun, Project(R"({"effect": "Knotwell", "controls": {"Pont": [1, 2]}})"), 2,
     "layers[0].effects[0].controls.Pont: Knotwell has no control named \"Pont\"; known: Index, No, Point, "
     "Coordinate, Tan In, Tan Out, Tan In Radius, Tan In Angle, Tan Out Radius, Tan Out Angle, Symmetric, ON"},
    {"control_index_out_of_range", kRun, Project(R"({"effect": "Knotwell", "controls": {"13": true}})"), 2,
     "layers[0].effects[0].controls[\"13\"]: Knotwell has controls 1 to 12, not 13"},
    {"value_shape", kRun, Project(R"({"effect": "Knotwell", "controls": {"Point": 3}})"), 2,
     "layers[0].effects[0].controls.Point: expected a point [x, y], got the number 3"},
    {"value_out_of_range", kRun, Project(R"({"effect": "Knotwell", "controls": {"Index": -2}})"), 2,
     "layers[0].effects[0].controls.Index: expected a whole number from -1 to 10000, got the number -2"},
    {"point_beyond_fixed_range", kRun, Project(R"({"effect": "Knotwell", "controls": {"Point": [40000, 2]}})"), 2,
     "layers[0].effects[0].controls.Point: the point [40000, 2] lies beyond what a point control holds at this "
     "resolution: coordinates within +-32768"},
    {"popup_item", kRun, Project(R"({"effect": "Knotwell", "controls": {"Coordinate": "Polr"}})"), 2,
     "layers[0].effects[0].controls.Coordinate: expected an item number from 1 to 2 or one of \"Cartesian\", "
     "\"Polar\", got the text \"Polr\""},
    {"keyframes_on_still_control", kRun,
     Project(R"({"effect": "Knotwell", "controls": {"No": {"keyframes": [{"frame": 0, "value": 1}]}}})"), 2,
     "layers[0].effects[0].controls.No.keyframes: \"No\" holds one value for the whole layer and cannot have "
     "keyframes"},
    {"effect_position_out_of_range", kRun, Project(kKnotwell, R"({"set": {"effect": 1, "control": 2, "value": 1}})"), 2,
     "steps[0].set.effect: layer \"Layer 1\" has 1 effect; positions go from 0 to 0"},
    {"unknown_instance", kRun, Project(kKnotwell, R"({"execute": "Knotwell 2"})"), 2,
     "steps[0].execute: no effect on layer \"Layer 1\" is named \"Knotwell 2\""},
    {"rename_to_nothing", kRun, Project(kKnotwell, R"({"rename": {"effect": 0, "name": ""}})"), 2,
     "steps[0].rename.name: an effect's name cannot be empty"},
    {"rename_past_the_panel", kRun,
     Project(kKnotwell, R"({"rename": {"effect": "Knotwell", "name": ")" + std::string(256, 'x') + "\"}}"), 2,
     "steps[0].rename.name: an effect's name takes at most 255 characters, not 256"},
    {"name_past_the_panel", kRun, Project(R"({"effect": "Knotwell", "name": ")" + std::string(300, 'x') + "\"}"), 2,
     "layers[0].effects[0].name: an effect's name takes at most 255 characters, not 300"},
    {"rename_unknown_instance", kRun, Project(kKnotwell, R"({"rename": {"effect": "Tip", "name": "Top"}})"), 2,
     "steps[0].rename.effect: no effect on layer \"Layer 1\" is named \"Tip\""},
    {"nothing_to_execute", kRun, Project(kKnotwell, R"({"execute": "Knotwell"})"), 2,
     "steps[0].execute: \"Knotwell\" has no control with an \"Execute\" item"},
    {"broken_expression", kRun,
     Project(kKnotwell, R"({"set": {"effect": 0, "control": "Point", "expression": "value +* 2"}},
                           {"render": "all"})"),
     2,
     "steps[0]: layer \"Layer 1\", effect \"Knotwell\", control \"Point\", at 0 s (frame 0): SyntaxError: parse error "
     "(line 1, end of "
     "input), in the legacy ExtendScript engine (ECMAScript 3)"},
    {"expression_beyond_fixed_range", kRun,
     Project(kKnotwell, R"({"set": {"effect": 0, "control": "Point", "expression": "[value[0], -1e6]"}},
                           {"render": "all"})"),
     2,
     "steps[0]: layer \"Layer 1\", effect \"Knotwell\", control \"Point\", at 0 s (frame 0): the point [0, -1e+06] "
     "lies beyond what a "
     "point control holds at this resolution: coordinates within +-32768"},
    {"expression_cycle", kRun,
     Project(kKnotwell, R"js({"set": {"effect": 0, "control": 3, "expression": "effect(\"Knotwell\")(3)"}},
                             {"render": {"frame": 0}})js"),
     2,
     "steps[0]: layer \"Layer 1\", effect \"Knotwell\", control \"Point\", at 0 s (frame 0): "
     "effect(\"Knotwell\")(\"Point\") is "
     "itself waiting for this expression: the expressions read one another in a cycle, in the legacy ExtendScript "
     "engine (ECMAScript 3)"},
    {"missing_plugin_folder", Run({"--plugins", "{dir}/none"}), Project(kKnotwell), 2,
     "cannot open the plug-in folder {dir}/none: No such file or directory"},
    // The output folder is checked before the plug-ins are even looked for.
    {"output_folder_of_other_files",
     {"run", "{dir}/p.json", "--out", "{dir}", "--plugins", "{dir}/none"},
     Project(kKnotwell),
     2,
     "the output folder {dir} holds \"p.json\", which no run wrote: give a new or empty folder, or one of earlier "
     "results"},
    {"unwritable_output_folder",
     {"run", "{dir}/p.json", "--out", "{dir}/p.json/out"},
     Project(kKnotwell),
     2,
     "cannot make the output folder {dir}/p.json/out: Not a directory"},
};

std::string Expand(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ExitsWithOneClearLineAndWritesNothingOnFailure) {
    const Case& c = GetParam();
    const ScratchFolder folder;
    const std::string dir = folder.path().string();
    if (!c.project.empty()) folder.Write(c.file, c.project);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Expand(arg, dir));

    const CommandResult result = RunKnotwellHost(args);

    EXPECT_EQ(result.exit_code, c.exit_code);
    if (c.message.empty()) {
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Usage:"), std::string::npos);
    } else {
        EXPECT_EQ(result.err, "knotwell-host: " + Expand(c.message, dir) + "\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "result.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "picture.svg"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One instance's expression cannot change what another's gives, nor its
// own next evaluation: the driven vertex lands where its own expression
// puts it, and a counter kept in a global does not keep the frame from
// settling. In the JavaScript engine, which has the ES5 built-in used.
TEST(CommandLine, ExpressionsOfInstancesShareNothing) {
    const ScratchFolder folder;
    folder.Write("p.json", R"({"host": {"release": "newest"},
        "composition": {"width": 100, "height": 80, "frame_rate": 30, "duration": 3},
        "layers": [{"masks": [{"vertices": [{"x": 1, "y": 2}, {"x": 50, "y": 50}]}],
                    "effects": [
          {"effect": "Knotwell", "controls": {"Index": 0, "No": 1, "12": true, "Point": {"value": [50, 50],
           "expression": "Object.defineProperty(this, 'offset', {value: 1000, configurable: false}); value"}}},
          {"effect": "Knotwell", "controls": {"Index": 0, "No": 0, "12": true, "Point": {"value": [2, 2],
           "expression": "offset = 5; this.n = (typeof n == 'number' ? n : 0) + 1; [value[0] + offset, value[1] + n - 1]"}}}]}],
        "steps": [{"render": "all"}]})");
    const CommandResult run = RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("3 frames rendered\n"), std::string::npos) << run.out;  // all settled
    EXPECT_NE(ReadFile(folder.path() / "out" / "shapes.json").find(R"({"x": 7, "y": 2, "in")"), std::string::npos);
}

// Two instances in a loop, one following the vertex the other drives one
// pixel past it: no frame settles, and the summary names the two.
TEST(CommandLine, AFrameThatDoesNotSettleNamesTheInstancesThatStillChangeIt) {
    const ScratchFolder folder;
    folder.Write("p.json", R"json({"composition": {"width": 100, "height": 80, "frame_rate": 30, "duration": 3},
        "layers": [{"masks": [{"vertices": [{"x": 10, "y": 20}, {"x": 60, "y": 20}]}],
                    "effects": [
          {"effect": "Knotwell", "name": "Follower", "controls": {"Index": 0, "No": 1}},
          {"effect": "Knotwell", "name": "Pusher", "controls": {"Index": 0, "No": 1, "12": true,
           "Point": {"value": [60, 20], "expression": "add(effect(\"Follower\")(\"Point\"), [1, 0])"}}}]}],
        "steps": [{"render": "all"}]})json");
    const CommandResult run = RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("3 frames rendered (3 did not settle: \"Follower\", \"Pusher\" still changed the "
                           "project after 10 passes)\n"),
              std::string::npos)
        << run.out;
}

// The version the property lists carry (525825: 1.0.0, release, build 1);
// ./knotwell release names the archive and the installer with it.
TEST(CommandLine, VersionIsTheReleaseVersion) {
    for (const char* flag : {"--version", "-V"}) {
        const CommandResult result = RunKnotwellHost({flag});
        EXPECT_EQ(result.exit_code, 0) << flag;
        EXPECT_EQ(result.out, "knotwell-host 1.0.0\n") << flag;
        EXPECT_EQ(result.err, "") << flag;
    }
}

// `help COMMAND` is COMMAND's --help, whose usage line starts with the
// program's name; every help ends with the exit statuses.
TEST(CommandLine, HelpOfACommandIsItsHelpOption) {
    const struct {
        std::string command;
        std::string usage;
    } cases[] = {
        {"", "Usage: knotwell-host [OPTIONS] [SUBCOMMAND]"},
        {"run", "Usage: knotwell-host run [OPTIONS] PROJECT"},
        {"list", "Usage: knotwell-host list [OPTIONS]"},
        {"check", "Usage: knotwell-host check [OPTIONS] PLUGIN..."},
    };
    for (const auto& c : cases) {
        const CommandResult help = RunKnotwellHost(c.command.empty() ? std::vector<std::string>{"help"}
                                                                     : std::vector<std::string>{"help", c.command});
        const CommandResult option = RunKnotwellHost(c.command.empty() ? std::vector<std::string>{"--help"}
                                                                       : std::vector<std::string>{c.command, "--help"});
        EXPECT_EQ(help.out, option.out) << c.command;
        EXPECT_NE(help.out.find(c.usage), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("  3  a failure of knotwell-host itself"), std::string::npos) << c.command;
    }
}

// CLI11 built for Windows takes `/home/me/p.json` for an option named
// "home/me/p.json"; knotwell-host's parser takes it for the path it is,
// while `-` and `--` still start options.
TEST(CommandLine, OnlyDashesStartOptionsWhereCli11TakesSlashesToo) {
    CLI::App app;
    app.allow_windows_style_options();  // CLI11's default in a Windows build
    std::string project;
    std::string out;
    CLI::App* run = app.add_subcommand("run");
    run->add_option("PROJECT", project)->required();
    run->add_option("--out", out);
    cli::ParseArguments(app, {"run", "/home/me/p.json", "--out", "/tmp/out"});
    EXPECT_EQ(project, "/home/me/p.json");
    EXPECT_EQ(out, "/tmp/out");
}

// --trace shows each host call with the effect and command that made it,
// its arguments and what it returned; the run's summary names what the host did not
// serve, and result.json lists the plug-ins loaded.
TEST(CommandLine, TraceShowsEveryHostCallWithItsResult) {
    const ScratchFolder folder;
    folder.Write("p.json", R"({"composition": {"width": 60, "height": 40, "frame_rate": 30, "duration": 2},
        "layers": [{"masks": [{"vertices": [{"x": 1, "y": 2}, {"x": 50, "y": 30}]}],
                    "effects": [{"effect": "Knotwell", "controls": {"Index": 0}}]}],
        "steps": [{"render": "all"}]})");
    const CommandResult run = RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string(), "--trace"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("trace: Knotwell PF_Cmd_GLOBAL_SETUP: AcquireSuite(\"PF Handle Suite\", 2, set) -> 0\n"),
              std::string::npos);
    EXPECT_NE(
        run.err.find("trace: Knotwell \"Knotwell\" PF_Cmd_SMART_RENDER, frame 1: checkout_output(set, set) -> 0\n"),
        std::string::npos);
    EXPECT_EQ(run.out.find("refused: "), std::string::npos) << run.out;
    const std::string result = ReadFile(folder.path() / "out" / "result.json");
    EXPECT_NE(result.find(R"("interface": "13.0")"), std::string::npos);
    EXPECT_NE(result.find(R"("refusals": [])"), std::string::npos);
}

// A plug-in writing past its output image ends the run at once, with one
// line naming it, the command and the image, instead of a bare crash.
TEST(CommandLineDeathTest, AWriteOutsideAnImageIsNamed) {
    const ScratchFolder folder;
    host::Install(folder.path(), host::SmartTestEffectPropertyList("Overruns"), OVERRUNS_EFFECT_PATH);
    folder.Write("p.json", R"({"composition": {"width": 8, "height": 6, "frame_rate": 30, "duration": 2},
        "layers": [{"effects": [{"effect": "Overruns"}]}], "steps": [{"render": "all"}]})");
    EXPECT_EXIT(RunKnotwellHost({"run", (folder.path() / "p.json").string(), "--plugins", folder.path().string(),
                                 "--out", (folder.path() / "out").string()}),
                testing::KilledBySignal(SIGSEGV),
                "knotwell-host: Overruns PF_Cmd_SMART_RENDER: wrote outside a 8x6 image, 0 bytes after its end");
}

// A run that finishes with a fault of its plug-ins, a leak here, ends with
// the findings' exit code after writing its results.
TEST(CommandLine, ARunWhosePlugInLeaksEndsWithFindings) {
    const ScratchFolder folder;
    host::Install(folder.path(), host::SmartTestEffectPropertyList("Leaks"), LEAKS_EFFECT_PATH);
    folder.Write("p.json", R"({"composition": {"width": 8, "height": 6, "frame_rate": 30, "duration": 2},
        "layers": [{"effects": [{"effect": "Leaks"}]}], "steps": [{"render": {"frame": 0}}]})");
    const CommandResult run = RunKnotwellHost({"run", (folder.path() / "p.json").string(), "--plugins",
                                               folder.path().string(), "--out", (folder.path() / "out").string()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.out.find("leaks: 1\n"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "result.json"));
}

TEST(CommandLine, ListsTheInstalledEffectsOfAFolder) {
    const std::string folder = std::string(KNOTWELL_PLUGIN_DIR) + "/legacy";
    const CommandResult result = RunKnotwellHost({"list", "--plugins", folder});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("plug-ins in " + folder + ":\n")) << result.out;
    for (const char* name : {"Knotwell ", "Knotwell Maker", "Knotwell Baker"}) {
        EXPECT_NE(result.out.find(name), std::string::npos) << name;
    }
    EXPECT_NE(result.out.find("12.10 (legacy)"), std::string::npos);
    EXPECT_NE(result.out.find(" KnotwellMaker.so\n"), std::string::npos) << result.out;
}

// Without --plugins, the folders listed are named: the build's two.
TEST(CommandLine, ListNamesTheDefaultFolders) {
    const CommandResult result = RunKnotwellHost({"list"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const char* generation : {"current", "legacy"}) {
        EXPECT_NE(result.out.find("plug-ins in " + std::string(KNOTWELL_PLUGIN_DIR) + "/" + generation + ":\n"),
                  std::string::npos)
            << result.out;
    }
}

// A library renamed shows its file beside its effect's name; one without
// its property list is named with where the list must lie; a folder of
// neither says it holds no libraries.
// A release of the other generation is said not to apply, once, under the
// libraries it does not apply to; of theirs, it is the one they run in.
TEST(CommandLine, ListSaysWhichReleaseEachRunsIn) {
    const std::string plugins = KNOTWELL_PLUGIN_DIR;
    const CommandResult legacy = RunKnotwellHost({"list", "--plugins", plugins + "/legacy", "--release", "CC 2018"});
    EXPECT_EQ(legacy.exit_code, 0);
    EXPECT_TRUE(
        legacy.out.ends_with("  6.5 (interface 12.10)  KnotwellMaker.so\n"
                             "release CC 2018 (interface 13.15) does not apply to the plug-ins of interface "
                             "12.x: they run in their own\n"))
        << legacy.out;
    const CommandResult current = RunKnotwellHost({"list", "--plugins", plugins + "/current", "--release", "CC 2018"});
    EXPECT_TRUE(current.out.ends_with("  CC 2018 (interface 13.15)  KnotwellMaker.so\n")) << current.out;
}

TEST(CommandLine, ListShowsEachLibrarysFile) {
    const ScratchFolder folder;
    const std::string dir = folder.path().string();
    std::filesystem::rename(host::Install(folder.path(), host::SmartTestEffectPropertyList("Tip")),
                            folder.path() / "Renamed.so");
    std::filesystem::rename(folder.path() / "Tip.pipl", folder.path() / "Renamed.pipl");
    std::filesystem::copy_file(HOST_TEST_EFFECT_PATH, folder.path() / "Bare.so");

    const CommandResult listed = RunKnotwellHost({"list", "--plugins", dir});
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_TRUE(listed.out.find("\nTip ") != std::string::npos && listed.out.ends_with(" Renamed.so\n")) << listed.out;
    EXPECT_EQ(listed.err, "knotwell-host: " + dir + "/Bare.so: its property list must lie beside it as Bare.pipl: " +
                              "cannot read " + dir + "/Bare.pipl: No such file or directory\n");

    const ScratchFolder empty;
    const CommandResult none = RunKnotwellHost({"list", "--plugins", empty.path().string()});
    EXPECT_EQ(none.exit_code, 0);
    EXPECT_EQ(none.out, "no plug-ins in " + empty.path().string() + ": it holds no Linux libraries (.so)\n");
}

}  // namespace
}  // namespace knotwell::test
