// The expression Knotwell writes on a mask's path, run by the host's
// expression engine, moves each driven vertex exactly as the link's own
// geometry does: Cartesian and polar tangents, "Symmetric", the merge
// within 0.0001 px, RotoBezier positions only, the vertex number pulled
// into range; an instance that is gone is passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "headless_host/expressions/expression_engine.h"
#include "vertex_editor/geometry.h"
#include "vertex_editor/params.h"
#include "vertex_editor/path_expression.h"

namespace knotwell {
namespace {

using expressions::ExpressionPath;
using expressions::ExpressionValue;
using model::ControlRef;

// One instance's controls as the expression reads them.
struct Knot {
    Vector2 point;
    Vector2 tan_in;
    Vector2 tan_out;
    Polar in;
    Polar out;
};

ExpressionPath Square() {
    return {{{10, 10}, {50, 10}, {50, 50}, {10, 50}},
            {{0, -3}, {-3, 0}, {0, 3}, {3, 0}},
            {{0, 3}, {3, 0}, {0, -3}, {-3, 0}},
            true};
}

std::optional<ExpressionValue> Read(const Knot& knot, const ControlRef& control) {
    if (const int* index = std::get_if<int>(&control)) {
        if (*index == kKnotwellIndex) return 0.0;
        return std::nullopt;
    }
    const std::string& name = std::get<std::string>(control);
    const std::map<std::string, ExpressionValue> values{
        {"Point", expressions::ExpressionPoint{knot.point.x, knot.point.y}},
        {"Tan In", expressions::ExpressionPoint{knot.tan_in.x, knot.tan_in.y}},
        {"Tan Out", expressions::ExpressionPoint{knot.tan_out.x, knot.tan_out.y}},
        {"Tan In Radius", knot.in.radius},
        {"Tan In Angle", knot.in.degrees},
        {"Tan Out Radius", knot.out.radius},
        {"Tan Out Angle", knot.out.degrees}};
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// The vertex the link writes: the target of the controls merged into the
// vertex the mask has.
AEGP_MaskVertex Linked(const ExpressionPath& path, std::size_t v, const Knot& knot, const PathDriver& driver,
                       bool roto_bezier) {
    TangentControls controls;
    controls.form = driver.form;
    controls.tan_in = knot.tan_in;
    controls.tan_out = knot.tan_out;
    controls.in_radius = knot.in.radius;
    controls.in_theta = RadiansFromDegrees(knot.in.degrees);
    controls.out_radius = knot.out.radius;
    controls.out_theta = RadiansFromDegrees(knot.out.degrees);
    controls.symmetric = driver.symmetric;
    const AEGP_MaskVertex current{path.points[v][0],      path.points[v][1],       path.in_tangents[v][0],
                                  path.in_tangents[v][1], path.out_tangents[v][0], path.out_tangents[v][1]};
    return MergeVertex(current, TargetVertex(knot.point, controls), roto_bezier).vertex;
}

struct DriveCase {
    const char* what;
    PathDriver driver;
    Knot knot;
    bool roto_bezier = false;
};

const DriveCase kCases[] = {
    {"Cartesian", {u"Knot", 1, kKnotwellCartesian, false}, {{51.25, 9.5}, {-7, 1}, {7, -1.5}, {}, {}}},
    {"polar", {u"Knot", 2, kKnotwellPolar, false}, {{48, 52}, {}, {}, {10, 30}, {4, 200.5}}},
    {"polar, Symmetric mirrors the in tangent",
     {u"Knot", 0, kKnotwellPolar, true},
     {{12, 8}, {}, {}, {5, -45}, {99, 99}}},
    {"Symmetric plays no part in Cartesian", {u"Knot", 0, kKnotwellCartesian, true}, {{12, 8}, {1, 2}, {3, 4}, {}, {}}},
    {"RotoBezier: only the position",
     {u"Knot", 3, kKnotwellCartesian, false},
     {{15, 45}, {9, 9}, {9, 9}, {}, {}},
     true},
    {"position within the tolerance keeps it, the tangents are taken",
     {u"Knot", 1, kKnotwellCartesian, false},
     {{50.00005, 10.00009}, {-1, 0}, {1, 0}, {}, {}}},
    {"everything within the tolerance: unchanged",
     {u"Knot", 1, kKnotwellCartesian, false},
     {{50.00005, 10}, {-3.00009, 0}, {3, 0.00001}, {}, {}}},
    {"No past the last vertex drives the last",
     {u"Knot", 9, kKnotwellCartesian, false},
     {{1, 2}, {3, 4}, {5, 6}, {}, {}}},
};

}  // namespace
}  // namespace knotwell

namespace knotwell::expressions {
// Readable failures: the path's vertices.
void PrintTo(const ExpressionPath& path, std::ostream* out) {
    for (std::size_t v = 0; v < path.points.size(); ++v) {
        *out << "\n  (" << path.points[v][0] << ", " << path.points[v][1] << ") in (" << path.in_tangents[v][0] << ", "
             << path.in_tangents[v][1] << ") out (" << path.out_tangents[v][0] << ", " << path.out_tangents[v][1]
             << ")";
    }
}
}  // namespace knotwell::expressions

namespace knotwell {
namespace {

// In both of the host's engines: the text uses only what ECMAScript 3 has.
class PathExpressionTest : public ::testing::TestWithParam<expressions::ExpressionLanguage> {
protected:
    ExpressionPath Run(const std::u16string& source, const Knot& knot) {
        const std::string ascii(source.begin(), source.end());
        const expressions::ControlReader reader = [&](std::string_view effect, const ControlRef& control,
                                                      std::string* error) -> std::optional<ExpressionValue> {
            if (effect != "Knot") {
                *error = "no effect is named " + std::string(effect);
                return std::nullopt;
            }
            return Read(knot, control);
        };
        return std::get<ExpressionPath>(engine_.Evaluate(ascii, 0, Square(), {.control = reader}));
    }

    expressions::ExpressionEngine engine_{GetParam()};
};

TEST_P(PathExpressionTest, DrivesTheVertexAsTheLinkDoes) {
    for (const DriveCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const ExpressionPath driven = Run(PathExpression({c.driver}, c.roto_bezier), c.knot);
        // "No" pulled into range.
        const auto v = std::min<std::size_t>(static_cast<std::size_t>(c.driver.vertex), Square().points.size() - 1);
        const AEGP_MaskVertex want = Linked(Square(), v, c.knot, c.driver, c.roto_bezier);
        ExpressionPath expected = Square();
        expected.points[v] = {want.x, want.y};
        expected.in_tangents[v] = {want.tan_in_x, want.tan_in_y};
        expected.out_tangents[v] = {want.tan_out_x, want.tan_out_y};
        EXPECT_EQ(driven, expected);
    }
}

TEST_P(PathExpressionTest, AnInstanceThatIsGoneIsPassedOverAndALaterOneWins) {
    const Knot knot{{30, 30}, {1, 1}, {2, 2}, {}, {}};
    const std::vector<PathDriver> drivers{{u"Gone", 0, kKnotwellCartesian, false},
                                          {u"Knot", 2, kKnotwellCartesian, false},
                                          {u"Knot", 0, kKnotwellCartesian, false}};
    const ExpressionPath driven = Run(PathExpression(drivers, false), knot);
    EXPECT_EQ(driven.points[0], (expressions::ExpressionPoint{30, 30}));
    EXPECT_EQ(driven.points[2], (expressions::ExpressionPoint{30, 30}));
    EXPECT_EQ(driven.points[1], Square().points[1]);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PathExpressionTest,
                         ::testing::Values(expressions::ExpressionLanguage::kLegacy,
                                           expressions::ExpressionLanguage::kJavaScript),
                         [](const auto& info) { return std::string(expressions::ExpressionLanguageName(info.param)); });

// Each instance stands as effect("Name") in double quotes, its name as the
// panel shows it: the host's rewrite on a rename looks for exactly that.
TEST(PathExpressionText, IsMarkedAndNamesEachInstanceAsTheUserWould) {
    const std::u16string text = PathExpression({{u"Say \"hi\" \\ \u00e9\U0001F600\n\u2028", 0, 1, false}}, false);
    EXPECT_TRUE(IsOwnPathExpression(text));
    EXPECT_TRUE(IsOwnPathExpression(u""));
    EXPECT_FALSE(IsOwnPathExpression(u"value"));
    EXPECT_FALSE(IsOwnPathExpression(u"// Knotwell"));
    EXPECT_NE(
        text.find(u"drive(function () { return effect(\"Say \\\"hi\\\" \\\\ \u00e9\U0001F600\\u000a\\u2028\"); }, "
                  u"0, 1, false);"),
        std::u16string::npos);
    EXPECT_EQ(text.find(u"value."), std::u16string::npos) << "the path is read through thisProperty only";
}

}  // namespace
}  // namespace knotwell
