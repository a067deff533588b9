// knotwell-host check, run as the tool: our plug-ins and the host's test
// effect pass; a library that reports other out flags than its property
// list declares, leaks, crashes or cannot be read is named with what it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "headless_host/check/child_process.h"
#include "headless_host/check/lifecycle.h"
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
    ASSERT_EQ(run.lines.size(), 6u);
    for (const std::string& line : run.lines)
        EXPECT_NE(line.find(": no findings at level 10 in "), std::string::npos) << line;

    std::ifstream file(json);
    const nlohmann::json report = nlohmann::json::parse(file);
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
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"test_effect", HOST_TEST_EFFECT_PATH, false, {}},
    {"out_flags_differ",
     HOST_TEST_EFFECT_PATH,
     true,
     {"PF_Cmd_GLOBAL_SETUP: out_flags, eGLO: global setup reports 0x2000000, the property list declares "
      "0x6000000"}},
    {"leaks", LEAKS_EFFECT_PATH, false, {"leaks: leaked handle "}},
    // The crash is named with the render it came in and what the host
    // refused just before.
    {"crashes",
     CRASHES_EFFECT_PATH,
     false,
     {"PF_Cmd_SMART_RENDER: crashed (signal 6) (1x1, 8 bits) after the host refused: suite \"Faulty Missing Suite\" "
      "version 1"}},
};

class CheckCaseTest : public testing::TestWithParam<Case> {};

TEST_P(CheckCaseTest, FindsWhatTheLibraryDoes) {
    const Case& c = GetParam();
    const std::string library = Install(c.name, c.library, c.declares_our_flags);
    const ToolRun run = Check({library});
    EXPECT_EQ(run.exit_code, c.findings.empty() ? 0 : 1);
    ASSERT_EQ(run.lines.size(), c.findings.size() + 1);
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
        EXPECT_TRUE(run.lines[i].starts_with(library + ": " + c.findings[i])) << run.lines[i];
    }
    EXPECT_TRUE(run.lines.back().starts_with(library + ": ")) << run.lines.back();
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
    ASSERT_EQ(run.lines.size(), 3u);
    // Named with the render it came in: this effect has no controls.
    EXPECT_EQ(run.lines[0],
              overruns + ": PF_Cmd_SMART_RENDER: wrote outside a 1x1 image, 0 bytes after its end (1x1, 8 bits)");
    EXPECT_TRUE(run.lines[1].starts_with(overruns + ": 1 finding at level 5 in ")) << run.lines[1];
    EXPECT_TRUE(run.lines[2].starts_with(clean + ": no findings at level 5 in ")) << run.lines[2];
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
    EXPECT_EQ(report["plugins"][2]["findings"].size(), 2u);
    EXPECT_EQ(report["plugins"][3]["notes"].size(), 1u);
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
        check::LiveThrough(host, library, [&](const std::string& context) {
            if (context.empty()) return;
            const std::size_t from = context.find(", ") + 2;
            const std::string depth = context.substr(from, context.find(',', from) - from);
            if (std::find(depths.begin(), depths.end(), depth) == depths.end()) depths.push_back(depth);
        });
        EXPECT_EQ(depths, c.depths) << c.name;
        fs::remove_all(library.parent_path());
    }
}

// A library that is not there, and a command line that cannot be parsed.
TEST(CheckTest, MissingLibraryAndBadArguments) {
    const ToolRun missing = Check({"/nonexistent/Nothing.so"});
    EXPECT_EQ(missing.exit_code, 2);  // an input error, told on standard error before any check
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_EQ(Check({"--level", "11", "x"}).exit_code, 2);
    EXPECT_EQ(Check({}).exit_code, 2);
}

}  // namespace
}  // namespace knotwell::test
