// Every host call of a whole make, then of a whole bake, fails once in
// turn: the plug-in returns the first error, gives back everything it
// obtained, and a failed bake leaves each mask with the keys it had. Both
// in the declared release (the action in the pre-render) and from CC 2015
// on (the action when its button is set, in an undo group).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "tests/support/scene.h"

namespace knotwell::test {
namespace {

constexpr PF_Err kCode = 1234;
constexpr host::InterfaceVersion kUiThreadRelease{13, 9};

// Calls whose failure the plug-ins take into no error code: the Info
// panel, the notices and names, the installed key of a layer effect, and
// the releases of a suite or a check-in, which nothing can be done about;
// a handle's unlock and dispose have no result to fail with.
const std::set<std::string, std::less<>> kUncounted = {"PF_InfoDrawText",
                                                       "sprintf",
                                                       "strcpy",
                                                       "AEGP_GetInstalledKeyFromLayerEffect",
                                                       "ReleaseSuite",
                                                       "checkin_param",
                                                       "host_unlock_handle",
                                                       "host_dispose_handle"};
// Calls that return a pointer fail with a null result and no code: the
// plug-in names the failure itself.
const std::set<std::string, std::less<>> kNullResults = {"host_new_handle", "host_lock_handle"};

// "call 7 host_new_handle: error 1234" -> "host_new_handle".
std::string InjectedCall(host::Host& host) {
    if (host.calls().injected().empty()) return "";
    const std::string& line = host.calls().injected().front();
    const std::size_t from = line.find(' ', 5) + 1;
    return line.substr(from, line.find(':') - from);
}

// Where the action runs: in the next pre-render of the declared release,
// or, from CC 2015 on, in PF_Cmd_USER_CHANGED_PARAM of its button.
struct Road {
    std::optional<host::InterfaceVersion> release;
    PF_ParamIndex button;  // of the acting effect; 0 for the pre-render
};
constexpr Road kPreRender{std::nullopt, 0};

// Builds the scene up to the action and returns the effect that runs it:
// its button already on "Execute" for the pre-render, still idle for the
// UI thread.
using Arrange = std::function<EffectInstance&(Scene&, const Road&)>;
// Checks the project after the action ended with `err`, `failed` being the
// call that failed.
using Check = std::function<void(Scene&, PF_Err err, const std::string& failed)>;

// Three frames keep a bake's calls few.
constexpr Ticks kFrames = 3;

// Runs the action; the first error of the commands it took.
PF_Err Act(EffectInstance& actor, const Road& road) {
    if (!road.release) return actor.Render(0).err();
    for (const host::Reply& reply : actor.SetControl(road.button, kExecute)) {
        if (reply.err != PF_Err_NONE) return reply.err;
    }
    return PF_Err_NONE;
}

// The action once without a failure, to count its host calls, then once per
// call with that call failing.
void Sweep(const Road& road, const Arrange& arrange, const Check& check) {
    long calls = 0;
    {
        Scene clean(Generation::kCurrent, kAllPlugins, kFrames, road.release);
        EffectInstance& actor = arrange(clean, road);
        const long before = clean.host.calls().total();
        ASSERT_EQ(Act(actor, road), PF_Err_NONE);
        calls = clean.host.calls().total() - before;
    }
    ASSERT_GT(calls, 0);
    for (long k = 1; k <= calls; ++k) {
        Scene s(Generation::kCurrent, kAllPlugins, kFrames, road.release);
        EffectInstance& actor = arrange(s, road);
        s.host.faults().fail_nth = s.host.calls().total() + k;
        s.host.faults().fail_nth_code = kCode;
        const PF_Err err = Act(actor, road);
        const std::string failed = InjectedCall(s.host);
        SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls) + ": " + failed);
        ASSERT_FALSE(failed.empty());
        if (failed == "AcquireSuite") {
            EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << "a missing suite ends the command";
        } else if (kNullResults.contains(failed)) {
            // Except in the parameter handler, which goes on without a new
            // snapshot when it gets no block for one.
            if (!road.release) {
                EXPECT_NE(err, PF_Err_NONE);
            }
        } else if (!kUncounted.contains(failed)) {
            EXPECT_EQ(err, kCode) << "the first error is returned";
        }
        check(s, err, failed);
        if (road.release) {
            // Only a missing suite ends the command at once, with the button
            // as the user left it.
            if (failed != "AcquireSuite") {
                EXPECT_EQ(Number(actor, road.button), kIdle) << "the button goes back whatever happened";
            }
            EXPECT_TRUE(s.host.refusals().empty()) << s.host.refusals().front().what;
        }
        // A give-back the host refuses is still carried out: nothing stays
        // open, no undo group either.
        EXPECT_EQ(s.LeakReportAfterShutdown(), "");
    }
}

void AddTwoMasks(Scene& s) {
    s.AddMask(ClosedFour());
    s.AddMask(OpenFive());
}

EffectInstance& ArrangeMake(Scene& s, const Road& road) {
    AddTwoMasks(s);
    EffectInstance& maker = s.ApplyMaker(-1, true);
    if (!road.release) maker.SetControl(kMakerMake, kExecute);
    return maker;
}

void CheckMake(Scene& s, PF_Err err, const std::string&) {
    // The instances applied before the failure stay; the baker comes last.
    const std::size_t applied = s.EffectCount() - 1;
    EXPECT_LE(applied, 10u);
    if (!err) {
        EXPECT_EQ(applied, 10u);
    }
}

TEST(FaultSweepTest, AWholeMake) { Sweep(kPreRender, ArrangeMake, CheckMake); }

TEST(FaultSweepTest, AWholeMakeOnTheUiThread) { Sweep({kUiThreadRelease, kMakerMake}, ArrangeMake, CheckMake); }

// Two animated masks, one whose tangents turn, so that the make keys the
// instances' controls, reads them back and keys the polar ones again.
std::map<Ticks, MaskOutline> TurningFour() {
    MaskOutline last = ClosedFour();
    for (AEGP_MaskVertex& v : last.vertices) v = {v.x + 4, v.y - 2, v.tan_out_x, v.tan_out_y, v.tan_in_x, v.tan_in_y};
    return {{0, ClosedFour()}, {kFrames - 1, last}};
}

EffectInstance& ArrangeAnimatedMake(Scene& s, const Road& road) {
    s.project().AddMask(s.layer(), TurningFour());
    MaskOutline moved = OpenFive();
    for (AEGP_MaskVertex& v : moved.vertices) v.y += 3;
    s.project().AddMask(s.layer(), {{0, OpenFive()}, {1, moved}});
    EffectInstance& maker = s.ApplyMaker(-1, true);
    if (!road.release) maker.SetControl(kMakerMake, kExecute);
    return maker;
}

// Whatever failed, the masks keep their keys: the make only reads them.
void CheckAnimatedMake(Scene& s, PF_Err err, const std::string& failed) {
    CheckMake(s, err, failed);
    const auto keys = TurningFour();
    ASSERT_EQ(s.mask(0).outline.Keys().size(), keys.size());
    for (const auto& [time, key] : s.mask(0).outline.Keys()) {
        EXPECT_EQ(MaxDifference(std::get<MaskOutline>(key), keys.at(time)), 0.0);
    }
    EXPECT_EQ(s.mask(1).outline.Keys().size(), 2u);
}

TEST(FaultSweepTest, AWholeMakeOfAnimatedMasks) { Sweep(kPreRender, ArrangeAnimatedMake, CheckAnimatedMake); }

TEST(FaultSweepTest, AWholeMakeOfAnimatedMasksOnTheUiThread) {
    Sweep({kUiThreadRelease, kMakerMake}, ArrangeAnimatedMake, CheckAnimatedMake);
}

// Two masks made; vertex 1 of mask 0 animated; the baker about to bake both.
EffectInstance& ArrangeBake(Scene& s, const Road& road) {
    AddTwoMasks(s);
    s.ApplyMaker(-1, true).SetControl(kMakerMake, kExecute);
    if (!road.release) s.Render(0);
    EffectInstance& moving = *s.Instances(kKnotwell).at(1);
    moving.SetKeyframe(kKnotwellPoint, 0, AEGP_TwoDVal{50, 10});
    moving.SetKeyframe(kKnotwellPoint, 2, AEGP_TwoDVal{52, 12});
    EffectInstance& baker = s.Effect(s.EffectCount() - 1);
    if (!road.release) baker.SetControl(kBakerBake, kExecute);
    return baker;
}

void SweepBake(const Road& road) {
    // The keys of the clean bake.
    std::map<Ticks, model::StreamValue> clean_keys[2];
    {
        Scene clean(Generation::kCurrent, kAllPlugins, kFrames, road.release);
        ASSERT_EQ(Act(ArrangeBake(clean, road), road), PF_Err_NONE);
        for (std::size_t m = 0; m < 2; ++m) clean_keys[m] = clean.mask(m).outline.Keys();
    }
    Sweep(road, ArrangeBake, [&](Scene& s, PF_Err, const std::string& failed) {
        // An effect whose key cannot be read drives nothing: its vertex is
        // baked as the mask has it.
        const bool one_undriven = failed == "AEGP_GetInstalledKeyFromLayerEffect";
        for (std::size_t m = 0; m < 2; ++m) {
            SCOPED_TRACE("mask " + std::to_string(m));
            const auto& keys = s.mask(m).outline.Keys();
            // All the keys of the clean bake, or none.
            if (!keys.empty()) {
                ASSERT_EQ(keys.size(), clean_keys[m].size());
                if (one_undriven) continue;
                for (const auto& [time, key] : keys) EXPECT_TRUE(model::SameValue(key, clean_keys[m].at(time)));
                continue;
            }
            // Unbaked, the mask is still driven by all its instances.
            for (const EffectInstance* fx : s.Instances(kKnotwell)) {
                if (Number(*fx, kKnotwellIndex) == static_cast<double>(m)) {
                    EXPECT_TRUE(Scene::Active(*fx));
                }
            }
        }
    });
}

TEST(FaultSweepTest, AWholeBake) { SweepBake(kPreRender); }

TEST(FaultSweepTest, AWholeBakeOnTheUiThread) { SweepBake({kUiThreadRelease, kBakerBake}); }

}  // namespace
}  // namespace knotwell::test
