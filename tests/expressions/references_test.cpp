// What an expression names of its property and layer: thisProperty on a
// control, another mask's path through mask() and thisLayer.mask(), and
// effect() through thisLayer too.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/expressions/expression_engine.h"

namespace knotwell::expressions {
namespace {

using model::ControlRef;

using Point = ExpressionPoint;

// The layer's masks: "Own" (1) and "Other" (2), Other's path moved right
// by t at time t.
ExpressionPath OtherAt(double t) { return {{{t, 0}, {t + 10, 5}}, {{0, 0}, {1, 1}}, {{2, 2}, {0, 0}}, true}; }

// One engine and one set of readers per test; the own and mask readers record every time and
// reference they are asked for, so a test can check which reads actually reached the host side.
class ReferencesTest : public ::testing::Test {
protected:
    template <typename Value>
    Value Run(const std::string& source, ExpressionValue value, double time = 1) {
        // Evaluates at `time` (1 unless given) with `value` as the property's value before the
        // expression; std::get throws std::bad_variant_access if the result holds another
        // alternative than Value.
        return std::get<Value>(engine_.Evaluate(source, time, value, readers_));
    }
    // Evaluates at time 1 with 0.0 as the value and returns the ExpressionError's message, or "no
    // error" if evaluation returns; any other exception type passes through to the test.
    std::string FailureOf(const std::string& source) {
        try {
            engine_.Evaluate(source, 1, 0.0, readers_);
        } catch (const ExpressionError& e) {
            return e.what();
        }
        return "no error";
    }

    ExpressionEngine engine_;
    // Each time passed to the own reader, in order; the first test expects only {2}, so neither
    // .value nor a valueAtTime() without argument reaches this reader.
    std::vector<double> own_asked_;
    std::vector<std::pair<MaskRef, double>> masks_asked_;
    ExpressionReaders readers_{
        .control = [](std::string_view effect, const ControlRef& control,
                      std::string*) -> std::optional<ExpressionValue> {
            // Only control 1 of "Knotwell 1" reads, as 7.0; anything else yields nullopt and
            // leaves the error text untouched.
            if (effect == "Knotwell 1" && control == ControlRef(1)) return 7.0;
            return std::nullopt;
        },
        .own = [this](double t, std::string*) -> std::optional<ExpressionValue> {
            own_asked_.push_back(t);
            // 10 * t, so valueAtTime(2) reads 20.
            return 10 * t;
        },
        .mask = [this](const MaskRef& mask, double t, std::string* error) -> std::optional<ExpressionPath> {
            masks_asked_.emplace_back(mask, t);
            // A mask is found by the name "Other" or by the index 2, and both give OtherAt(t);
            // anything else writes the text that test 84 expects as the ExpressionError message.
            if (mask == MaskRef("Other") || mask == MaskRef(2)) return OtherAt(t);
            *error = "no mask is named or numbered so";
            return std::nullopt;
        }};
};

TEST_F(ReferencesTest, AControlsThisPropertyHasItsValueAndItsValueBeforeTheExpressionAtOtherTimes) {
    // Evaluated at time 1 with value 3: .value * 100 is 300, valueAtTime(2) asks the own reader
    // for 20, and valueAtTime() with no time gives the value 3, for 323.
    EXPECT_EQ(Run<double>("thisProperty.value * 100 + thisProperty.valueAtTime(2) + thisProperty.valueAtTime()", 3.0),
              300 + 20 + 3);
    EXPECT_EQ(own_asked_, std::vector<double>{2});
    // valueAtTime(time) at the evaluation time yields the passed Point{4, 5}, not the reader's
    // number, so [p[1], ...[0]] is [5, 4].
    EXPECT_EQ(Run<Point>("var p = thisProperty.value; [p[1], thisProperty.valueAtTime(time)[0]]", Point{4, 5}),
              (Point{5, 4}));
    EXPECT_EQ(FailureOf("thisProperty.valueAtTime('a')"), "the time t must be a number, not a string");
    // valueAtTime detached from thisProperty cannot be called on its own.
    EXPECT_EQ(FailureOf("var v = thisProperty.valueAtTime; v(1)"), "valueAtTime() belongs to thisProperty");
}

TEST_F(ReferencesTest, AnotherMasksPathIsReadByNameOrIndexAtAnyTime) {
    // At time 0.5 Other is {0.5,0},{10.5,5}: points()[1] is {10.5,5}, points(3)[0] reads time 3 as
    // {3,0}, and pointOnPath(0) is the first point {0.5,0}.
    const ExpressionPath read = Run<ExpressionPath>(
        "var other = mask('Other').maskPath, again = thisLayer.mask(2).maskPath;"
        "createPath([other.points()[1], other.points(3)[0], again.pointOnPath(0)], [], [], again.isClosed())",
        OtherAt(0), 0.5);
    EXPECT_EQ(read.points, (std::vector<Point>{{10.5, 5}, {3, 0}, {0.5, 0}}));
    EXPECT_TRUE(read.closed);
    EXPECT_EQ(Run<ExpressionPath>("var m = mask('Other').maskPath;"
                                  "createPath(m.points(), m.inTangents(), m.outTangents(), m.isClosed())",
                                  ExpressionPath{{{0, 0}}, {{0, 0}}, {{0, 0}}, false}, 2),
              OtherAt(2));
    // As a result, its path at the time evaluated.
    EXPECT_EQ(Run<ExpressionPath>("mask('Other').maskPath", OtherAt(0), 2), OtherAt(2));
    EXPECT_EQ(Run<ExpressionPath>("thisLayer.mask(2).maskPath.valueAtTime(4)", OtherAt(0)), OtherAt(4));
}

TEST_F(ReferencesTest, AMaskThatCannotBeReadFailsAtMask) {
    // The failure comes from the mask() call itself even though the expression would end with 0;
    // the reader is asked once, with the name and the evaluation time 1.
    EXPECT_EQ(FailureOf("var m = mask('None'); 0"), "no mask is named or numbered so");
    ASSERT_EQ(masks_asked_.size(), 1u);
    EXPECT_EQ(masks_asked_[0], (std::pair<MaskRef, double>(MaskRef("None"), 1)));
    EXPECT_EQ(FailureOf("mask(0)"), "mask(): a mask index is a whole number from 1, not 0");
    EXPECT_EQ(FailureOf("thisLayer.mask(1.5)"), "mask(): a mask index is a whole number from 1, not 1.5");
    EXPECT_EQ(FailureOf("mask(null)"), "mask() takes a mask's name or index, not null");
    // effect() reached through thisLayer returns a function that takes the control; control 1
    // reads 7.0.
    EXPECT_EQ(engine_.Evaluate("thisLayer.effect('Knotwell 1')(1)", 0, 0.0, readers_), ExpressionValue(7.0));
    try {
        // Evaluated without readers, so mask() has nothing to ask; FAIL() catches an evaluation
        // that returns instead of throwing.
        engine_.Evaluate("mask('Other')", 0, 0.0);
        FAIL();
    } catch (const ExpressionError& e) {
        EXPECT_STREQ(e.what(), "no mask can be read here");
    }
}

}  // namespace
}  // namespace knotwell::expressions
