// Every example project run twice, in the release its plug-ins declare and
// in the newest: the user must see the same mask shapes at every rendered
// frame, and a bake must leave the same keyframes, whichever thread the
// plug-ins work on and however they drive the masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/example_runs.h"

namespace knotwell::test {
namespace {

namespace fs = std::filesystem;
namespace pf = project_file;

// Runs each example project in the release its plug-ins declare, then once more for each entry of
// kOtherRuns, and compares what the two runs leave behind. ReadShapes turns the rendered masks
// from shapes.json into flat vertex lists, and Flat does the same for the mask keyframes in the
// result. CompareShapes and CompareKeys pair these lists up by layer, frame and mask, and pass
// them to one Comparison. That Comparison records a failure for each pair that differs by more
// than kTolerance and keeps the largest difference seen. The largest difference and the host calls
// per frame of both runs are printed once for each pair of runs.
constexpr double kTolerance = 0.001;  // px
// The order here must match the order in which ReadShapes and Flat push the six numbers of a
// vertex. Flat index i is vertex i / 6, component i % 6: for example, index 14 is vertex 2, "in
// y".
constexpr const char* kComponents[] = {"x", "y", "in x", "in y", "out x", "out y"};
constexpr std::size_t kPerVertex = std::size(kComponents);

// shapes.json read back.
std::vector<pf::RenderedLayer> ReadShapes(const fs::path& path) {
    // at() on a key that is missing throws a nlohmann::json exception, so a malformed shapes.json
    // fails the test instead of being read as empty.
    const nlohmann::json json = nlohmann::json::parse(ReadFile(path));
    std::vector<pf::RenderedLayer> layers;
    for (const nlohmann::json& layer : json.at("layers")) {
        pf::RenderedLayer& read = layers.emplace_back();
        read.name = layer.at("name").get<std::string>();
        read.frames_left_out = layer.at("frames_left_out").get<long long>();
        for (const nlohmann::json& frame : layer.at("frames")) {
            pf::RenderedFrame& shot = read.frames.emplace_back();
            shot.frame = frame.at("frame").get<int>();
            for (const nlohmann::json& mask : frame.at("masks")) {
                std::vector<double>& numbers = shot.masks.emplace_back();
                for (const nlohmann::json& v : mask) {
                    // The in and out tangents are two-element arrays; their elements are taken in
                    // the same order as kComponents.
                    for (const nlohmann::json* n :
                         {&v.at("x"), &v.at("y"), &v.at("in")[0], &v.at("in")[1], &v.at("out")[0], &v.at("out")[1]}) {
                        numbers.push_back(n->get<double>());
                    }
                }
            }
        }
    }
    return layers;
}

// Uses the same six-per-vertex layout as ReadShapes, so keyframes and rendered frames can both go
// through Comparison::Vertices.
std::vector<double> Flat(const std::vector<pf::Vertex>& vertices) {
    std::vector<double> numbers;
    for (const pf::Vertex& v : vertices) {
        numbers.insert(numbers.end(), {v.position.x, v.position.y, v.in.x, v.in.y, v.out.x, v.out.y});
    }
    return numbers;
}

struct ReleaseRun {
    pf::ProjectDescription result;
    std::vector<pf::RenderedLayer> shapes;

    // Needs a non-null report that lists at least one plug-in; at() throws otherwise.
    std::string Release() const { return result.report->plugins.at(0).release; }
    // Counts frames left out as well as rendered ones. With no frames at all it returns 0 rather
    // than dividing by zero. For example, 1200 host calls over 40 rendered and 20 left-out frames
    // gives 20.
    double HostCallsPerFrame() const {
        long long frames = 0;
        for (const pf::RenderedLayer& layer : shapes) {
            frames += static_cast<long long>(layer.frames.size()) + layer.frames_left_out;
        }
        return frames == 0 ? 0.0 : static_cast<double>(result.report->host_calls.total) / static_cast<double>(frames);
    }
};

ReleaseRun RunExample(const ScratchFolder& folder, const std::string& example, const std::string& out,
                      const std::vector<std::string>& options) {
    // RunFile writes into folder/out, so shapes.json is read from that same subfolder once the run
    // is done.
    ReleaseRun run{RunFile(folder, kExamples / example, out, options), {}};
    run.shapes = ReadShapes(folder.path() / out / "shapes.json");
    return run;
}

// The two runs' vertices side by side: a failure for each pair that differs
// by more than kTolerance, naming the vertex that differs most; the largest
// difference over all of them kept with its place.
class Comparison {
public:
    Comparison(std::string example, std::string other) : example_(std::move(example)), other_(std::move(other)) {}

    void Vertices(const std::string& where, const std::vector<double>& declared, const std::vector<double>& newest) {
        // When the lists differ in length, the count is reported in vertices and no components are
        // compared.
        if (declared.size() != newest.size()) {
            ADD_FAILURE() << example_ << ": " << where << ": " << declared.size() / kPerVertex
                          << " vertices in the declared release, " << newest.size() / kPerVertex << " in " << other_;
            return;
        }
        // With no vertices, index 0 would not exist, so there is nothing to compare or record.
        if (declared.empty()) return;
        std::size_t worst = 0;
        // A strict greater-than keeps the earliest index when differences tie.
        for (std::size_t i = 1; i < declared.size(); ++i) {
            if (std::fabs(declared[i] - newest[i]) > std::fabs(declared[worst] - newest[worst])) worst = i;
        }
        const double difference = std::fabs(declared[worst] - newest[worst]);
        const std::string at = where + ", vertex " + std::to_string(worst / kPerVertex);
        // largest_ spans every call on this Comparison. Only a strictly larger difference replaces
        // it, so the first place where the maximum appears is the one kept.
        if (difference > largest_) {
            largest_ = difference;
            largest_at_ = at + " " + kComponents[worst % kPerVertex];
        }
        // Only the worst component is checked, which gives at most one failure per pair of lists.
        EXPECT_LE(difference, kTolerance)
            << example_ << ": " << at << ": " << kComponents[worst % kPerVertex] << " " << declared[worst]
            << " in the declared release, " << newest[worst] << " in " << other_ << ", " << difference << " px apart";
    }

    // The same items on both sides, by their number.
    template <class Map>
    bool SameNumbers(const std::string& what, const Map& declared, const Map& newest) {
        // The map keys are frame numbers. A std::map iterates them in sorted order, so the two
        // lists can be compared element by element.
        const auto numbers = [](const Map& map) {
            std::vector<int> list;
            for (const auto& entry : map) list.push_back(entry.first);
            return list;
        };
        const std::vector<int> ours = numbers(declared), theirs = numbers(newest);
        EXPECT_EQ(ours, theirs) << example_ << ": " << what << " in the declared release (left) and " << other_
                                << " (right)";
        // Returns false so that callers skip the vertex comparison, where theirs.at(frame) would
        // throw for a frame the newer run lacks.
        return ours == theirs;
    }

    std::string Largest() const {
        std::ostringstream text;
        // Reads "0 px" with no place when nothing was compared or every difference was zero.
        text << largest_ << " px" << (largest_at_.empty() ? "" : " (" + largest_at_ + ")");
        return text.str();
    }

private:
    std::string example_;
    std::string other_;  // the run compared with the declared release's
    double largest_ = 0;
    std::string largest_at_;
};

std::string MaskPlace(const pf::LayerDescription& layer, std::size_t mask) {
    // The rendered shapes can hold more masks than the layer's description lists; such a mask is
    // named by its index only.
    const std::string name = mask < layer.masks.size() ? " \"" + layer.masks[mask].name + "\"" : "";
    return "layer \"" + layer.name + "\", mask " + std::to_string(mask) + name;
}

// Layer by layer, frame by frame, mask by mask.
void CompareShapes(Comparison& comparison, const ReleaseRun& declared, const ReleaseRun& newest) {
    // In a void function, ASSERT_EQ returns from CompareShapes only, so CompareKeys still runs
    // afterwards.
    ASSERT_EQ(declared.shapes.size(), newest.shapes.size()) << "layers in shapes.json";
    for (std::size_t l = 0; l < declared.shapes.size(); ++l) {
        const auto by_frame = [](const pf::RenderedLayer& layer) {
            std::map<int, const pf::RenderedFrame*> frames;
            // If a frame number appears twice, the later entry replaces the earlier one.
            for (const pf::RenderedFrame& frame : layer.frames) frames[frame.frame] = &frame;
            return frames;
        };
        const auto ours = by_frame(declared.shapes[l]), theirs = by_frame(newest.shapes[l]);
        const pf::LayerDescription& layer = declared.result.layers.at(l);
        // The mismatch has already been reported by SameNumbers; comparing vertices here could
        // look up frames that do not exist.
        if (!comparison.SameNumbers("frames of layer \"" + layer.name + "\"", ours, theirs)) continue;
        for (const auto& [frame, shot] : ours) {
            const pf::RenderedFrame& other = *theirs.at(frame);
            EXPECT_EQ(shot->masks.size(), other.masks.size())
                << "masks of layer \"" << layer.name << "\" at frame " << frame;
            // Using the smaller count avoids indexing past the shorter side, whose count mismatch
            // was already reported just above.
            for (std::size_t m = 0; m < std::min(shot->masks.size(), other.masks.size()); ++m) {
                comparison.Vertices(MaskPlace(layer, m) + ", frame " + std::to_string(frame), shot->masks[m],
                                    other.masks[m]);
            }
        }
    }
}

// The keyframes of every mask path in result.json.
void CompareKeys(Comparison& comparison, const ReleaseRun& declared, const ReleaseRun& newest) {
    // Layers are paired by position, so their counts must agree before indexing
    // newest.result.layers.
    ASSERT_EQ(declared.result.layers.size(), newest.result.layers.size()) << "layers in result.json";
    for (std::size_t l = 0; l < declared.result.layers.size(); ++l) {
        const pf::LayerDescription& layer = declared.result.layers[l];
        const pf::LayerDescription& other = newest.result.layers[l];
        EXPECT_EQ(layer.masks.size(), other.masks.size()) << "masks of layer \"" << layer.name << "\"";
        for (std::size_t m = 0; m < std::min(layer.masks.size(), other.masks.size()); ++m) {
            const auto by_frame = [](const pf::MaskDescription& mask) {
                std::map<int, std::vector<double>> keys;
                for (const pf::MaskKeyframe& key : mask.keyframes) keys[key.frame] = Flat(key.vertices);
                return keys;
            };
            const auto ours = by_frame(layer.masks[m]), theirs = by_frame(other.masks[m]);
            if (!comparison.SameNumbers("keyframes of " + MaskPlace(layer, m), ours, theirs)) continue;
            for (const auto& [frame, vertices] : ours) {
                comparison.Vertices(MaskPlace(layer, m) + ", key at frame " + std::to_string(frame), vertices,
                                    theirs.at(frame));
            }
        }
    }
}

std::vector<std::string> ExampleFiles() {
    std::vector<std::string> files;
    // directory_iterator's order is unspecified; sorting keeps the list of test instances stable
    // from run to run.
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The runs compared with the one in the declared release: the newest with
// its default JavaScript engine, and the first release with path
// expressions, whose only engine is the legacy one.
struct OtherRun {
    const char* label;
    const char* folder;
    std::vector<std::string> options;
};

// Each run writes into its own folder, so no run overwrites the files of the declared run.
const OtherRun kOtherRuns[] = {
    {"the newest release (JavaScript engine)", "newest", {"--release", "newest"}},
    {"CC 2018 (legacy engine)", "cc2018", {"--release", "CC 2018"}},
};

class ReleaseCompareTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReleaseCompareTest, OtherReleasesAndEnginesShowAndBakeTheSameShapes) {
    const ScratchFolder folder;
    // With no options, the run uses the release its plug-ins declare.
    const ReleaseRun declared = RunExample(folder, GetParam(), "declared", {});
    // A report is needed later by Release() and HostCallsPerFrame().
    ASSERT_TRUE(declared.result.report);
    for (const OtherRun& other : kOtherRuns) {
        const ReleaseRun run = RunExample(folder, GetParam(), other.folder, other.options);
        ASSERT_TRUE(run.result.report);
        // A fresh Comparison for each other run keeps the largest difference per pair, not across
        // both pairs.
        Comparison comparison(GetParam(), other.label);
        CompareShapes(comparison, declared, run);
        CompareKeys(comparison, declared, run);
        std::cout << "[ release  ] " << GetParam() << " against " << other.label << ": largest difference "
                  << comparison.Largest() << "; host calls per rendered frame " << declared.HostCallsPerFrame()
                  << " in " << declared.Release() << ", " << run.HostCallsPerFrame() << " in " << run.Release()
                  << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ReleaseCompareTest, ::testing::ValuesIn(ExampleFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The test name is the file name up to its first dot; for example,
                             // "rig.json" gives "rig".
                             return info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace knotwell::test
