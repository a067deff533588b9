// knotwell-host check, run as the tool: our plug-ins and the host's test
// effect pass; a library that reports other out flags than its property
// list declares, leaks, crashes or cannot be read is named with what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/version.h"
#include "headless_host/check/check_library.h"
#include "headless_host/check/check_report.h"
#include "headless_host/check/child_process.h"
#include "headless_host/check/lifecycle.h"
#include "headless_host/check/out_flag_names.h"
#include "headless_host/tests/test_effect_folder.h"
#include "tests/support/plugins.h"

namespace knotwell::test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exit_code = -1;
    std::vector<std::string> lines;
};

ToolRun Check(std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    ToolRun run;
    // Far beyond what a check takes: only a stuck tool meets it.
    const check::ChildEnd end = check::RunChild(KNOTWELL_HOST_PATH, args, std::chrono::minutes(10),
                                                [&](const std::string& line) { run.lines.push_back(line); });
    EXPECT_EQ(end.kind, check::ChildEnd::Kind::kExited);
    run.exit_code = end.code;
    return run;
}

// Our six libraries pass, with the host calls failing one at a time too.
TEST(CheckTest, OurPluginsHaveNoFindings) {
    const fs::path json = fs::temp_directory_path() / "knotwell_check_report.json";
    std::vector<std::string> args = {"--level", "10", "--json", json.string()};
    for (const host::Generation generation : {host::Generation::kCurrent, host::Generation::kLegacy}) {
        for (const std::string_view name : kPluginNames) args.push_back(PluginPath(name, generation).string());
    }
    const ToolRun run = Check(args);
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.lines.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NE(run.lines[i].find(": no findings at level 10 in "), std::string::npos) << run.lines[i];
    EXPECT_TRUE(run.lines.back().starts_with("PASSED: 6 libraries, no findings, ")) << run.lines.back();

    std::ifstream file(json);
    const nlohmann::json report = nlohmann::json::parse(file);
    EXPECT_EQ(report["tool"]["version"], VersionText());
    EXPECT_EQ(report["level"], 10);
    EXPECT_EQ(report["totals"]["libraries"], 6);
    EXPECT_EQ(report["totals"]["findings"], 0);
    ASSERT_EQ(report["plugins"].size(), 6u);
    for (const nlohmann::json& plugin : report["plugins"]) {
        EXPECT_TRUE(plugin["findings"].empty()) << plugin["path"];
        EXPECT_GT(plugin["seconds"].get<double>(), 0);
    }
    fs::remove(json);
}

// The library installed in a fresh folder named `name`, with a property
// list declaring our out flags or those the test effects report: smart
// rendering at every depth.
std::string Install(const std::string& name, const fs::path& library, bool declares_our_flags) {
    const fs::path folder = fs::temp_directory_path() / ("knotwell_check_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const host::PropertyList properties = declares_our_flags ? pipl::PluginPropertyList("Checked", "Checked by Tests",
                                                                                        host::Generation::kCurrent)
                                                             : host::SmartTestEffectPropertyList("Checked");
    return host::Install(folder, properties, library).string();
}

struct Case {
    const char* name;
    const char* library;
    bool declares_our_flags;            // else those the library reports
    std::vector<std::string> findings;  // each the start of a line after "PLUGIN: "
    // The report's record of the first finding: its kind and command.
    const char* kind = nullptr;
    const char* command = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"test_effect", HOST_TEST_EFFECT_PATH, false, {}},
    {"out_flags_differ",
     HOST_TEST_EFFECT_PATH,
     true,
     {"PF_Cmd_GLOBAL_SETUP: out_flags, eGLO: global setup reports 0x2000000 (PF_OutFlag_DEEP_COLOR_AWARE), the "
      "property list declares 0x6000000 (PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI)"},
     "flags",
     "PF_Cmd_GLOBAL_SETUP"},
    // A leak names the command it was made in.
    {"leaks", LEAKS_EFFECT_PATH, false, {"leaks: leaked handle "}, "leak", "PF_Cmd_GLOBAL_SETUP"},
    // The crash is named with its signal, the render it came in and what
    // the host refused just before.
    {"crashes",
     CRASHES_EFFECT_PATH,
     false,
     {"PF_Cmd_SMART_RENDER: crashed, killed by SIGABRT (signal 6) (1x1, 8 bits) after the host refused: suite "
      "\"Faulty Missing Suite\" version 1"},
     "crash",
     "PF_Cmd_SMART_RENDER"},
};

class CheckCaseTest : public testing::TestWithParam<Case> {};

TEST_P(CheckCaseTest, FindsWhatTheLibraryDoes) {
    const Case& c = GetParam();
    const std::string library = Install(c.name, c.library, c.declares_our_flags);
    const fs::path json = fs::path(library).parent_path() / "report.json";
    const ToolRun run = Check({library, "--json", json.string()});
    EXPECT_EQ(run.exit_code, c.findings.empty() ? 0 : 1);
    ASSERT_EQ(run.lines.size(), c.findings.size() + 2);
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
        EXPECT_TRUE(run.lines[i].starts_with(library + ": " + c.findings[i])) << run.lines[i];
    }
    EXPECT_TRUE(run.lines[c.findings.size()].starts_with(library + ": ")) << run.lines[c.findings.size()];
    EXPECT_TRUE(run.lines.back().starts_with(c.findings.empty() ? "PASSED: 1 library, no findings, "
                                                                : "FAILED: 1 of 1 library with findings (1 finding), "))
        << run.lines.back();
    std::ifstream file(json);
    const nlohmann::json report = nlohmann::json::parse(file);
    const nlohmann::json& findings = report["plugins"][0]["findings"];
    ASSERT_EQ(findings.size(), c.findings.size());
    if (c.kind) {
        EXPECT_EQ(findings[0]["kind"], c.kind);
        EXPECT_EQ(findings[0]["command"], c.command);
        EXPECT_EQ(
            library + ": " + findings[0]["place"].get<std::string>() + ": " + findings[0]["what"].get<std::string>(),
            run.lines[0]);
        EXPECT_FALSE(findings[0]["hint"].get<std::string>().empty());
    }
    fs::remove_all(fs::path(library).parent_path());
}

INSTANTIATE_TEST_SUITE_P(Libraries, CheckCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A write one pixel past the output image is caught on the spot and named
// with the command that made it, in place of the crash it was; the next
// library of the run is still checked.
TEST(CheckTest, WriteOutsideAnImageIsNamed) {
    const std::string overruns = Install("overruns", OVERRUNS_EFFECT_PATH, false);
    const std::string clean = Install("after_overruns", HOST_TEST_EFFECT_PATH, false);
    const ToolRun run = Check({overruns, clean});
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(run.lines.size(), 4u);
    // Named with the render it came in: this effect has no controls.
    EXPECT_EQ(run.lines[0],
              overruns + ": PF_Cmd_SMART_RENDER: wrote outside a 1x1 image, 0 bytes after its end (1x1, 8 bits)");
    EXPECT_TRUE(run.lines[1].starts_with(overruns + ": 1 finding at level 5 in ")) << run.lines[1];
    EXPECT_TRUE(run.lines[2].starts_with(clean + ": no findings at level 5 in ")) << run.lines[2];
    EXPECT_TRUE(run.lines[3].starts_with("FAILED: 1 of 2 libraries with findings (1 finding), ")) << run.lines[3];
    fs::remove_all(fs::path(overruns).parent_path());
    fs::remove_all(fs::path(clean).parent_path());
}

// The test effect goes on as if nothing happened when a parameter cannot
// be checked out or a suite is refused: with host calls failing, the check
// names the command that answered no error, and the call.
TEST(CheckTest, FailingCallsShowSilentAnswers) {
    const std::string library = Install("silent", HOST_TEST_EFFECT_PATH, false);
    const ToolRun run = Check({"--level", "6", library});
    EXPECT_EQ(run.exit_code, 1);
    const auto has = [&](const std::string& start) {
        return std::any_of(run.lines.begin(), run.lines.end(),
                           [&](const std::string& line) { return line.starts_with(library + ": " + start); });
    };
    EXPECT_TRUE(has("PF_Cmd_SMART_PRE_RENDER: answered no error with call "));
    EXPECT_TRUE(has("leaks: fault: host_dispose_handle: "));
    fs::remove_all(fs::path(library).parent_path());
}

// The test effect changes "Amount" in its pre-render with "Mode" at its
// high end: from CC 2015 on the render thread refuses that, a finding named
// with the render and the calls; before, nothing. From 2022 it gets a note
// for rendering one frame at a time, which is no finding. A release of the
// other generation is skipped.
TEST(CheckTest, EachReleaseAskedForIsCheckedToo) {
    const std::string library = Install("releases", HOST_TEST_EFFECT_PATH, false);
    // A library given after a release stays a library.
    const ToolRun run = Check({"--release", "13.7", library, "--release", "CC 2015", "--release", "2022", "--release",
                               "CS4", "--json", (fs::path(library).parent_path() / "report.json").string()});
    EXPECT_EQ(run.exit_code, 1);
    const std::string render = " (64x48, 8 bits, controls: Amount 0, Mode 3, Where 3,4)";
    const std::string refused_during = render +
                                       " after the host refused: AEGP_SetStreamValue: the project cannot be changed "
                                       "from the render thread (from CC 2015, interface 13.9); ";
    const std::string change =
        "PF_Cmd_SMART_PRE_RENDER: changes the project from the render thread, refused from CC 2015, interface 13.9: "
        "AEGP_SetStreamValue, AEGP_DisposeStream, AEGP_DisposeEffect" +
        render;
    const std::vector<std::string> expected = {
        "skipped CS4 (interface 12.14) for the libraries of the other generation",
        library + ": no findings at level 5 in ",
        library + ": [CC 2014 (interface 13.7)] no findings at level 5 in ",
        library + ": [CC 2015 (interface 13.9)] PF_Cmd_SMART_PRE_RENDER: answered error 1" + refused_during,
        library + ": [CC 2015 (interface 13.9)] " + change,
        library + ": [CC 2015 (interface 13.9)] 2 findings at level 5 in ",
        library + ": [2022 (interface 13.27)] PF_Cmd_SMART_PRE_RENDER: answered error 1" + refused_during,
        library + ": [2022 (interface 13.27)] " + change,
        library +
            ": [2022 (interface 13.27)] note: PF_Cmd_GLOBAL_SETUP: no PF_OutFlag2_SUPPORTS_THREADED_RENDERING: "
            "renders one frame at a time, and the Effect Controls panel marks it with a warning icon (from "
            "2022, interface 13.27)",
        library + ": [2022 (interface 13.27)] 2 findings at level 5 in ",
        "FAILED: 1 of 1 library with findings (4 findings, 1 note), ",
    };
    ASSERT_EQ(run.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(run.lines[i].starts_with(expected[i])) << run.lines[i];
    }
    EXPECT_NE(run.lines[1].find(", in its own release CS5 (interface 13.0)"), std::string::npos) << run.lines[1];

    std::ifstream file(fs::path(library).parent_path() / "report.json");
    const nlohmann::json report = nlohmann::json::parse(file);
    ASSERT_EQ(report["plugins"].size(), 4u);
    EXPECT_EQ(report["plugins"][0]["release"], "CS5 (interface 13.0)");
    EXPECT_TRUE(report["plugins"][0]["declared_release"].get<bool>());
    EXPECT_EQ(report["plugins"][2]["interface"], "13.9");
    EXPECT_EQ(report["releases"], nlohmann::json({"CC 2014 (interface 13.7)", "CC 2015 (interface 13.9)",
                                                  "2022 (interface 13.27)", "CS4 (interface 12.14)"}));
    EXPECT_EQ(report["totals"]["findings"], 4);
    EXPECT_EQ(report["totals"]["notes"], 1);
    // The findings as records: what a render rendered with, apart.
    const nlohmann::json& refusal = report["plugins"][2]["findings"][1];
    EXPECT_EQ(refusal["kind"], "refusal");
    EXPECT_EQ(refusal["command"], "PF_Cmd_SMART_PRE_RENDER");
    EXPECT_EQ(refusal["settings"],
              nlohmann::json({{"size", "64x48"}, {"depth", "8 bits"}, {"controls", "Amount 0, Mode 3, Where 3,4"}}));
    EXPECT_EQ(report["plugins"][2]["findings"][0]["kind"], "failed-command");
    ASSERT_EQ(report["plugins"][3]["notes"].size(), 1u);
    EXPECT_EQ(report["plugins"][3]["notes"][0]["kind"], "threaded-rendering");
    fs::remove_all(fs::path(library).parent_path());
}

// The life renders in the depths an effect declares and no other: the test
// effect declares 16 bits, float and smart rendering, the inverting one
// nothing.
TEST(CheckTest, RendersOnlyInTheDepthsDeclared) {
    const struct {
        const char* name;
        const char* library;
        std::vector<std::string> depths;
    } cases[] = {
        {"Deep", HOST_TEST_EFFECT_PATH, {"8 bits", "16 bits", "32 bits float"}},
        {"Shallow", HOST_INVERT_EFFECT_PATH, {"8 bits"}},
    };
    for (const auto& c : cases) {
        const fs::path library = Install(c.name, c.library, true);
        std::vector<std::string> depths;
        host::Host host;
        check::LiveThrough(host, library, check::kDefaultLevel,
                           [&](const std::optional<check::RenderSettings>& settings) {
                               if (!settings) return;
                               if (std::find(depths.begin(), depths.end(), settings->depth) == depths.end())
                                   depths.push_back(settings->depth);
                           });
        EXPECT_EQ(depths, c.depths) << c.name;
        fs::remove_all(library.parent_path());
    }
}

// A library that is not there is an error of the input, no finding, told
// on standard error before any check; so is a report that cannot be
// written.
TEST(CheckTest, MissingLibraryAndUnwritableReport) {
    const std::string library = Install("unwritable", HOST_TEST_EFFECT_PATH, false);
    const ToolRun missing = Check({"/nonexistent/Nothing.so", library});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_TRUE(missing.lines.empty());
    for (const fs::path& report : {fs::path(library).parent_path(), fs::path("/nonexistent/report.json")}) {
        const ToolRun run = Check({library, "--json", report.string()});
        EXPECT_EQ(run.exit_code, 2) << report;
        EXPECT_TRUE(run.lines.empty()) << report;
    }
    fs::remove_all(fs::path(library).parent_path());
}

// A command line that cannot be parsed.
TEST(CheckTest, BadArguments) {
    EXPECT_EQ(Check({"--level", "11", "x"}).exit_code, 2);
    EXPECT_EQ(Check({}).exit_code, 2);
}

// Each level lives through more than the one below it: the commands sent
// in the clean life, the renders among them, and from 6 on the runs with
// a call failing.
TEST(CheckTest, EachLevelAddsToTheOneBelow) {
    const fs::path library = Install("levels", HOST_TEST_EFFECT_PATH, false);
    const std::set<std::string> global = {"load", "PF_Cmd_GLOBAL_SETUP", "PF_Cmd_GLOBAL_SETDOWN"};
    std::set<std::string> instance = global;
    instance.insert({"PF_Cmd_PARAMS_SETUP", "PF_Cmd_SEQUENCE_SETUP", "PF_Cmd_SEQUENCE_SETDOWN"});
    std::set<std::string> renders = instance;
    renders.insert({"PF_Cmd_SMART_PRE_RENDER", "PF_Cmd_SMART_RENDER"});
    std::set<std::string> flatten = renders;
    flatten.insert({"PF_Cmd_SEQUENCE_FLATTEN", "PF_Cmd_SEQUENCE_RESETUP"});
    const struct {
        int level;
        std::set<std::string> commands;
        int renders;  // 3 sizes in 3 depths, then the controls' ends and half resolution
        bool failing_runs;
    } cases[] = {{1, global, 0, false},  {2, instance, 0, false}, {3, renders, 9, false},
                 {4, flatten, 9, false}, {5, flatten, 12, false}, {6, flatten, 12, true}};
    for (const auto& c : cases) {
        std::set<std::string> commands;
        int rendered = 0;
        bool failing_runs = false;
        check::CheckSettings settings;
        settings.level = c.level;
        check::CheckLibrary(
            library, settings,
            {[&](const std::string& command, const std::string& failing, const std::optional<check::RenderSettings>&) {
                 failing_runs |= !failing.empty();
                 if (!failing.empty()) return;
                 commands.insert(command);
                 rendered += command == "PF_Cmd_SMART_RENDER" ? 1 : 0;
             },
             [](const check::Finding&) {}, [](const check::Finding&) {}, [](const std::string&) {}});
        EXPECT_EQ(commands, c.commands) << "level " << c.level;
        EXPECT_EQ(rendered, c.renders) << "level " << c.level;
        EXPECT_EQ(failing_runs, c.failing_runs) << "level " << c.level;
    }
    fs::remove_all(library.parent_path());
}

// Out flags with their names, any bit our declarations do not name in hex;
// signals by name.
TEST(CheckTextTest, FlagsAndSignalsAreNamed) {
    EXPECT_EQ(check::OutFlagsText(0), "0x0");
    EXPECT_EQ(check::OutFlagsText(0x6000000),
              "0x6000000 (PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI)");
    EXPECT_EQ(check::OutFlagsText(0x2000001), "0x2000001 (PF_OutFlag_DEEP_COLOR_AWARE | 0x1)");
    EXPECT_EQ(check::OutFlags2Text(0x8001400),
              "0x8001400 (PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE | "
              "PF_OutFlag2_SUPPORTS_THREADED_RENDERING)");
    EXPECT_EQ(check::SignalText(SIGSEGV), "killed by SIGSEGV (signal " + std::to_string(SIGSEGV) + ")");
    EXPECT_EQ(check::SignalText(200), "killed by signal 200");
}

// The verdict counts libraries once over their releases.
TEST(CheckTextTest, VerdictCountsLibraries) {
    using Outcome = check::PluginReport::Outcome;
    const check::Finding finding{check::kind::kLeak, "leaks", std::nullopt, "leaked handle", std::nullopt};
    const auto report = [&](const char* path, int findings, int notes, Outcome outcome = Outcome::kChecked) {
        check::PluginReport r;
        r.path = path;
        r.outcome = outcome;
        r.findings.assign(static_cast<std::size_t>(findings), finding);
        r.notes.assign(static_cast<std::size_t>(notes), finding);
        return r;
    };
    const struct {
        std::vector<check::PluginReport> reports;
        const char* verdict;
    } cases[] = {
        {{report("a", 0, 0), report("b", 0, 0)}, "PASSED: 2 libraries, no findings, 0.3 s"},
        {{report("a", 0, 1)}, "PASSED: 1 library, no findings (1 note), 0.3 s"},
        {{report("a", 2, 0), report("a", 1, 1), report("b", 0, 0)},
         "FAILED: 1 of 2 libraries with findings (3 findings, 1 note), 0.3 s"},
        {{report("a", 0, 0), report("b", 0, 0, Outcome::kUnreadable), report("c", 0, 0, Outcome::kToolFailure)},
         "FAILED: 3 libraries, no findings, 1 not read, 1 not checked, 0.3 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(check::Verdict(check::Totals(c.reports), 0.3), c.verdict);
}

}  // namespace
}  // namespace knotwell::test
