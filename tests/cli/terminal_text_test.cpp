// What knotwell-host prints shows what it was given and never acts on a
// terminal: escapes neutralised, long texts cut.
#include "headless_host/cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/scratch_folder.h"

namespace knotwell::cli {
namespace {

// One row of the table: the raw bytes handed to Printable and the exact text it must return.
struct Case {
    std::string text;
    std::string printed;
};

class PrintableTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrintableTest, ShowsWhatATerminalWouldActOn) { EXPECT_EQ(Printable(GetParam().text), GetParam().printed); }

INSTANTIATE_TEST_SUITE_P(Table, PrintableTest,
                         ::testing::Values(Case{"Layer 1 \xC3\xA9t\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xAC",
                                                "Layer 1 \xC3\xA9t\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x8E\xAC"},
                                           Case{"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
                                           Case{"a\rb\nc\td\x7f", "a\\x0db\\x0ac\\x09d\\x7f"},
                                           Case{"\xC2\x9B"
                                                "31m",
                                                "\\u009b31m"},  // C1 control sequence introducer
                                           Case{"abc\xE2\x80\xAE"
                                                "fed",
                                                "abc\\u202efed"},                           // right-to-left override
                                           Case{"bad \xFF\xC3 end", "bad \\xff\\xc3 end"},  // not UTF-8
                                           Case{std::string("nul\0byte", 8), "nul\\x00byte"}));

TEST(Printable, CutsALongTextAtACharacterAndSaysHowLong) {
    // The two-byte character starts on the last position inside kMaxLineText; the expected text
    // keeps the x run and that character whole and drops the whole tail, so the cut never splits a
    // character's bytes.
    const std::string long_text = std::string(kMaxLineText - 1, 'x') + "\xC3\xA9" + std::string(16 << 20, 'y');
    const std::string printed = Printable(long_text);
    // The reported size is the input's full length, including the 16 MiB tail, not the length that
    // was printed.
    EXPECT_EQ(printed, std::string(kMaxLineText - 1, 'x') + "\xC3\xA9... (" + std::to_string(long_text.size()) +
                           " bytes in all)");
}

// Names from the project and errors naming them reach the terminal neutralised.
TEST(Printable, TheToolPrintsNamesAndErrorsNeutralised) {
    const test::ScratchFolder folder;
    // The effect name carries an escape, so the run fails looking it up; the error must quote that
    // name with the escape written out, and no raw escape byte may reach err.
    folder.Write("p.json", R"({"composition": {"width": 9, "height": 9, "frame_rate": 30, "duration": 2},
        "layers": [{"name": "\u001b]0;title\u0007", "masks": [{"name": "\u001b[2J", "vertices": [{"x": 1, "y": 2}]}],
                    "effects": [{"effect": "Knotwell\u001b[31m"}]}]})");
    const test::CommandResult failed = test::RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string()});
    // Exit code 2 is what the tool returns for a project naming no installed effect.
    EXPECT_EQ(failed.exit_code, 2);
    EXPECT_EQ(failed.err.find('\x1b'), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("no installed effect is named \"Knotwell\\x1b[31m\""), std::string::npos) << failed.err;

    // The same layer and mask without the effect, so this run succeeds and the names reach the
    // summary on standard output instead.
    folder.Write("p.json", R"({"composition": {"width": 9, "height": 9, "frame_rate": 30, "duration": 2},
        "layers": [{"name": "\u001b]0;title\u0007", "masks": [{"name": "\u001b[2J", "vertices": [{"x": 1, "y": 2}]}]}]})");
    const test::CommandResult ran = test::RunKnotwellHost(
        {"run", (folder.path() / "p.json").string(), "--out", (folder.path() / "out").string()});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(ran.out.find('\x1b'), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("layer \"\\x1b]0;title\\x07\": 0 effects, mask \"\\x1b[2J\""), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace knotwell::cli
