// The output folder replaced as a set or not at all, whatever is in the way
// or goes wrong while writing.
#include "headless_host/application/output_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "headless_host/application/run_error.h"
#include "tests/cli/scratch_folder.h"

namespace knotwell::test {
namespace {

namespace fs = std::filesystem;
using application::OutputFolder;

// Every name in `folder` and beside it (the scratch folder), so that a
// temporary left anywhere shows.
std::set<std::string> Names(const fs::path& scratch) {
    // Every entry under the scratch folder, at any depth, is named relative to it (so
    // "out/result.json"), and a set makes the comparison ignore the order of the walk; comparing
    // two such sets shows any temporary left beside "out" as well as inside it.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        names.insert(fs::relative(entry.path(), scratch).string());
    }
    return names;
}

// Binary mode writes the text byte for byte, and the temporary stream closes at the end of the
// statement, so the file is complete before the caller looks at it.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A set of `pictures` layers, each with `frames` frames, frame 0 written twice.
void WriteSet(const fs::path& out, const std::string& result, std::size_t pictures, int frames = 0) {
    // Each set follows the same order: construct, announce the picture count, write the files,
    // then Commit; only Commit makes the new set replace the old one.
    OutputFolder folder(out);
    folder.ExpectPictures(pictures);
    folder.Write("result.json", result);
    folder.Write("shapes.json", "{}");
    for (std::size_t i = 0; i < pictures; ++i) {
        folder.Write(application::PictureName(i), "<svg/>");
        for (int frame = 0; frame < frames; ++frame) folder.WriteRender(i, frame, "first");
        // Frame 0 is written a second time, after all the others, so a test can check that a later
        // WriteRender of the same frame replaces the earlier one ("again" wins over "first").
        if (frames > 0) folder.WriteRender(i, 0, "again");
    }
    folder.Commit();
}

// The constructor is the only step here: an empty result means the folder was accepted, and the
// uncommitted folder is then destroyed at the end of the try block.
std::string Refusal(const fs::path& out) {
    try {
        OutputFolder folder(out);
        return "";
    } catch (const application::RunError& error) {
        return error.what();
    }
}

TEST(OutputFolder, ANewSetReplacesTheOldOneWholeStalePicturesIncluded) {
    const ScratchFolder scratch;
    const fs::path out = scratch.path() / "out";
    WriteSet(out, "three layers", 3);
    WriteSet(out, "one layer", 1);
    EXPECT_EQ(ReadFile(out / "result.json"), "one layer");
    // After the three-layer set, the one-layer set leaves only the first layer's picture.svg, so
    // the pictures of layers 2 and 3 went with the old set.
    EXPECT_EQ(Names(scratch.path()),
              (std::set<std::string>{"out", "out/result.json", "out/shapes.json", "out/picture.svg"}));
}

TEST(OutputFolder, FramesAreReplacedWithTheSet) {
    const ScratchFolder scratch;
    const fs::path out = scratch.path() / "out";
    // Two layers of three frames each: frames/1-0000 to 1-0002 and 2-0000 to 2-0002.
    WriteSet(out, "two layers", 2, 3);
    {
        OutputFolder folder(out);  // a long layer, from its frame 10,000
        folder.WriteRender(0, 10000, "late");
        folder.Commit();
    }
    // The layer is numbered from one and the frame is padded to four digits; a wider frame number
    // is kept whole rather than cut.
    EXPECT_EQ(application::RenderName(0, 10000), "frames/1-10000.png");
    EXPECT_EQ(ReadFile(out / "frames/1-10000.png"), "late");
    WriteSet(out, "two layers", 2, 3);
    EXPECT_EQ(ReadFile(out / "frames/2-0000.png"), "again");
    EXPECT_EQ(ReadFile(out / "frames/2-0002.png"), "first");
    // One layer with one frame leaves a single frame file, so every frame of the two-layer set is
    // gone.
    WriteSet(out, "one layer", 1, 1);
    EXPECT_EQ(Names(scratch.path()), (std::set<std::string>{"out", "out/result.json", "out/shapes.json",
                                                            "out/picture.svg", "out/frames", "out/frames/1-0000.png"}));
    // A set with no frames takes the frames folder away entirely.
    WriteSet(out, "no frames", 1);
    EXPECT_FALSE(fs::exists(out / "frames"));
}

TEST(OutputFolder, AFailedOrAbandonedRunLeavesThePreviousSetAndNothingElse) {
    const ScratchFolder scratch;
    const fs::path out = scratch.path() / "out";
    WriteSet(out, "previous", 2, 3);
    const std::set<std::string> before = Names(scratch.path());
    {
        // Destroyed without Commit: the half-written result must vanish, with no temporary left
        // behind.
        OutputFolder abandoned(out);  // as when the run fails after the check
        abandoned.Write("result.json", "half");
    }
    EXPECT_EQ(Names(scratch.path()), before);

    // The disk fills after result.json: the picture cannot be written.
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    try {
        OutputFolder folder(out);
        folder.Write("result.json", "new");
        folder.Write("picture.svg", std::string(100000, 'x'));
        folder.Commit();
    } catch (const application::RunError& e) {
        error = e.what();
    }
    // Limit and signal are restored before the checks, so the rest of the suite writes normally.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, xfsz);
    EXPECT_NE(error.find("cannot write " + (out / "picture.svg").string() + ": File too large"), std::string::npos)
        << error;
    EXPECT_NE(error.find("the earlier results are left as they were"), std::string::npos) << error;
    EXPECT_EQ(Names(scratch.path()), before);
    EXPECT_EQ(ReadFile(out / "result.json"), "previous");
}

TEST(OutputFolder, ASecondRunIntoTheSameFolderIsRefusedWhileTheFirstWrites) {
    const ScratchFolder scratch;
    const fs::path out = scratch.path() / "out";
    // While `first` is alive it holds the folder; the refusal of a second writer must leave that
    // hold intact, so `first` can still commit afterwards.
    OutputFolder first(out);
    EXPECT_EQ(Refusal(out),
              "another run is writing into " + out.string() + ": wait for it to end, or give another --out");
    first.Write("result.json", "first");
    first.Commit();
    EXPECT_EQ(ReadFile(out / "result.json"), "first");
}

TEST(OutputFolder, FilesHonourTheUmask) {
    const ScratchFolder scratch;
    // With umask 027, a file created with mode 0666 gets 0666 & ~027 = 0640, which is what the
    // check below expects.
    const mode_t before = umask(027);
    WriteSet(scratch.path() / "out", "{}", 1);
    // The umask is restored before the check, so a failing assertion cannot leave the process with
    // it.
    umask(before);
    struct stat file {};
    ASSERT_EQ(stat((scratch.path() / "out" / "picture.svg").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0640u);
}

TEST(OutputFolder, ALinkedFolderIsReplacedBehindItsLink) {
    const ScratchFolder scratch;
    fs::create_directory(scratch.path() / "real");
    // The link target is relative ("real"), and after the set is written the link must still be a
    // link, with the files landing in the real folder.
    fs::create_directory_symlink("real", scratch.path() / "link");
    WriteSet(scratch.path() / "link", "through the link", 1);
    EXPECT_TRUE(fs::is_symlink(scratch.path() / "link"));
    EXPECT_EQ(ReadFile(scratch.path() / "real" / "result.json"), "through the link");
}

// What may not be replaced is refused before any work, and left alone.
struct InTheWay {
    // This name becomes the test's name once its spaces are replaced.
    const char* name;
    void (*arrange)(const fs::path& out);
    // The message expected after "the output folder {out}".
    const char* message;  // after "{out}"
};

// A file where the folder should be, a file no run writes, a frame name off the frame pattern
// beside a valid one, and a folder where a picture file goes.
const InTheWay kInTheWay[] = {
    {"a file", [](const fs::path& out) { WriteText(out, "text"); }, " is a file"},
    {"another file inside",
     [](const fs::path& out) {
         fs::create_directory(out);
         WriteText(out / "notes.txt", "mine");
     },
     " holds \"notes.txt\", which no run wrote: give a new or empty folder, or one of earlier results"},
    {"a stray file among the frames",
     [](const fs::path& out) {
         fs::create_directories(out / "frames");
         WriteText(out / "frames/1-0000.png", "frame");
         WriteText(out / "frames/1-00.png", "not ours");
     },
     " holds \"frames/1-00.png\", which no run wrote: give a new or empty folder, or one of earlier results"},
    {"a folder named as a picture", [](const fs::path& out) { fs::create_directories(out / "picture.svg"); },
     " holds the folder \"picture.svg\", which no run wrote: give a new or empty folder, or one of earlier results"},
};

class OutputFolderInTheWayTest : public ::testing::TestWithParam<InTheWay> {};

TEST_P(OutputFolderInTheWayTest, IsRefusedAndLeftAlone) {
    const ScratchFolder scratch;
    const fs::path out = scratch.path() / "out";
    GetParam().arrange(out);
    const std::set<std::string> before = Names(scratch.path());
    // The prefix is put in front of a copy of the path, and the message of the case follows it.
    EXPECT_EQ(Refusal(out), (out.string().insert(0, "the output folder ") + GetParam().message));
    // Nothing in or beside the folder may change when it is refused.
    EXPECT_EQ(Names(scratch.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFolderInTheWayTest, ::testing::ValuesIn(kInTheWay), [](const auto& info) {
    std::string name = info.param.name;
    // Spaces are replaced because test parameter names may hold only letters, digits and
    // underscores.
    for (char& c : name) c = c == ' ' ? '_' : c;
    return name;
});

}  // namespace
}  // namespace knotwell::test
