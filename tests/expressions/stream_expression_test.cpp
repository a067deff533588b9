/*
 * Tests that tie the expression engine to model streams. MakeStreamExpression binds the shared
 * engine, a source text, the layer timing, the stream it belongs to, the control and mask readers
 * and a label, and SetExpression attaches the result to that stream. ValueAt gives a stream's
 * value before its expression, ValueAfterExpressionAt gives it after. The fixture's readers look
 * other streams up by name and answer with ValueAfterExpressionAt, so one expression sees
 * another's result, and a failure deep in that chain comes back prefixed by each label on the way,
 * outermost first.
 */
#include "headless_host/expressions/stream_expression.h"

#include <gtest/gtest.h>

#include <map>

namespace knotwell::expressions {
namespace {

using model::ControlRef;
using model::Stream;
using model::StreamValue;

// Two controls of effect "Knotwell 1", as streams: "Point" and "No".
class StreamExpressionTest : public ::testing::Test {
protected:
    // `where` is the label put in front of any failure message, as test 170 shows for two nested
    // labels.
    void Express(Stream& stream, std::string source, std::string where) {
        stream.SetExpression(
            MakeStreamExpression(engine_, std::move(source), timing_, stream, {reader_, masks_}, std::move(where)));
    }

    std::shared_ptr<ExpressionEngine> engine_ = std::make_shared<ExpressionEngine>();
    // With these two numbers the tests read layer time 15 as composition time 2.5 s and layer time
    // 30 as 3 s.
    ExpressionTiming timing_{30, 60};  // the layer starts 2 s into the composition
    // std::map keeps references returned by emplace valid while more controls are added, which the
    // tests rely on when they hold a Stream& across later inserts.
    std::map<std::string, Stream> controls_;
    // The layer's masks by name, read after their expressions.
    std::map<std::string, Stream> masks_by_name_;
    StreamMaskReader masks_ = [this](model::Ticks time, const MaskRef& mask,
                                     std::string* error) -> std::optional<model::MaskOutline> {
        // Only mask references by name are handled; std::get<std::string> throws
        // std::bad_variant_access for an index.
        const auto found = masks_by_name_.find(std::get<std::string>(mask));
        if (found == masks_by_name_.end()) {
            *error = "no such mask";
            return std::nullopt;
        }
        // The mask is read after its own expression, so a referring expression sees that result
        // and not the keyed shape.
        return std::get<model::MaskOutline>(found->second.ValueAfterExpressionAt(time));
    };
    StreamControlReader reader_ = [this](model::Ticks time, std::string_view effect, const ControlRef& control,
                                         std::string* error) -> std::optional<StreamValue> {
        const auto found = controls_.find(std::get<std::string>(control));
        // Both the effect name and the control name must match; either miss writes "nothing to
        // read" and yields nullopt.
        if (effect != "Knotwell 1" || found == controls_.end()) {
            *error = "nothing to read";
            return std::nullopt;
        }
        return found->second.ValueAfterExpressionAt(time);
    };
};

TEST_F(StreamExpressionTest, KeepsValuesBeforeAndAfterExpressionsApart) {
    Stream& point = controls_.emplace("Point", Stream(AEGP_TwoDVal{0, 0})).first->second;
    point.SetKey(0, AEGP_TwoDVal{0, 10});
    // Keys {0,10} at 0 and {30,10} at 30 put x at 15 when sampled at tick 15.
    point.SetKey(30, AEGP_TwoDVal{30, 10});
    Express(point, "[value[0] + time, value[1]]", "Point");

    const StreamValue before = point.ValueAt(15);
    const StreamValue after = point.ValueAfterExpressionAt(15);
    EXPECT_EQ(std::get<AEGP_TwoDVal>(before).x, 15.0);
    // value[0] is 15 and time is the composition time 2.5, not the layer tick.
    EXPECT_EQ(std::get<AEGP_TwoDVal>(after).x, 15.0 + 2.5);  // composition time, in seconds
    EXPECT_EQ(std::get<AEGP_TwoDVal>(after).y, 10.0);
}

TEST_F(StreamExpressionTest, ReadsOtherControlsAfterTheirExpressions) {
    Stream& no = controls_.emplace("No", Stream(3.0)).first->second;
    Stream& point = controls_.emplace("Point", Stream(AEGP_TwoDVal{1, 2})).first->second;
    Express(no, "value * 2", "No");
    // No's expression makes 3 into 6, and the reader returns that result, so Point's x becomes 1 *
    // 6.
    Express(point, R"(var p = value; [p[0] * effect("Knotwell 1")("No"), p[1]])", "Point");
    EXPECT_EQ(std::get<AEGP_TwoDVal>(point.ValueAfterExpressionAt(0)).x, 6.0);
}

TEST_F(StreamExpressionTest, FailuresNameTheirControl) {
    Stream& no = controls_.emplace("No", Stream(3.0)).first->second;
    Stream& point = controls_.emplace("Point", Stream(AEGP_TwoDVal{1, 2})).first->second;
    // "oops" is an undefined identifier; No's failure surfaces while Point is evaluated, carrying
    // No's label inside Point's.
    Express(no, "oops", "layer \"Solid\", effect \"Knotwell 1\", control \"No\"");
    Express(point, R"([effect("Knotwell 1")("No"), 0])", "layer \"Solid\", effect \"Knotwell 1\", control \"Point\"");
    try {
        point.ValueAfterExpressionAt(0);
        FAIL();
    } catch (const ExpressionError& e) {
        EXPECT_STREQ(e.what(),
                     "layer \"Solid\", effect \"Knotwell 1\", control \"Point\": "
                     "layer \"Solid\", effect \"Knotwell 1\", control \"No\": "
                     "ReferenceError: identifier 'oops' undefined (line 1)");
    }
}

TEST_F(StreamExpressionTest, MaskPathsAreMovedInLayerSpaceAndReadAtOtherTimes) {
    Stream outline(model::MaskOutline{});
    outline.SetKey(0, model::MaskOutline{{{0, 0, -1, 0, 1, 0}, {10, 0, 0, 0, 0, 0}}, true});
    outline.SetKey(30, model::MaskOutline{{{30, 0, -1, 0, 1, 0}, {40, 0, 0, 0, 0, 0}}, true});
    // At tick 15 the first vertex is x 15; adding [0, time] makes y 2.5. points(time + 1) reads
    // 3.5 s, beyond the last key, so the key at 30 holds and the second vertex is x 40.
    Express(outline,
            "var later = thisProperty.points(time + 1);"
            "createPath([add(thisProperty.points()[0], [0, time]), later[1]], thisProperty.inTangents(),"
            "thisProperty.outTangents())",
            "Mask 1");
    // Layer time 15 is composition time 2.5 s; a second later the key at 30 holds.
    const auto after = std::get<model::MaskOutline>(outline.ValueAfterExpressionAt(15));
    ASSERT_EQ(after.vertices.size(), 2u);
    EXPECT_EQ(after.vertices[0].x, 15.0);
    EXPECT_EQ(after.vertices[0].y, 2.5);
    EXPECT_EQ(after.vertices[0].tan_in_x, -1.0);
    EXPECT_EQ(after.vertices[1].x, 40.0);
    EXPECT_TRUE(after.open);  // createPath without isClosed keeps the mask's own
    // The stream's value before the expression keeps y 0, untouched by the expression.
    EXPECT_EQ(std::get<model::MaskOutline>(outline.ValueAt(15)).vertices[0].y, 0.0);
}

TEST_F(StreamExpressionTest, AControlReadsItsOwnStreamAtOtherTimesAndAMaskAfterItsExpression) {
    Stream& no = controls_.emplace("No", Stream(0.0)).first->second;
    no.SetKey(0, 0.0);
    no.SetKey(30, 30.0);
    Stream& other = masks_by_name_.emplace("Other", Stream(model::MaskOutline{})).first->second;
    other.SetKey(0, model::MaskOutline{{{0, 0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0}}, false});
    other.SetKey(30, model::MaskOutline{{{30, 0, 0, 0, 0, 0}, {40, 0, 0, 0, 0, 0}}, false});
    // Other's expression moves each vertex down by 1, so readers of Other see y 1.
    Express(other, "createPath(thisProperty.points().map(function (p) { return add(p, [0, 1]); }))", "Other");
    // Composition time 2.5 s is layer time 15; 3 s is 30.
    Express(no,
            "thisProperty.valueAtTime(time + 0.5) * 1000 + mask('Other').maskPath.points(3)[1][1] * 100 + "
            "mask('Other').maskPath.pointOnPath(0)[0]",
            "No");
    // valueAtTime(3 s) reads No at tick 30, which is 30, giving 30000; Other at 3 s has vertex 1
    // at y 1 after its expression, giving 100; its first point at tick 15 has x 15, for 30115.
    EXPECT_EQ(std::get<double>(no.ValueAfterExpressionAt(15)), 30 * 1000 + 1 * 100 + 15);
}

}  // namespace
}  // namespace knotwell::expressions
