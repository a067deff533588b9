// Paths in both engines: a path property reads its path (rounded lists,
// isClosed, points by arc length, value and valueAtTime), a path value is
// only passed on, and its methods name the documented form.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/expressions/expression_engine.h"

namespace knotwell::expressions {
namespace {

using Point = ExpressionPoint;

constexpr const char* kLegacySignature = ", in the legacy ExtendScript engine (ECMAScript 3)";

// The open path (1.23456, 0) -> (30, 0) -> (30, 10), its tangents along
// its sides, moved right by t at time t; at time 1 it carries more digits
// beyond the fourth decimal.
ExpressionPath Steps(double t) {
    // At time 1, d = 0.00005 adds digits past the fourth decimal, so rounding shows: 2.23456
    // becomes 2.2346, d becomes 0.0001, -1 - d becomes -1.0001, and 0.8 d = 0.00004 becomes 0.
    const double d = t == 1 ? 0.00005 : 0;
    return {{{t + 1.23456, d}, {t + 30, -d}, {t + 30, 10}},
            {{0, 0}, {-1 - d, 0.8 * d}, {0, 0}},
            {{2.5, -d}, {0, 0}, {0, 0}},
            false};
}

class PathObjectTest : public ::testing::TestWithParam<ExpressionLanguage> {
protected:
    ExpressionPath RunPath(const std::string& source, double time = 1) {
        // The property's value is always Steps(time), the same path the own reader gives for any
        // time.
        return std::get<ExpressionPath>(engine_.Evaluate(source, time, Steps(time), readers_));
    }
    std::string FailureOf(const std::string& source) {
        try {
            engine_.Evaluate(source, 1, Steps(1), readers_);
        } catch (const ExpressionError& e) {
            return e.what();
        }
        return "no error";
    }
    // What an error says in this engine.
    std::string Said(const std::string& message) {
        return GetParam() == ExpressionLanguage::kLegacy ? message + kLegacySignature : message;
    }

    ExpressionEngine engine_{GetParam()};
    std::vector<double> asked_;
    // The own reader records every time it is asked for. Tests check asked_ to see which reads go
    // through it and which are served from the value at hand.
    ExpressionReaders readers_{.own = [this](double t, std::string*) -> std::optional<ExpressionValue> {
        asked_.push_back(t);
        return Steps(t);
    }};
};

TEST_P(PathObjectTest, ValueIsThePathToPassOnAndItsMethodsNameTheDocumentedForm) {
    EXPECT_EQ(RunPath("value"), Steps(1));
    // thisProperty.value === v must be false: each read gives a new object. If the comparison
    // held, the result would be -1 and std::get<ExpressionPath> would throw.
    EXPECT_EQ(RunPath("var v = value; thisProperty.value === v ? -1 : thisProperty.value"), Steps(1));
    // Called on the path value instead of the property, each method fails with a message that
    // points to the thisProperty form.
    for (const char* method :
         {"points", "inTangents", "outTangents", "isClosed", "pointOnPath", "tangentOnPath", "normalOnPath"}) {
        SCOPED_TRACE(method);
        const std::string name(method);
        EXPECT_EQ(FailureOf("value." + name + "()"),
                  Said("value." + name + "() is not in the expression reference; use thisProperty." + name + "()"));
    }
    EXPECT_TRUE(asked_.empty());
}

TEST_P(PathObjectTest, ThePropertysListsAreRoundedToFourDecimals) {
    const ExpressionPath copied = RunPath(
        "createPath(thisProperty.points(), thisProperty.inTangents(), thisProperty.outTangents(), "
        "thisProperty.isClosed())");
    EXPECT_EQ(copied.points, (std::vector<Point>{{2.2346, 0.0001}, {31, -0.0001}, {31, 10}}));
    EXPECT_EQ(copied.in_tangents, (std::vector<Point>{{0, 0}, {-1.0001, 0}, {0, 0}}));
    EXPECT_EQ(copied.out_tangents, (std::vector<Point>{{2.5, -0.0001}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(copied.closed);
    // New arrays at every call.
    EXPECT_EQ(RunPath("var p = thisProperty.points(); p[0][0] = 99; thisProperty.points()[0][0] == 99 ? "
                      "createPath([[0, 0]]) : value"),
              Steps(1));
    EXPECT_TRUE(asked_.empty());
}

TEST_P(PathObjectTest, ThePropertyReadsItsPathAtAnotherTimeThroughItsReader) {
    EXPECT_EQ(RunPath("thisProperty.valueAtTime(3)"), Steps(3));
    // points(2) reads Steps(2) through the reader, and 2 + 1.23456 rounds to 3.2346.
    // inTangents(time) asks for the current time, 1, which does not appear in asked_, so only
    // other times go through the reader.
    EXPECT_EQ(RunPath("createPath(thisProperty.points(2), thisProperty.inTangents(time), "
                      "thisProperty.outTangents(2.5))")
                  .points,
              (std::vector<Point>{{3.2346, 0}, {32, 0}, {32, 10}}));
    EXPECT_EQ(asked_, (std::vector<double>{3, 2, 2.5}));
    EXPECT_EQ(RunPath("thisProperty"), Steps(1));  // as a result, its path
}

TEST_P(PathObjectTest, PointsTangentsAndNormalsGoByArcLength) {
    // At time 0: (1.23456, 0) -> (30, 0) -> (30, 10).
    const ExpressionPath sampled = RunPath(
        "var p = thisProperty; createPath([p.pointOnPath(), p.tangentOnPath(0.5), p.normalOnPath(), "
        "p.pointOnPath(-1), p.pointOnPath(1, 2), p.tangentOnPath(0.99)], [], [], false)",
        0);
    const double length = 30 - 1.23456 + 10;
    EXPECT_NEAR(sampled.points[0][0], 1.23456 + length / 2, 1e-9);
    EXPECT_NEAR(sampled.points[0][1], 0, 1e-9);
    // (1, 0) turned a quarter gives (-0, 1). EXPECT_EQ compares -0 equal to 0.
    EXPECT_EQ(sampled.points[1], (Point{1, 0}));
    EXPECT_EQ(sampled.points[2], (Point{-0.0, 1}));
    // Sampled points are not rounded to four decimals: 1.23456 comes back whole.
    EXPECT_EQ(sampled.points[3], (Point{1.23456, 0}));
    EXPECT_EQ(sampled.points[4], (Point{32, 10}));  // read at time 2
    EXPECT_EQ(sampled.points[5], (Point{0, 1}));
    EXPECT_EQ(asked_, std::vector<double>{2});
    EXPECT_EQ(FailureOf("thisProperty.pointOnPath('a')"),
              Said("the fraction of the path's length must be a number, not a string"));
    EXPECT_EQ(FailureOf("thisProperty.normalOnPath(0.5, NaN)"), Said("the time t must be a finite number, not NaN"));
}

TEST_P(PathObjectTest, AMethodCalledOnAnythingButAPathPropertySaysWhatItBelongsTo) {
    // Calling a method with the path value as "this", or with no "this" at all, fails with a
    // message naming what the method belongs to.
    EXPECT_EQ(FailureOf("thisProperty.points.call(value)"),
              Said("points() belongs to a path property, such as thisProperty"));
    EXPECT_EQ(FailureOf("var f = thisProperty.pointOnPath; f()"),
              Said("pointOnPath() belongs to a path property, such as thisProperty"));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PathObjectTest,
                         ::testing::Values(ExpressionLanguage::kLegacy, ExpressionLanguage::kJavaScript),
                         [](const auto& info) { return std::string(ExpressionLanguageName(info.param)); });

}  // namespace
}  // namespace knotwell::expressions
