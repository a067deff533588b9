// Plug-in libraries cut short or damaged in each way a loader would trip
// over: refused with a message naming what lies past the end, never
// mapped; the intact ones pass. Windows libraries are checked the same way
// when dist/ is there.
#include "headless_host/loading/library_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "headless_host/cli/command_line.h"
#include "headless_host/loading/plugin_library.h"
#include "tests/support/plugins.h"

namespace knotwell::host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t Get(const Bytes& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width; i-- > 0;) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

void Put(Bytes& bytes, std::size_t at, int width, std::uint64_t value) {
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

class Scratch {
public:
    Scratch() : path_(fs::temp_directory_path() / ("knotwell-loading-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    const char* message;  // a part of the reason
};

const Damage kElfDamage[] = {
    {"intact", [](Bytes&) {}, ""},
    {"a text file",
     [](Bytes& b) {
         b.assign({'h', 'e', 'l', 'l', 'o', '\n'});
     },
     "too short for a library's header"},
    {"not ELF", [](Bytes& b) { b[1] = 'X'; }, "not a library: no ELF header"},
    {"32-bit", [](Bytes& b) { b[4] = 1; }, "not a 64-bit little-endian ELF library"},
    {"another machine", [](Bytes& b) { Put(b, 18, 2, 183 + 62 - Get(b, 18, 2)); }, "a library for another machine"},
    {"cut in the program headers", [](Bytes& b) { b.resize(100); }, "its program headers (bytes 64 to"},
    {"cut at 20,000 bytes", [](Bytes& b) { b.resize(20000); }, "lie past its end at byte 20000"},
    {"cut before the section headers", [](Bytes& b) { b.resize(static_cast<std::size_t>(Get(b, 40, 8)) + 10); },
     "its section headers"},
    {"a segment pointing past the end",
     [](Bytes& b) { Put(b, static_cast<std::size_t>(Get(b, 32, 8)) + 8, 8, b.size() * 2); }, "segment 0's bytes"},
    {"a section pointing past the end",
     [](Bytes& b) { Put(b, static_cast<std::size_t>(Get(b, 40, 8)) + 64 + 24, 8, b.size()); }, "section 1's bytes"},
};

class ElfDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(ElfDamageTest, IsRefusedWithItsReasonAndNeverLoaded) {
    const Scratch scratch;
    const fs::path plugin = test::PluginPath("Knotwell", Generation::kCurrent);
    Bytes bytes = ReadBytes(plugin);
    GetParam().apply(bytes);
    const fs::path damaged = scratch.path() / "Knotwell.so";
    WriteBytes(damaged, bytes);
    fs::copy_file(fs::path(plugin).replace_extension(".pipl"), scratch.path() / "Knotwell.pipl");

    const std::optional<std::string> reason = CheckLibraryFile(damaged, LibraryKind::kElf);
    std::string error;
    const std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(damaged, &error);
    std::vector<SkippedLibrary> skipped;
    const std::vector<InstalledEffect> effects = ScanPluginFolder(scratch.path(), &skipped);
    if (*GetParam().message == '\0') {
        EXPECT_EQ(reason, std::nullopt);
        EXPECT_NE(library, nullptr) << error;
        EXPECT_EQ(effects.size(), 1u);
        return;
    }
    ASSERT_TRUE(reason.has_value());
    EXPECT_NE(reason->find(GetParam().message), std::string::npos) << *reason;
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(error, "refused: " + *reason);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_TRUE(skipped[0].damaged);
    EXPECT_TRUE(effects.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ElfDamageTest, ::testing::ValuesIn(kElfDamage), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(LibraryFile, WindowsLibrariesAreCheckedAgainstTheirHeadersToo) {
    const fs::path aex = fs::path(KNOTWELL_DIST_DIR) / "win64" / "Knotwell(64bit).aex";
    if (!fs::exists(aex)) GTEST_SKIP() << "no dist/ yet";
    EXPECT_EQ(CheckLibraryFile(aex, LibraryKind::kPe), std::nullopt);
    const std::optional<std::string> other = CheckLibraryFile(fs::path(KNOTWELL_DIST_DIR) / "win32" / "Knotwell.aex",
                                                              LibraryKind::kPe);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->find("another machine"), std::string::npos) << *other;

    const Scratch scratch;
    Bytes bytes = ReadBytes(aex);
    bytes.resize(20000);
    WriteBytes(scratch.path() / "cut.aex", bytes);
    const std::optional<std::string> cut = CheckLibraryFile(scratch.path() / "cut.aex", LibraryKind::kPe);
    ASSERT_TRUE(cut.has_value());
    EXPECT_NE(cut->find("lie past its end at byte 20000"), std::string::npos) << *cut;
}

TEST(LibraryFile, TheToolNamesTheRefusedFileInListAndRun) {
    const Scratch scratch;
    for (const std::string_view name : test::kPluginNames) {
        const fs::path plugin = test::PluginPath(name, Generation::kCurrent);
        fs::copy_file(plugin, scratch.path() / plugin.filename());
        fs::copy_file(fs::path(plugin).replace_extension(".pipl"),
                      scratch.path() / fs::path(plugin).replace_extension(".pipl").filename());
    }
    fs::resize_file(scratch.path() / "Knotwell.so", 20000);
    const std::string folder = scratch.path().string();

    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCommandLine({"list", "--plugins", folder}, {}, out, err), 1);
    EXPECT_NE(out.str().find("(refused) " + folder + "/Knotwell.so: the file is cut short"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Knotwell Maker"), std::string::npos);

    std::ofstream(scratch.path() / "p.json") << R"({"composition": {"width": 9, "height": 9, "frame_rate": 30,
        "duration": 1}, "layers": [{}]})";
    std::ostringstream run_out, run_err;
    EXPECT_EQ(cli::RunCommandLine({"run", folder + "/p.json", "--plugins", folder, "--out", folder + "/out"}, {},
                                  run_out, run_err),
              2);
    EXPECT_EQ(run_err.str().rfind("knotwell-host: " + folder + "/Knotwell.so: refused: the file is cut short", 0), 0u)
        << run_err.str();
}

}  // namespace
}  // namespace knotwell::host
