// The expression engine of a run, as the application chooses it: legacy
// only before CC 2019, JavaScript by default from it; the project file's
// "host": {"expressions": ...} and --expressions, which wins over it as
// --release does; result.json and the summary name the engine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "headless_host/application/expression_language_choice.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/project_file/read_project.h"
#include "headless_host/releases.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

using expressions::ExpressionLanguage;

// Each case pairs an asked engine (empty: none asked) with a release; a nullopt choice means
// refused. The loop checks that the error string is filled exactly when the choice is refused,
// e.g. "javascript" in "CC 2018" gives nullopt and an error, while "" in "CC 2019" gives
// kJavaScript and no error.
TEST(ExpressionEngineChoice, OnlyTheLegacyEngineBeforeCc2019AndJavaScriptByDefaultFromIt) {
    const struct {
        const char* asked;
        const char* release;
        std::optional<ExpressionLanguage> chosen;  // none: refused
    } cases[] = {
        {"", "CS4", ExpressionLanguage::kLegacy},
        {"", "CS5", ExpressionLanguage::kLegacy},
        {"", "CC 2018", ExpressionLanguage::kLegacy},
        {"", "CC 2019", ExpressionLanguage::kJavaScript},
        {"", "newest", ExpressionLanguage::kJavaScript},
        {"legacy", "CC 2018", ExpressionLanguage::kLegacy},
        {"legacy", "newest", ExpressionLanguage::kLegacy},
        {"javascript", "CC 2019", ExpressionLanguage::kJavaScript},
        {"javascript", "CC 2018", std::nullopt},
        {"javascript", "CS4", std::nullopt},
        {"jscript", "newest", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asked) + " in " + c.release);
        std::string error;
        // The parsed release is dereferenced, so every release name in the table must parse.
        EXPECT_EQ(application::ChooseExpressionLanguage(c.asked, *host::ParseRelease(c.release, nullptr), &error),
                  c.chosen);
        EXPECT_EQ(error.empty(), c.chosen.has_value()) << error;
    }
    std::string error;
    // Here the release is given as the interface pair {13, 15}, not by name; the message still
    // names it "CC 2018 (interface 13.15)". Only the error text is checked, and the returned
    // choice is dropped.
    application::ChooseExpressionLanguage("javascript", {13, 15}, &error);
    EXPECT_EQ(error,
              "the JavaScript engine exists only from CC 2019, interface 13.16; the host plays CC 2018 (interface "
              "13.15), which has only the legacy engine");
}

// One control with an expression, or none; the file's host section as
// given.
std::string Project(const std::string& host, bool expression = true) {
    // With no host section the object opens with "{" alone; otherwise "host" comes first, followed
    // by a comma before "composition".
    return (host.empty() ? std::string("{") : "{\"host\": " + host + ", ") +
           R"("composition": {"width": 40, "height": 30, "frame_rate": 30, "duration": 2},
               "layers": [{"masks": [{"vertices": [{"x": 1, "y": 2}, {"x": 20, "y": 20}]}],
                           "effects": [{"effect": "Knotwell", "controls": {"Tan In Angle": )" +
           (expression ? R"({"value": 0, "expression": "time * 36"})" : "0") + R"(}}]}],
               "steps": [{"render": "all"}]})";
}

struct Case {
    const char* name;
    std::string host;                // the project file's "host" section; empty: none
    std::vector<std::string> flags;  // after the run's folders
    // 0 for a run that must succeed; 2 for a refused one, whose standard error must then match
    // `shown` exactly.
    int exit_code;
    // The engine, or the error line without "knotwell-host: ".
    std::string shown;
    // Left empty in the "declared" case, whose result.json names no release; "newest" is written
    // as "13.29", while a --release of "CC 2019" stays "CC 2019".
    std::string release = "";  // the release played, as result.json names it
};

TEST(ExpressionEngineChoice, TheCommandLineWinsOverTheFileAndTheResultNamesTheEngine) {
    // Every refusal shares this start; each case appends the release the host plays and its
    // interface.
    const std::string refused = "the JavaScript engine exists only from CC 2019, interface 13.16; the host plays ";
    // In "flag_release_under_file" the file asks for JavaScript at "newest", but --release CC 2017
    // replaces the release, so the file's own request is refused under "host.expressions:". A
    // refusal caused by the flag is reported under "--expressions:" and ends with a pointer to
    // --help. File errors begin with the file's path, written as {dir}.
    const Case cases[] = {
        // The libraries of this build declare CS5.
        {"declared", "", {}, 0, "legacy"},
        {"newest", R"({"release": "newest"})", {}, 0, "javascript", "13.29"},
        {"file_legacy", R"({"release": "newest", "expressions": "legacy"})", {}, 0, "legacy", "13.29"},
        {"flag_over_file",
         R"({"release": "newest", "expressions": "legacy"})",
         {"--expressions", "javascript"},
         0,
         "javascript",
         "13.29"},
        {"flag_release", "", {"--release", "CC 2019", "--expressions", "legacy"}, 0, "legacy", "CC 2019"},
        {"file_before_cc2019",
         R"({"release": "CC 2018", "expressions": "javascript"})",
         {},
         2,
         "host.expressions: " + refused + "CC 2018 (interface 13.15), which has only the legacy engine"},
        {"flag_release_under_file",
         R"({"release": "newest", "expressions": "javascript"})",
         {"--release", "CC 2017"},
         2,
         "host.expressions: " + refused + "CC 2017 (interface 13.13), which has only the legacy engine"},
        {"flag_before_cc2019",
         "",
         {"--expressions", "javascript"},
         2,
         "--expressions: " + refused +
             "CS5 (interface 13.0), which has only the legacy engine (see knotwell-host --help)"},
        {"file_unknown",
         R"({"expressions": "jscript"})",
         {},
         2,
         "{dir}/p.json: host.expressions: expected \"javascript\" or \"legacy\", got \"jscript\""},
        {"file_empty_host", "{}", {}, 2, "{dir}/p.json: host: give a \"release\", \"expressions\" or both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so no case reads the output of another.
        const ScratchFolder folder;
        const std::string dir = folder.path().string();
        folder.Write("p.json", Project(c.host));
        std::vector<std::string> args = {"run", dir + "/p.json", "--out", dir + "/out"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const CommandResult run = RunKnotwellHost(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        if (c.exit_code != 0) {
            std::string message = c.shown;
            // Only the first "{dir}" is replaced, 5 being its length; each message has at most
            // one.
            if (const std::size_t at = message.find("{dir}"); at != std::string::npos) message.replace(at, 5, dir);
            // Standard error must be exactly one line: the tool's prefix, the message and a
            // newline.
            EXPECT_EQ(run.err, "knotwell-host: " + message + "\n");
            // A refused run is not expected to write result.json, so nothing more is read for it.
            continue;
        }
        const auto result = project_file::ReadProject(ReadFile(folder.path() / "out" / "result.json"));
        ASSERT_TRUE(result.ok()) << project_file::ToString(result.error());
        // For a successful run, `shown` holds the engine's name as result.json writes it.
        EXPECT_EQ(result.value().expressions, c.shown);
        EXPECT_EQ(result.value().release, c.release);
        // The summary prints the engine's title, looked up from its written name; the lookup is
        // dereferenced, so `shown` must be a known engine name in every successful case.
        const std::string title(expressions::ExpressionLanguageTitle(*expressions::ExpressionLanguageNamed(c.shown)));
        // Newlines on both sides make this match the whole summary line, indented by two spaces.
        EXPECT_NE(run.out.find("\n  expressions: " + title + "\n"), std::string::npos) << run.out;
    }
}

// The summary names the engine only where there are expressions.
TEST(ExpressionEngineChoice, TheSummaryNamesTheEngineOnlyForExpressions) {
    const ScratchFolder folder;
    // "Tan In Angle" is given as a plain 0, so the project has no expression at all.
    folder.Write("p.json", Project("", false));
    const CommandResult run = RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("expressions"), std::string::npos) << run.out;
    // Even with no expressions in the project, result.json still names the engine, which is legacy
    // for the release that the build's libraries declare.
    EXPECT_NE(ReadFile(folder.path() / "out" / "result.json").find(R"("expressions": "legacy")"), std::string::npos);
}

}  // namespace
}  // namespace knotwell::test
