// Making and driving a rig changes nothing the user sees, in the declared
// release, at CC 2015 and in the newest: a maker on animated masks keys
// its instances so that every frame shows the animation as it was, the
// masks keep their keys, and one made control animated moves only its
// vertex; of two instances on one vertex the first drives, the second
// says so, and every frame settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "headless_host/project_file/read_project.h"
#include "headless_host/releases.h"
#include "tests/cli/example_runs.h"

namespace knotwell::test {
namespace {

namespace pf = project_file;

constexpr double kTolerance = 0.001;  // px
constexpr int kFrames = 10;
const std::string kReleases[] = {"", "CC 2015", "newest"};

std::string ReleaseName(const std::string& release) { return release.empty() ? "declared release" : release; }

// A closed mask whose three keys turn its tangents, and an open one whose
// two keys come after the layer's start and before its end.
constexpr const char* kAnimatedMasks = R"json([
  {"name": "Closed", "keyframes": [
    {"frame": 0, "vertices": [{"x": 20, "y": 20, "in": [0, -10], "out": [0, 10]}, {"x": 60, "y": 20, "in": [10, 0], "out": [-10, 0]},
                              {"x": 60, "y": 60, "in": [-10, -10], "out": [10, 10]}, {"x": 20, "y": 60}]},
    {"frame": 4, "vertices": [{"x": 25, "y": 18, "in": [8, -6], "out": [-3, 9]}, {"x": 66, "y": 24, "in": [0, 12], "out": [-7, -7]},
                              {"x": 55, "y": 70, "in": [10, -10], "out": [-10, 10]}, {"x": 18, "y": 50, "in": [5, 5]}]},
    {"frame": 9, "vertices": [{"x": 30, "y": 30, "in": [-10, 0], "out": [0, -10]}, {"x": 70, "y": 20, "in": [0, -12], "out": [7, 7]},
                              {"x": 50, "y": 75, "in": [-1, -14], "out": [12, 3]}, {"x": 10, "y": 40, "in": [-5, 5], "out": [3, 0]}]}]},
  {"name": "Open", "open": true, "keyframes": [
    {"frame": 1, "vertices": [{"x": 5, "y": 5, "out": [6, 0]}, {"x": 40, "y": 10, "in": [-6, 0], "out": [6, 0]}]},
    {"frame": 7, "vertices": [{"x": 8, "y": 12, "out": [6, 1]}, {"x": 44, "y": 2, "in": [-5, 0], "out": [4, 0]}]}]}])json";

// The instances a maker with "All" applies to those masks.
const std::vector<std::string> kMade = {"Knotwell",   "Knotwell 2", "Knotwell 3",
                                        "Knotwell 4", "Knotwell 5", "Knotwell 6"};

std::string Project(const std::string& masks, const std::string& effects, const std::string& steps) {
    return R"({"composition": {"width": 100, "height": 100, "frame_rate": 10, "duration": )" + std::to_string(kFrames) +
           R"(}, "layers": [{"name": "Solid", "masks": )" + masks + R"(, "effects": [)" + effects +
           R"(]}], "steps": [)" + steps + "]}";
}

constexpr const char* kMaker = R"({"effect": "Knotwell Maker", "controls": {"All": true, "Baker": true}})";

std::vector<double> Flat(const std::vector<pf::Vertex>& vertices) {
    std::vector<double> numbers;
    for (const pf::Vertex& v : vertices) {
        numbers.insert(numbers.end(), {v.position.x, v.position.y, v.in.x, v.in.y, v.out.x, v.out.y});
    }
    return numbers;
}

// The mask's own animation at a frame: its keys, linear between them.
std::vector<double> Animated(const pf::MaskDescription& mask, int frame) {
    const std::vector<pf::MaskKeyframe>& keys = mask.keyframes;
    if (frame <= keys.front().frame) return Flat(keys.front().vertices);
    if (frame >= keys.back().frame) return Flat(keys.back().vertices);
    const auto after = std::ranges::find_if(keys, [&](const pf::MaskKeyframe& k) { return k.frame > frame; });
    const auto before = std::prev(after);
    const double f = static_cast<double>(frame - before->frame) / (after->frame - before->frame);
    std::vector<double> a = Flat(before->vertices);
    const std::vector<double> b = Flat(after->vertices);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += (b[i] - a[i]) * f;
    return a;
}

// Vertex components: 6 per vertex.
double Difference(const std::vector<double>& a, const std::vector<double>& b, std::size_t vertex) {
    double largest = 0;
    for (std::size_t c = 6 * vertex; c < 6 * vertex + 6; ++c) largest = std::max(largest, std::abs(a.at(c) - b.at(c)));
    return largest;
}

// Every frame rendered against the masks' own animation: the largest
// difference of each vertex (by mask), over all frames.
std::vector<std::vector<double>> LargestDifferences(const application::RunOutcome& outcome,
                                                    const std::vector<pf::MaskDescription>& masks) {
    std::vector<std::vector<double>> largest;
    for (const pf::MaskDescription& mask : masks)
        largest.emplace_back(Flat(mask.keyframes.front().vertices).size() / 6);
    const std::vector<pf::RenderedFrame>& frames = outcome.shapes.at(0).frames;
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (const pf::RenderedFrame& frame : frames) {
        for (std::size_t m = 0; m < masks.size(); ++m) {
            const std::vector<double> want = Animated(masks[m], frame.frame);
            for (std::size_t v = 0; v < largest[m].size(); ++v) {
                largest[m][v] = std::max(largest[m][v], Difference(frame.masks.at(m), want, v));
            }
        }
    }
    return largest;
}

std::vector<pf::MaskDescription> OwnMasks(const std::string& project) {
    return pf::ReadProject(project).value().layers.at(0).masks;
}

// Made in "Cartesian", the form the maker sets, or every instance switched
// to "Polar" afterwards: both forms give the vertex at every frame.
TEST(Rig, AMakerOnAnimatedMasksChangesNothingTheUserSees) {
    for (const bool polar : {false, true}) {
        std::string steps = R"({"execute": "Knotwell Maker"})";
        for (const std::string& name : kMade) {
            if (polar)
                steps += R"(, {"set": {"effect": ")" + name + R"(", "control": "Coordinate", "value": "Polar"}})";
        }
        steps += R"(, {"render": "all"})";
        const std::string project = Project(kAnimatedMasks, kMaker, steps);
        const std::vector<pf::MaskDescription> own = OwnMasks(project);
        for (const std::string& release : kReleases) {
            SCOPED_TRACE(ReleaseName(release) + (polar ? ", polar" : ", Cartesian"));
            const application::RunOutcome outcome = PlayProjectText(project, release);
            ASSERT_TRUE(outcome.result.report);
            EXPECT_EQ(outcome.renders.unsettled_frames, 0);
            EXPECT_EQ(outcome.result.report->messages, std::vector<pf::Message>{});
            // The turning tangents of the closed mask take a key at every
            // frame in the polar controls; of the open mask's, vertex 0's
            // out tangent turns between its keys, vertex 1's only grow.
            EXPECT_EQ(outcome.result.report->info_panel,
                      (std::vector<std::string>{"Index:0", "Vertex:0-3, 10 keys each", "Index:1",
                                                "Vertex:0-1, 2 to 7 keys each"}));
            double shown = 0;
            for (const std::vector<double>& mask : LargestDifferences(outcome, own)) {
                for (const double d : mask) shown = std::max(shown, d);
            }
            EXPECT_LE(shown, kTolerance);
            // The masks keep their keys: as many, at the same frames, with
            // the same shapes.
            const std::vector<pf::MaskDescription>& masks = outcome.result.layers.at(0).masks;
            for (std::size_t m = 0; m < own.size(); ++m) EXPECT_EQ(masks.at(m).keyframes, own[m].keyframes);

            // The bake writes what the controls give, not merged with the
            // mask: a key at every frame equal to the animation.
            const application::RunOutcome baked = PlayProjectText(
                Project(kAnimatedMasks, kMaker, steps + R"(, {"execute": "Knotwell Baker"})"), release);
            double controls = 0;
            for (std::size_t m = 0; m < own.size(); ++m) {
                const std::vector<pf::MaskKeyframe>& keys = baked.result.layers.at(0).masks.at(m).keyframes;
                ASSERT_EQ(keys.size(), static_cast<std::size_t>(kFrames));
                for (const pf::MaskKeyframe& key : keys) {
                    const std::vector<double> want = Animated(own[m], key.frame);
                    for (std::size_t v = 0; v < key.vertices.size(); ++v) {
                        controls = std::max(controls, Difference(Flat(key.vertices), want, v));
                    }
                }
            }
            EXPECT_LE(controls, kTolerance);
            std::cout << "  " << ReleaseName(release) << (polar ? ", polar" : ", Cartesian")
                      << ": largest difference from the animation " << shown << " px shown, " << controls
                      << " px baked from the controls\n";
        }
    }
}

TEST(Rig, OneMadeControlAnimatedMovesOnlyItsVertex) {
    // "Knotwell 2" reproduces vertex 1 of the closed mask.
    const std::string project = Project(kAnimatedMasks, kMaker, R"({"execute": "Knotwell Maker"},
        {"set": {"effect": "Knotwell 2", "control": "Point",
                 "keyframes": [{"frame": 0, "value": [61, 30]}, {"frame": 9, "value": [80, 40]}]}},
        {"render": "all"})");
    const std::vector<pf::MaskDescription> own = OwnMasks(project);
    for (const std::string& release : kReleases) {
        SCOPED_TRACE(ReleaseName(release));
        const application::RunOutcome outcome = PlayProjectText(project, release);
        EXPECT_EQ(outcome.renders.unsettled_frames, 0);
        const std::vector<std::vector<double>> largest = LargestDifferences(outcome, own);
        for (std::size_t m = 0; m < largest.size(); ++m) {
            for (std::size_t v = 0; v < largest[m].size(); ++v) {
                SCOPED_TRACE("mask " + std::to_string(m) + " vertex " + std::to_string(v));
                if (m == 0 && v == 1) {
                    EXPECT_GT(largest[m][v], 1.0) << "the animated control moves its vertex";
                } else {
                    EXPECT_LE(largest[m][v], kTolerance);
                }
            }
        }
    }
}

// "Tip" comes first in the Effect Controls panel, "Late" names the same
// vertex: "Tip" drives it, and "Late" says so when it would have moved it.
TEST(Rig, OfTwoInstancesOnOneVertexTheFirstDrivesAndTheOtherSaysSo) {
    const std::string project = Project(
        R"([{"name": "Square", "vertices": [{"x": 10, "y": 10}, {"x": 50, "y": 10},
                                                                            {"x": 50, "y": 50}, {"x": 10, "y": 50}]}])",
        R"({"effect": "Knotwell", "name": "Tip", "controls": {"Index": 0, "No": 1, "12": true}},
                                           {"effect": "Knotwell", "name": "Late", "controls": {"Index": 0, "No": 1, "12": true}})",
        R"({"set": {"effect": "Late", "control": "Point", "value": [1, 1]}},
                                           {"set": {"effect": "Tip", "control": "Point", "value": [60, 61]}},
                                           {"render": "all"})");
    const pf::Message notice{"PF_Cmd_USER_CHANGED_PARAM",
                             "Knotwell \"Late\" leaves vertex 1 of mask 0 to \"Tip\", the first Knotwell in the Effect "
                             "Controls panel that drives it.",
                             false};
    for (const std::string& release : kReleases) {
        SCOPED_TRACE(ReleaseName(release));
        const application::RunOutcome outcome = PlayProjectText(project, release);
        ASSERT_TRUE(outcome.result.report);
        EXPECT_EQ(outcome.renders.unsettled_frames, 0);
        // From CC 2015 "Late" says it when its "Point" changes, and from
        // CC 2018 also as the project opens; in the declared release at
        // each frame it would have written.
        const std::vector<pf::Message>& messages = outcome.result.report->messages;
        ASSERT_FALSE(messages.empty());
        for (const pf::Message& message : messages) {
            EXPECT_EQ(message.text, notice.text);
            if (release.empty()) {
                EXPECT_EQ(message.command, "PF_Cmd_SMART_PRE_RENDER");
            } else if (message.command != notice.command) {
                EXPECT_EQ(message.command, "PF_Cmd_SEQUENCE_RESETUP");
                EXPECT_GE(*host::ParseRelease(release, nullptr), host::kPathExpressionsFrom);
            }
        }
        const std::vector<double> square{10, 10, 0, 0, 0, 0, 60, 61, 0, 0, 0, 0,
                                         50, 50, 0, 0, 0, 0, 10, 50, 0, 0, 0, 0};
        for (const pf::RenderedFrame& frame : outcome.shapes.at(0).frames) EXPECT_EQ(frame.masks.at(0), square);
        EXPECT_TRUE(outcome.result.layers.at(0).masks.at(0).keyframes.empty()) << "no keys, let alone many";
    }
}

// What the maker leaves unmade, with the notice that says why.
TEST(Rig, AnAnimatedMaskTheInstancesCannotFollowIsLeftUnmade) {
    struct Case {
        const char* what;
        std::string masks;
        std::string release;
        const char* notice;
    };
    const Case cases[] = {
        {"keys and the user's own expression",
         R"([{"name": "M", "expression": "value", "keyframes": [
              {"frame": 0, "vertices": [{"x": 1, "y": 1}, {"x": 9, "y": 1}, {"x": 5, "y": 9}]},
              {"frame": 5, "vertices": [{"x": 2, "y": 1}, {"x": 9, "y": 2}, {"x": 5, "y": 8}]}]}])",
         "newest",
         "Knotwell Maker made nothing for mask 0: its path has keyframes and an expression of its own, so what the "
         "mask shows is not its keyframes."},
        {"keys of another vertex count",
         R"([{"name": "M", "keyframes": [
              {"frame": 0, "vertices": [{"x": 1, "y": 1}, {"x": 9, "y": 1}, {"x": 5, "y": 9}]},
              {"frame": 5, "vertices": [{"x": 2, "y": 1}, {"x": 9, "y": 2}, {"x": 5, "y": 8}, {"x": 1, "y": 8}]}]}])",
         "",
         "Knotwell Maker made nothing for mask 0: its keyframes do not all have as many vertices as the mask has "
         "now, which one Knotwell per vertex cannot follow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const application::RunOutcome outcome = PlayProjectText(
            Project(c.masks, kMaker, R"({"execute": "Knotwell Maker"}, {"render": "all"})"), c.release);
        ASSERT_TRUE(outcome.result.report);
        const std::vector<pf::EffectDescription>& effects = outcome.result.layers.at(0).effects;
        EXPECT_EQ(std::ranges::count(effects, "Knotwell", &pf::EffectDescription::display_name), 0) << "nothing made";
        ASSERT_FALSE(outcome.result.report->messages.empty());
        EXPECT_EQ(outcome.result.report->messages.front().text, c.notice);
        EXPECT_EQ(outcome.result.report->info_panel, (std::vector<std::string>{"Index:0", "Vertex:0-2, not made"}));
    }
}

}  // namespace
}  // namespace knotwell::test
