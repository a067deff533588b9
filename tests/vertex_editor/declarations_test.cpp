// Knotwell's controls as a fresh instance declares them, in both interface
// generations: the index table the maker and the baker rely on.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "headless_host/driving/effect_type.h"
#include "headless_host/suites/aegp_suites.h"
#include "headless_host/tests/memory_text.h"
#include "tests/vertex_editor/knotwell_scene.h"

namespace knotwell {
namespace {

using host::Generation;
using test::KnotwellScene;

// The two flag sets the table expects. The third test reads PF_ParamFlag_CANNOT_TIME_VARY out of
// them to decide which controls may take keys.
constexpr PF_ParamFlags kStatic = 0x22;
constexpr PF_ParamFlags kAnimated = 0x20;

struct Declared {
    const char* name;
    PF_ParamType type;
    PF_ParamFlags flags;
    // Zeros for every non-slider, matching what `RangeOf` returns for them.
    std::array<double, 4> range;  // valid min and max, slider min and max (sliders only)
    double dephault;              // points: both coordinates
};

// Entry i - 1 describes control i, since index 0 is not one of Knotwell's controls. The last entry
// is the "ON" box, which is declared without a name.
const Declared kDeclared[] = {
    {"Index", PF_Param_SLIDER, kStatic, {-1, 10000, -1, 10}, -1},
    {"No", PF_Param_SLIDER, kStatic, {0, 10000, 0, 10}, 0},
    {"Point", PF_Param_POINT, kAnimated, {}, 0},
    {"Coordinate", PF_Param_POPUP, kStatic, {}, 1},
    {"Tan In", PF_Param_POINT, kAnimated, {}, 0},
    {"Tan Out", PF_Param_POINT, kAnimated, {}, 0},
    {"Tan In Radius", PF_Param_FLOAT_SLIDER, kAnimated, {0, 30000, 0, 10}, 0},
    {"Tan In Angle", PF_Param_ANGLE, kAnimated, {}, 0},
    {"Tan Out Radius", PF_Param_FLOAT_SLIDER, kAnimated, {0, 30000, 0, 10}, 0},
    {"Tan Out Angle", PF_Param_ANGLE, kAnimated, {}, 0},
    {"Symmetric", PF_Param_CHECKBOX, kStatic, {}, 0},
    {"", PF_Param_CHECKBOX, kStatic, {}, 0},
};

std::array<double, 4> RangeOf(const PF_ParamDef& def) {
    if (def.param_type == PF_Param_SLIDER) {
        // Integer slider bounds are widened to double, so one array compares both slider kinds.
        return {static_cast<double>(def.u.sd.valid_min), static_cast<double>(def.u.sd.valid_max),
                static_cast<double>(def.u.sd.slider_min), static_cast<double>(def.u.sd.slider_max)};
    }
    if (def.param_type == PF_Param_FLOAT_SLIDER) {
        return {def.u.fs_d.valid_min, def.u.fs_d.valid_max, def.u.fs_d.slider_min, def.u.fs_d.slider_max};
    }
    // All other types give zeros, which equal the `{}` ranges in the table.
    return {};
}

class DeclarationsTest : public ::testing::TestWithParam<Generation> {};

TEST_P(DeclarationsTest, TwelveControlsWithTheirNamesRangesDefaultsAndFlags) {
    KnotwellScene scene(GetParam());
    host::EffectInstance& fx = scene.fx();
    ASSERT_EQ(fx.setup_replies().at(0).err, PF_Err_NONE);
    // 13 counts the twelve controls plus the slot at index 0.
    EXPECT_EQ(fx.setup_replies()[0].out.num_params, 13);
    ASSERT_EQ(fx.num_params(), 13);

    // Walks controls 1 to 12, so `kDeclared[i - 1]` stays within the table's twelve rows.
    for (PF_ParamIndex i = kKnotwellIndex; i < kKnotwellParamCount; ++i) {
        const Declared& want = kDeclared[i - 1];
        SCOPED_TRACE(i);
        const PF_ParamDef& def = fx.Definition(i);
        EXPECT_EQ(std::string(def.name), want.name);
        EXPECT_EQ(def.param_type, want.type);
        EXPECT_EQ(def.flags, want.flags);
        // Each control's id is its own index.
        EXPECT_EQ(def.uu.id, i);
        EXPECT_EQ(def.ui_flags, 0);
        EXPECT_EQ(def.ui_width, 0);
        EXPECT_EQ(def.ui_height, 0);
        EXPECT_EQ(RangeOf(def), want.range);
        // A point's default is checked on both coordinates; every other control's default is read
        // as a number.
        if (want.type == PF_Param_POINT) {
            const AEGP_TwoDVal point = scene.Point(i);
            EXPECT_EQ(point.x, want.dephault);
            EXPECT_EQ(point.y, want.dephault);
            EXPECT_FALSE(def.u.td.restrict_bounds);
        } else {
            EXPECT_EQ(scene.Number(i), want.dephault);
        }
    }

    const PF_ParamDef& coordinate = fx.Definition(kKnotwellCoordinate);
    EXPECT_EQ(coordinate.u.pd.num_choices, 2);
    // The popup declares two choices, listed in this single string.
    EXPECT_STREQ(coordinate.u.pd.u.namesptr, "Cartesian|Polar");
    for (const PF_ParamIndex radius : {kKnotwellTanInRadius, kKnotwellTanOutRadius}) {
        EXPECT_EQ(fx.Definition(radius).u.fs_d.precision, 2);
        EXPECT_FLOAT_EQ(fx.Definition(radius).u.fs_d.curve_tolerance, 0.05f);
    }
    // "Symmetric" carries no label, while the unnamed last box carries the label "ON".
    EXPECT_STREQ(fx.Definition(kKnotwellSymmetric).u.bd.u.nameptr, "");
    EXPECT_STREQ(fx.Definition(kKnotwellOn).u.bd.u.nameptr, "ON");
    // An empty report means the host freed everything the plug-in took.
    EXPECT_EQ(scene.Finish(), "");
}

// The host names each control's stream as declared: the "ON" box, added
// without a name, has the empty name, not its label.
TEST_P(DeclarationsTest, EachControlsStreamHasTheDeclaredName) {
    KnotwellScene scene(GetParam());
    host::EffectInstance& fx = scene.fx();
    const AEGP_PluginID id = fx.type().plugin_id();
    AEGP_EffectRefH effect = nullptr;
    // Opens an AEGP effect handle for the instance so its streams can be read by index.
    ASSERT_EQ(host::PFInterfaceSuite().AEGP_GetNewEffectForEffect(id, fx.effect_ref(), &effect), PF_Err_NONE);
    for (PF_ParamIndex i = kKnotwellIndex; i < kKnotwellParamCount; ++i) {
        SCOPED_TRACE(i);
        AEGP_StreamRefH stream = nullptr;
        ASSERT_EQ(host::StreamSuite().AEGP_GetNewEffectStreamByIndex(id, effect, i, &stream), PF_Err_NONE);
        AEGP_MemHandle text = nullptr;
        ASSERT_EQ(host::StreamSuite().AEGP_GetStreamName(id, stream, false, &text), PF_Err_NONE);
        const std::string want = kDeclared[i - 1].name;
        // The declared names are ASCII, so widening each char gives the UTF-16 text expected.
        EXPECT_EQ(host::TakeUtf16(text), std::u16string(want.begin(), want.end()));
        // Each stream is disposed inside the loop, and the effect after it, so `Finish` reports
        // nothing left open.
        host::StreamSuite().AEGP_DisposeStream(stream);
    }
    host::EffectSuite().AEGP_DisposeEffect(effect);
    EXPECT_EQ(scene.Finish(), "");
}

TEST_P(DeclarationsTest, OnlyTheGeometryControlsTakeKeys) {
    KnotwellScene scene(GetParam());
    host::EffectInstance& fx = scene.fx();
    for (PF_ParamIndex i = kKnotwellIndex; i < kKnotwellParamCount; ++i) {
        SCOPED_TRACE(i);
        // The expected behaviour comes from the table's flags, not from the definition the plug-in
        // returned.
        const bool time_invariant = (kDeclared[i - 1].flags & PF_ParamFlag_CANNOT_TIME_VARY) != 0;
        const model::StreamValue value = fx.Control(i, 0);
        if (time_invariant) {
            // Keying at time 5 with the current value changes nothing but the keyframes. A control
            // that cannot vary over time must refuse the key and stay unkeyed.
            EXPECT_THROW(fx.SetKeyframe(i, 5, value), std::invalid_argument);
            EXPECT_FALSE(fx.Stream(i).IsKeyframed());
        } else {
            EXPECT_NO_THROW(fx.SetKeyframe(i, 5, value));
            EXPECT_TRUE(fx.Stream(i).IsKeyframed());
        }
    }
    EXPECT_EQ(scene.Finish(), "");
}

// Each test runs once per generation, and the instances are named by `GenerationName`.
INSTANTIATE_TEST_SUITE_P(Generations, DeclarationsTest, ::testing::Values(Generation::kCurrent, Generation::kLegacy),
                         test::GenerationName);

}  // namespace
}  // namespace knotwell
