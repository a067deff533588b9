// The further parameter types of the test effect "Every": declared with
// their defaults, checked out at a time, set from a project file and shown
// in its result; arbitrary data through the effect's own callbacks.
#include <gtest/gtest.h>

#include <iostream>

#include "headless_host/application/run_error.h"
#include "headless_host/application/run_project.h"
#include "headless_host/cli/progress.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/evaluation/state_dump.h"
#include "headless_host/host.h"
#include "headless_host/project_file/read_project.h"
#include "headless_host/project_file/write_project.h"
#include "headless_host/suites/host_suites.h"
#include "headless_host/tests/test_effect_folder.h"

namespace knotwell::host {
namespace {

// The five further parameters sit at consecutive indices in the same order as the types array
// below, so the loop can map index 6 to slot 0 by subtracting kColour.
constexpr PF_ParamIndex kColour = 6, kPoint3D = 7, kLayer = 8, kPath = 9, kData = 10;

// Each test gets the "Every" effect installed into the fixture's folder before it runs, so any
// Host made in a test can load it from every_.
class ParamsTest : public TestEffectFolder {
protected:
    void SetUp() override {
        TestEffectFolder::SetUp();
        // The effect is installed under the name "Every" as a current-generation plug-in, and
        // Install hands back the path that Load takes.
        every_ = Install(folder_, pipl::PluginPropertyList("Every", "Every by Tests", Generation::kCurrent),
                         HOST_EVERY_PARAM_EFFECT_PATH);
    }

    // What the effect checks out at the current time (see its DO_DIALOG).
    static std::string Report(EffectInstance& instance) {
        // The effect answers the dialog command by writing its checked-out values into the reply's
        // message, and this returns that text unchanged.
        return std::string(instance.Send(PF_Cmd_DO_DIALOG).return_msg());
    }

    std::filesystem::path every_;
};

TEST_F(ParamsTest, EachTypeIsDeclaredWithItsDefault) {
    Host host;
    EffectInstance& instance = host.Load(every_).NewInstance();
    // Eleven parameters means indices 0 to 10, with kData the last one.
    ASSERT_EQ(instance.num_params(), 11);
    const PF_ParamType types[] = {PF_Param_COLOR, PF_Param_POINT_3D, PF_Param_LAYER, PF_Param_PATH,
                                  PF_Param_ARBITRARY_DATA};
    for (PF_ParamIndex index = kColour; index <= kData; ++index) {
        EXPECT_EQ(instance.Definition(index).param_type, types[index - kColour]);
        EXPECT_TRUE(HoldsValue(types[index - kColour]));
        // Only the colour (6) and the 3-D point (7) can be keyframed; the layer, path and data
        // choices hold a single value.
        EXPECT_EQ(instance.Stream(index).CanVaryInTime(), index <= kPoint3D) << index;
    }
    // The host made the default with the effect's new function and keeps a
    // copy of it as the value.
    const PF_ArbitraryDef& data = instance.Definition(kData).u.arb_d;
    EXPECT_NE(data.dephault, nullptr);
    EXPECT_NE(data.value, nullptr);
    // A distinct pointer shows the value is a separate handle from the default, so disposing one
    // leaves the other.
    EXPECT_NE(data.value, data.dephault);
    // Default and value alive, and the checked-out copy while checked out.
    EXPECT_EQ(Report(instance), "rgba 10 20 30 255 xyz 1.5 2.5 -3.5 layer 0x0 path 0 number 7 live 3");
    // The text comes from the effect's own print callback, not from the host.
    EXPECT_EQ(instance.PrintArbitrary(kData), "number 7");
    // The flattened bytes run most significant first: 0, 0, 0, 7 reads as the number 7.
    EXPECT_EQ(instance.FlatArbitrary(kData), (FlatBytes{0, 0, 0, 7}));
    const std::string dump = DumpProjectState(host.project());
    for (const char* shown : {"6 \"Colour\": rgba(10, 20, 30, 255)", "7 \"Point 3D\": (1.5, 2.5, -3.5)",
                              "8 \"Other layer\": no layer", "9 \"Path\": no mask", "10 \"Data\": data \"number 7\""}) {
        // Each expected line gives the parameter's index, its quoted name and the value as the
        // dump prints it.
        EXPECT_NE(dump.find(shown), std::string::npos) << shown << " in\n" << dump;
    }
    // No suite call the effect made while setting up or reporting was refused.
    EXPECT_TRUE(host.refusals().empty());
    host.Shutdown();
    // An empty report after shutdown shows every arbitrary-data handle, the default and the value
    // alike, was disposed.
    EXPECT_EQ(host.LeakReport(), "");
}

// Every published type holds a stream the host keeps; any other number
// is refused at add_param by name.
TEST(ParamTypes, EveryPublishedTypeHasADeclaredValueAndNoOtherNumberHas) {
    // The range runs past both ends of the published numbers, so negative and too-large types are
    // checked as well as the gap left by PF_Param_CUSTOM.
    for (PF_ParamType type = -2; type <= 20; ++type) {
        PF_ParamDef def{};
        def.param_type = type;
        // Published means the span from PF_Param_LAYER to PF_Param_BUTTON without CUSTOM, plus
        // POINT_3D, which lies outside that span.
        const bool published = (type >= PF_Param_LAYER && type <= PF_Param_BUTTON && type != PF_Param_CUSTOM) ||
                               type == PF_Param_POINT_3D;
        EXPECT_EQ(DeclaredValue(def, 1).has_value(), published) << type;
    }
}

// Colours and 3-D points blend between keys like the other values; x and
// y of a 3-D point reach the effect at the render resolution. A layer
// parameter gives the chosen layer's image, with its pixels.
TEST_F(ParamsTest, CheckoutGivesTheValuesAtTheTime) {
    Host host;
    // Halving only the horizontal resolution lets the cases tell x from y: the key point (20, -20,
    // 4) at time 10 reaches the effect as x 10, y -20.
    host.project().composition().downsample_x = {1, 2};
    host.project().AddLayer({.name = "Self", .width = 40, .height = 20});
    host.project().AddLayer({.name = "Other", .width = 30, .height = 10});
    // The effect is applied to "Self", so layer number 1 is its own layer and 2 is "Other".
    EffectInstance& instance = host.Load(every_).NewInstance(host.project().composition().layers[0]);
    // Colours are given alpha first; the report prints them as r g b a, so the key at time 10
    // prints as "rgba 100 200 50 255".
    instance.SetKeyframe(kColour, 0, AEGP_ColorVal{255, 0, 0, 0});
    instance.SetKeyframe(kColour, 10, AEGP_ColorVal{255, 100, 200, 50});
    instance.SetKeyframe(kPoint3D, 0, AEGP_ThreeDVal{0, 0, 0});
    instance.SetKeyframe(kPoint3D, 10, AEGP_ThreeDVal{20, -20, 4});
    const struct {
        double layer;
        model::Ticks time;
        const char* report;
    } cases[] = {
        {2, 5, "rgba 50 100 25 255 xyz 5 -10 2 layer 15x10 with pixels path 0 number 7 live 3"},
        {1, 10, "rgba 100 200 50 255 xyz 10 -20 4 layer 20x20 with pixels path 0 number 7 live 3"},
        {0, 0, "rgba 0 0 0 255 xyz 0 0 0 layer 0x0 path 0 number 7 live 3"},
    };
    for (const auto& c : cases) {
        instance.SetNumber(kLayer, c.layer);
        host.project().SetCurrentTime(c.time);
        EXPECT_EQ(Report(instance), c.report) << c.layer;
    }
    // The ledger records no faults from the checkouts.
    EXPECT_TRUE(host.ledger().Faults().empty());
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// The full-precision readers of "PF ColorParamSuite", "PF AngleParamSuite"
// and "PF PointParamSuite" read the definition they are given, of its type.
TEST_F(ParamsTest, FloatingPointValuesOfColourAngleAndPoint) {
    Host host;
    EffectInstance& instance = host.Load(every_).NewInstance();
    PF_PixelFloat colour{};
    ASSERT_EQ(ColorParamSuite().PF_GetFloatingPointColorFromColorDef(instance.effect_ref(),
                                                                     &instance.Definition(kColour), &colour),
              PF_Err_NONE);
    // The default colour's green of 20 is scaled by 1/255 into the float channel, and alpha 255
    // becomes 1.
    EXPECT_FLOAT_EQ(colour.green, 20 / 255.0f);
    EXPECT_FLOAT_EQ(colour.alpha, 1.0f);

    PF_ParamDef angle{};
    angle.param_type = PF_Param_ANGLE;
    // Angles are 16.16 fixed point: -(90 << 16) is -90 degrees, and subtracting 1 << 15 takes off
    // a further half degree, giving -90.5.
    angle.u.ad.value = -(90 << 16) - (1 << 15);
    A_FpLong degrees = 0;
    ASSERT_EQ(AngleParamSuite().PF_GetFloatingPointValueFromAngleDef(instance.effect_ref(), &angle, &degrees),
              PF_Err_NONE);
    EXPECT_EQ(degrees, -90.5);
    PF_ParamDef point{};
    point.param_type = PF_Param_POINT;
    // Points are fixed point as well: 3 << 16 is 3.0, and 1 << 14 is a quarter, 0.25.
    point.u.td.x_value = 3 << 16;
    point.u.td.y_value = 1 << 14;
    A_FloatPoint at{};
    ASSERT_EQ(PointParamSuite().PF_GetFloatingPointValueFromPointDef(instance.effect_ref(), &point, &at), PF_Err_NONE);
    EXPECT_EQ(at.x, 3.0);
    EXPECT_EQ(at.y, 0.25);
    // Another type, or no instance, is refused.
    EXPECT_EQ(PointParamSuite().PF_GetFloatingPointValueFromPointDef(instance.effect_ref(), &angle, &at),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_NE(AngleParamSuite().PF_GetFloatingPointValueFromAngleDef(nullptr, &angle, &degrees), PF_Err_NONE);
}

// A path parameter's mask read through the path suites: found by number,
// checked out at a time, measured along a segment; what is not given back
// is a leak.
TEST_F(ParamsTest, PathSuitesReadTheLayersMasks) {
    Host host;
    model::Layer& layer = host.project().AddLayer({.name = "Self", .width = 64, .height = 64});
    const auto line = [](double x, double y) {
        // The true flag here reads back as an open path through PF_PathIsOpen below.
        return model::MaskOutline{{AEGP_MaskVertex{0, 0, 0, 0, 0, 0}, AEGP_MaskVertex{x, y, 0, 0, 0, 0}}, true};
    };
    host.project().AddMask(layer, line(1, 1));
    // The second mask is keyed: a line to (30, 40) at time 0 and a line to (60, 80) at time 10.
    host.project().AddMask(layer, std::map<model::Ticks, model::MaskOutline>{{0, line(30, 40)}, {10, line(60, 80)}});
    layer.masks[1].name = "A mask whose name is longer than thirty-one bytes";
    EffectInstance& instance = host.Load(every_).NewInstance(layer);
    // Path numbers count masks from 1, so 2 chooses the keyed mask.
    instance.SetNumber(kPath, 2);
    EXPECT_NE(Report(instance).find("path 2 of 1 segments"), std::string::npos) << Report(instance);
    const PF_ProgPtr fx = instance.effect_ref();
    const PF_PathQuerySuite1& query = PathQuerySuite();
    const PF_PathDataSuite1& data = PathDataSuite();

    A_long count = 0;
    PF_PathID id = PF_PathID_NONE;
    // Layer index 0 is the effect's own layer, the only one that has paths here.
    ASSERT_EQ(query.PF_NumPaths(fx, 0, &count), PF_Err_NONE);
    EXPECT_EQ(count, 2);
    // Path indices count from 0 while the IDs handed out are the mask numbers, so index 1 yields
    // ID 2.
    ASSERT_EQ(query.PF_PathInfo(fx, 0, 1, &id), PF_Err_NONE);
    EXPECT_EQ(id, 2u);
    A_char name[PF_MAX_PATH_NAME_LEN + 1];
    ASSERT_EQ(data.PF_PathGetName(fx, id, name), PF_Err_NONE);
    // The long name comes back cut to its first 31 bytes and ended with NUL within the buffer.
    EXPECT_STREQ(name, "A mask whose name is longer tha");

    PF_PathOutlinePtr path = nullptr;
    // Time 0 in a time scale of 30 meets the first key, the line from (0, 0) to (30, 40).
    ASSERT_EQ(query.PF_CheckoutPath(fx, id, 0, 1, 30, &path), PF_Err_NONE);
    PF_Boolean open = false;
    A_long segments = 0;
    EXPECT_EQ(data.PF_PathIsOpen(fx, path, &open), PF_Err_NONE);
    EXPECT_TRUE(open);
    EXPECT_EQ(data.PF_PathNumSegments(fx, path, &segments), PF_Err_NONE);
    EXPECT_EQ(segments, 1);
    PF_PathSegPrepPtr prep = nullptr;
    // The measure prepared here at resolution 200 for segment 0 is handed back with
    // PF_PathCleanupSegLength below.
    ASSERT_EQ(data.PF_PathPrepareSegLength(fx, path, 0, 200, &prep), PF_Err_NONE);
    PF_FpLong length = 0, x = 0, y = 0, dx = 0, dy = 0;
    EXPECT_EQ(data.PF_PathGetSegLength(fx, path, 0, &prep, &length), PF_Err_NONE);
    // The length is the straight distance from the origin to (30, 40): sqrt(900 + 1600) = 50.
    EXPECT_NEAR(length, 50, 1e-6);
    // Halfway along the line; the curve's parameter runs fastest there.
    EXPECT_EQ(data.PF_PathEvalSegLengthDeriv1(fx, path, &prep, 0, 25, &x, &y, &dx, &dy), PF_Err_NONE);
    // With both tangents zero, the segment is a cubic with its control points on the ends; at
    // length 25, where t = 0.5, its derivative is 1.5 times the chord (30, 40), which gives the
    // (45, 60) checked below.
    EXPECT_NEAR(x, 15, 1e-6);
    EXPECT_NEAR(y, 20, 1e-6);
    EXPECT_NEAR(dx, 45, 1e-6);
    EXPECT_NEAR(dy, 60, 1e-6);
    // The prepared measure is optional; a length of 99 lies past the 50 the segment has, so the
    // point is clamped to the end at x 30.
    EXPECT_EQ(data.PF_PathEvalSegLength(fx, path, nullptr, 0, 99, &x, &y), PF_Err_NONE);  // past the end: the end
    EXPECT_NEAR(x, 30, 1e-6);
    // Segment 1 does not exist on a path of one segment.
    EXPECT_EQ(data.PF_PathGetSegLength(fx, path, 1, nullptr, &length), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(data.PF_PathCleanupSegLength(fx, path, 0, &prep), PF_Err_NONE);
    // Cleaning up clears the caller's pointer as well as freeing the measure.
    EXPECT_EQ(prep, nullptr);
    EXPECT_EQ(query.PF_CheckinPath(fx, id, false, path), PF_Err_NONE);

    // Later keys, and a measure never cleaned up, nor the path given back.
    ASSERT_EQ(query.PF_CheckoutPath(fx, id, 10, 1, 30, &path), PF_Err_NONE);
    PF_PathVertex vertex{};
    EXPECT_EQ(data.PF_PathVertexInfo(fx, path, 1, &vertex), PF_Err_NONE);
    EXPECT_EQ(vertex.x, 60);
    // This measure is deliberately never cleaned up, and the path is not checked in, so both must
    // show up in the leak report.
    EXPECT_EQ(data.PF_PathPrepareSegLength(fx, path, 0, 0, &prep), PF_Err_NONE);
    EXPECT_EQ(query.PF_NumPaths(fx, 3, &count), PF_Err_BAD_CALLBACK_PARAM);
    // The refusal names the call, the index it was given and the one index that has paths.
    EXPECT_EQ(host.refusals().back().what,
              "PF_NumPaths: layer index 3 (only the effect's own layer, 0, has paths here)");
    const std::string leaks = host.LeakReport();
    EXPECT_NE(leaks.find("path checkout"), std::string::npos) << leaks;
    EXPECT_NE(leaks.find("path segment measure"), std::string::npos) << leaks;
}

// An effect sees a path as the mask is shown: after its path's expression.
TEST_F(ParamsTest, APathIsCheckedOutAfterItsMasksExpression) {
    Host host;
    model::Layer& layer = host.project().AddLayer({.name = "Self"});
    model::Mask& mask = host.project().AddMask(
        layer, model::MaskOutline{{AEGP_MaskVertex{0, 0, 0, 0, 0, 0}, AEGP_MaskVertex{10, 0, 0, 0, 0, 0}}, true});
    mask.outline.SetExpression(
        [](model::Ticks time, const model::StreamValue& pre) -> model::StreamValue {
            model::MaskOutline moved = std::get<model::MaskOutline>(pre);
            // Time here is counted in ticks, so at time 5 the second vertex moves from x 10 to 15.
            moved.vertices[1].x += time;
            return moved;
        },
        "moved");
    EffectInstance& instance = host.Load(every_).NewInstance(layer);
    instance.SetNumber(kPath, 1);
    PF_PathOutlinePtr path = nullptr;
    // The path is checked out by ID 1, the only mask, at time 5.
    ASSERT_EQ(PathQuerySuite().PF_CheckoutPath(instance.effect_ref(), 1, 5, 1, 30, &path), PF_Err_NONE);
    PF_PathVertex vertex{};
    EXPECT_EQ(PathDataSuite().PF_PathVertexInfo(instance.effect_ref(), path, 1, &vertex), PF_Err_NONE);
    // The vertex already carries the expression's move, not the keyed value of 10.
    EXPECT_EQ(vertex.x, 15);
    EXPECT_EQ(PathQuerySuite().PF_CheckinPath(instance.effect_ref(), 1, false, path), PF_Err_NONE);
}

// A new value is made by the effect's unflatten and kept only when its
// compare finds it different; every value the host made is disposed.
TEST_F(ParamsTest, ArbitraryDataChangesOnlyWhenTheEffectComparesItDifferent) {
    Host host;
    EffectInstance& instance = host.Load(every_).NewInstance();
    // The effect's change counter is read from the instance's current state.
    const auto changes = [&] { return instance.CurrentState().reserved[2]; };
    const A_long before = changes();
    // The bytes 0, 0, 0, 7 unflatten to the current number 7, the effect's compare finds them
    // equal, and nothing is kept.
    EXPECT_FALSE(instance.SetArbitrary(kData, {0, 0, 0, 7}));
    EXPECT_EQ(changes(), before);
    // The bytes 0, 0, 1, 2 read most significant first as 1 × 256 + 2 = 258, so the new value is
    // kept and the counter moves.
    EXPECT_TRUE(instance.SetArbitrary(kData, {0, 0, 1, 2}));
    EXPECT_GT(changes(), before);
    EXPECT_EQ(instance.PrintArbitrary(kData), "number 258");
    // Bytes the effect refuses leave the value as it was.
    EXPECT_THROW(instance.SetArbitrary(kData, {1, 2, 3}), std::invalid_argument);
    EXPECT_EQ(instance.PrintArbitrary(kData), "number 258");
    // A colour parameter holds no arbitrary data, so setting bytes on it is refused.
    EXPECT_THROW(instance.SetArbitrary(kColour, {0, 0, 0, 1}), std::invalid_argument);
    // The other parameters keep their defaults; only the data reads 258.
    EXPECT_EQ(Report(instance), "rgba 10 20 30 255 xyz 1.5 2.5 -3.5 layer 0x0 path 0 number 258 live 3");
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// As a saved project is written and opened again.
TEST_F(ParamsTest, ArbitraryDataOutlivesASequenceFlattenAndResetup) {
    Host host;
    EffectInstance& instance = host.Load(every_).NewInstance();
    ASSERT_TRUE(instance.SetArbitrary(kData, {0x12, 0x34, 0x56, 0x78}));
    // The handle is kept only to compare against; it is never dereferenced after the resetup.
    const PF_ArbitraryH kept = instance.Definition(kData).u.arb_d.value;
    EXPECT_EQ(instance.SequenceFlatten().err, PF_Err_NONE);
    EXPECT_EQ(instance.SequenceResetup().err, PF_Err_NONE);
    // The resetup builds a new value handle from the flattened bytes, yet the bytes read back
    // unchanged.
    EXPECT_NE(instance.Definition(kData).u.arb_d.value, kept);
    EXPECT_EQ(instance.FlatArbitrary(kData), (FlatBytes{0x12, 0x34, 0x56, 0x78}));
    // Hex text uses two digits per byte, most significant byte first.
    EXPECT_EQ(HexText(*instance.FlatArbitrary(kData)), "12345678");
    EXPECT_EQ(HexBytes("12345678"), instance.FlatArbitrary(kData));
    // An odd count of digits, or a character that is not a hex digit, gives no bytes at all.
    EXPECT_EQ(HexBytes("123"), std::nullopt);
    EXPECT_EQ(HexBytes("12x4"), std::nullopt);
    host.Shutdown();
    EXPECT_EQ(host.LeakReport(), "");
}

// Each control is set by the name it is shown under; the layer and path are chosen by name; the
// point is keyed at frames 0 and 4; and one step later replaces the data "000000ff" with
// "00000100". The refusal test below edits that step's control and value text.
constexpr const char* kProject = R"({
  "composition": {"name": "C", "width": 64, "height": 64, "frame_rate": 30, "duration": 10},
  "layers": [
    {"name": "Self", "masks": [{"name": "Ring", "vertices": [{"x": 1, "y": 1}, {"x": 9, "y": 1}, {"x": 5, "y": 9}]}],
     "effects": [{"effect": "Every", "controls": {
       "Colour": [1, 2, 3, 4],
       "Point 3D": {"keyframes": [{"frame": 0, "value": [1, 2, 3]}, {"frame": 4, "value": [5, 6, 7]}]},
       "Other layer": "Other",
       "Path": "Ring",
       "Data": "000000ff"}}]},
    {"name": "Other"}
  ],
  "steps": [{"layer": "Self", "set": {"effect": "Every", "control": "Data", "value": "00000100"}}]
})";

// A project that cannot be read comes back as text starting "unread: " rather than as a thrown
// error; running it can still throw application::RunError.
std::string RunResult(const std::string& project, const std::filesystem::path& plugins) {
    const auto read = project_file::ReadProject(project);
    if (!read.ok()) return "unread: " + project_file::ToString(read.error());
    cli::Progress quiet(std::cerr, false);
    return project_file::WriteProject(application::RunProject(read.value(), plugins, quiet).result);
}

TEST_F(ParamsTest, AProjectFileSetsEachTypeAndTheResultShowsIt) {
    const std::string result = RunResult(kProject, folder_);
    // The data shows the step's value, not the one declared with the effect, and the point shows
    // [5, 6, 7], its key at frame 4.
    for (const char* shown : {R"("Colour": {)", R"("value": [1, 2, 3, 4])", R"("value": "Other")", R"("value": "Ring")",
                              R"("value": "00000100")", R"("value": [5, 6, 7])"}) {
        EXPECT_NE(result.find(shown), std::string::npos) << shown << " in\n" << result;
    }
    // The written result lists no leaks once the run is over.
    EXPECT_NE(result.find(R"("leaks": [])"), std::string::npos) << result;
}

TEST_F(ParamsTest, AProjectFileValueThatDoesNotFitIsRefusedAtItsPlace) {
    const struct {
        const char* control;
        const char* fields;  // in place of the step's value
        const char* message;
    } cases[] = {
        {"Colour", R"("value": [1, 2, 3])", "value: expected a colour [r, g, b, a] of channels from 0 to 255"},
        {"Colour", R"("value": [1, 2, 3, 256])", "value: expected a colour [r, g, b, a] of channels from 0 to 255"},
        {"Point 3D", R"("value": [1, 2])", "value: expected a 3-D point [x, y, z]"},
        {"Other layer", R"("value": "Nowhere")", "value: expected 0 for none, a layer number from 1 to 2 or one of"},
        {"Path", R"("value": 2)", "value: expected 0 for none, a mask number from 1 to 1"},
        {"Data", R"("value": "0g")", "value: expected the effect's flattened data as hex digits"},
        {"Data", R"("value": "01")", "value: the effect refuses the bytes"},
        {"Data", R"("keyframes": [{"frame": 0, "value": "00000001"}])", "keyframes: \"Data\" holds one value"},
        {"Path", R"("expression": "1")", "expression: \"Path\" is chosen, not computed"},
    };
    for (const auto& c : cases) {
        std::string project = kProject;
        // The replaced text must match the step exactly, so it has to change whenever kProject's
        // step changes.
        const std::string set = R"("control": "Data", "value": "00000100")";
        // Only the control name and the fields after it change, so each case still runs as
        // steps[0], and its error is prefixed "steps[0].set.".
        project.replace(project.find(set), set.size(), std::string(R"("control": ")") + c.control + "\", " + c.fields);
        try {
            const std::string result = RunResult(project, folder_);
            // Reaching this line means the run accepted a value it should have refused.
            ADD_FAILURE() << c.control << " " << c.fields << " was taken: " << result.substr(0, 200);
        } catch (const application::RunError& refused) {
            // A match on the prefix and the message shows the error names the place in the file
            // where the bad value sits.
            EXPECT_NE(std::string(refused.what()).find(std::string("steps[0].set.") + c.message), std::string::npos)
                << refused.what();
        }
    }
}

}  // namespace
}  // namespace knotwell::host
