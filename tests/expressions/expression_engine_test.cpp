/*
 * Tests the JavaScript expression engine: a source is evaluated against a time, the property's own
 * value (number, point or path) and readers for other controls and for the property at other
 * times, and yields a checked ExpressionValue or throws ExpressionError. The fixture holds one
 * engine with default limits, one stopped after 0.1 s, and a reader knowing a single effect; most
 * tests go through Run. The cases cover converting points and paths both ways, isolation between
 * evaluations, error messages, time and memory limits, and the nesting limit when readers evaluate
 * further expressions.
 */
#include "headless_host/expressions/expression_engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace knotwell::expressions {
namespace {

using model::ControlRef;

using Point = std::array<double, 2>;

// One effect, "Knotwell 1", with "Index" (parameter 1) and "Point" (parameter 3).
std::optional<ExpressionValue> ReadKnotwell(std::string_view effect, const ControlRef& control, std::string* error) {
    // Any other name sets the error through the out-parameter and returns no value; the engine
    // reports that text as an ExpressionError, as the "no effect named" failure row expects.
    if (effect != "Knotwell 1") {
        *error = "no effect named \"" + std::string(effect) + "\"";
        return std::nullopt;
    }
    // Only the alternative the reference holds gives a non-null pointer, so a name and an index
    // are matched by the same condition.
    const std::string* name = std::get_if<std::string>(&control);
    const int* index = std::get_if<int>(&control);
    // Index reads as 2, so effect("Knotwell 1")("Index") * 100 + effect("Knotwell 1")(1) gives 200
    // + 2 = 202.
    if ((name && *name == "Index") || (index && *index == 1)) return 2.0;
    if ((name && *name == "Point") || (index && *index == 3)) return Point{10, 20};
    *error = "no such control";
    return std::nullopt;
}

// std::get throws if the result is not a number, which fails the test that asked for one.
double Number(const ExpressionValue& value) { return std::get<double>(value); }

class ExpressionEngineTest : public ::testing::Test {
protected:
    // Defaults give a number value of 0 at time 0; passing a point or path as value changes which
    // result type the engine accepts, as the failure tables show.
    ExpressionValue Run(std::string_view source, double time = 0, ExpressionValue value = 0.0) {
        return engine_.Evaluate(source, time, value, {.control = controls_});
    }

    // Wall-clock limits: the default for evaluations that must succeed
    // (the machine may be busy), a short one for those that run away.
    ExpressionEngine engine_;
    // The Limits rows quote this 0.1 s in their messages.
    ExpressionEngine limited_{ExpressionLanguage::kJavaScript, ExpressionLimits{.max_seconds = 0.1}};
    ControlReader controls_ = ReadKnotwell;
};

TEST_F(ExpressionEngineTest, SeesTimeValueAndMath) {
    // 1.5 * 2 + 4 = 7, exact in binary, so plain equality is enough.
    EXPECT_EQ(Number(Run("time * 2 + value", 1.5, 4.0)), 7.0);
    EXPECT_DOUBLE_EQ(Number(Run("Math.sin(Math.PI / 2) + Math.max(value, 3)", 0, 1.0)), 4.0);
    // amp is assigned without a declaration and still works within the evaluation: 10 * 2 = 20.
    EXPECT_EQ(Number(Run("amp = 10; var freq = 2; amp * freq")), 20.0);
}

TEST_F(ExpressionEngineTest, PointsComeAndGoAsArrays) {
    // [3 + 1, 4 * 2] = [4, 8].
    EXPECT_EQ(std::get<Point>(Run("[value[0] + time, value[1] * 2]", 1, Point{3, 4})), (Point{4, 8}));
}

TEST_F(ExpressionEngineTest, PointsHaveTheirArithmetic) {
    EXPECT_EQ(std::get<Point>(Run("add(value, [10, 20])", 0, Point{1, 2})), (Point{11, 22}));
    // mul([1, 2], 3) = [3, 6] and div([4, 8], 4) = [1, 2], so sub gives [2, 4].
    EXPECT_EQ(std::get<Point>(Run("sub(mul(value, 3), div([4, 8], 4))", 0, Point{1, 2})), (Point{2, 4}));
    // On numbers the helpers are plain arithmetic: 3 + 4 = 7.
    EXPECT_EQ(Number(Run("add(1, 2) + sub(5, 1)")), 7.0);
}

// An open triangle with one curved vertex.
ExpressionPath Triangle() {
    // Fields in order: points, in-tangents, out-tangents, closed; only the middle vertex has
    // non-zero tangents.
    return {{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {-1, -2}, {0, 0}}, {{0, 0}, {3, 4}, {0, 0}}, false};
}

TEST_F(ExpressionEngineTest, PathsComeAndGoAsPathObjects) {
    // Moved, with its tangents and its openness kept.
    const auto moved = std::get<ExpressionPath>(
        Run("createPath(thisProperty.points().map(function (p) { return add(p, [5, 1]); }), "
            "thisProperty.inTangents(), thisProperty.outTangents())",
            0, Triangle()));
    EXPECT_EQ(moved.points, (std::vector<Point>{{5, 1}, {15, 1}, {5, 11}}));
    EXPECT_EQ(moved.in_tangents, Triangle().in_tangents);
    EXPECT_EQ(moved.out_tangents, Triangle().out_tangents);
    EXPECT_FALSE(moved.closed);
    // Returning value unchanged gives back an equal path.
    EXPECT_EQ(std::get<ExpressionPath>(Run("value", 0, Triangle())), Triangle());
    // A changed copy leaves the path alone; tangents left out are zero.
    const auto made = std::get<ExpressionPath>(
        Run("var p = thisProperty.points(); p[0][0] = 99; createPath(thisProperty.points().slice(0, 2), [], undefined, "
            "!thisProperty.isClosed())",
            0, Triangle()));
    // points() returns a copy: writing p[0][0] = 99 does not reach the second points() call, so
    // the first point stays [0, 0].
    EXPECT_EQ(made.points, (std::vector<Point>{{0, 0}, {10, 0}}));
    // An empty inTangents array yields one zero tangent per point.
    EXPECT_EQ(made.in_tangents, (std::vector<Point>{{0, 0}, {0, 0}}));
    // The fourth argument is !false, so the new path is closed although the source is open.
    EXPECT_TRUE(made.closed);
}

TEST_F(ExpressionEngineTest, PathMethodsKeepNothingBetweenEvaluations) {
    // Tries to alter the method objects reached through both the property and the value: replacing
    // points, tagging isClosed, adding a member, each wrapped in try as the attempt may throw.
    Run("var prototypes = [Object.getPrototypeOf(thisProperty), Object.getPrototypeOf(value)];"
        "for (var i = 0; i < 2; i++) { var m = prototypes[i]; try { m.points = null; } catch (e) {}"
        "try { m.isClosed.left = 1; } catch (e) {} try { m.extra = 1; } catch (e) {} } value",
        0, Triangle());
    // The second evaluation returns the triangle's points only if none of those changes is
    // visible, otherwise a one-point path that fails the comparison; createPath given points alone
    // yields zero tangents and an open path.
    EXPECT_EQ(std::get<ExpressionPath>(Run("var p = thisProperty, v = value;"
                                           "p.isClosed.left === undefined && v.isClosed.left === undefined &&"
                                           "p.extra === undefined && v.extra === undefined ? createPath(p.points()) "
                                           ": createPath([[0, 0]])",
                                           0, Triangle())),
              (ExpressionPath{Triangle().points, {{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}}, false}));
}

TEST_F(ExpressionEngineTest, APathIsReadAtOtherTimesThroughItsReader) {
    std::vector<double> asked;
    // Records each time asked for and returns the triangle with its first point moved to (t, t).
    const OwnValueReader later = [&](double t, std::string*) -> std::optional<ExpressionValue> {
        asked.push_back(t);
        ExpressionPath path = Triangle();
        path.points[0] = {t, t};
        return path;
    };
    // points(2) goes through the reader, while points(time) at the current time 1 comes from the
    // value passed in, so the reader is asked once, for 2, and q[0] is the unmoved [0, 0].
    const auto path = std::get<ExpressionPath>(engine_.Evaluate(
        "var p = thisProperty.points(2); var q = thisProperty.points(time); createPath([p[0], q[0]], [], [], true)", 1,
        Triangle(), {.control = controls_, .own = later}));
    EXPECT_EQ(path.points, (std::vector<Point>{{2, 2}, {0, 0}}));
    EXPECT_EQ(asked, std::vector<double>{2});
}

struct PathFailure {
    const char* source;
    const char* message;
};

class PathFailureTest : public ExpressionEngineTest, public ::testing::WithParamInterface<PathFailure> {};

TEST_P(PathFailureTest, IsAnExpressionErrorSayingWhy) {
    try {
        // The triangle as value makes the engine demand a path back, so an array, a plain object
        // or a malformed createPath call is rejected.
        engine_.Evaluate(GetParam().source, 0, Triangle(), {.control = controls_});
        FAIL() << "no error from " << GetParam().source;
    } catch (const ExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// points(1) fails here because no own-value reader is passed, unlike the test above; methods
// called with another this, or value read off the prototype, are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathFailureTest,
    ::testing::Values(
        PathFailure{"thisProperty.points()", "the result must be a path (from createPath() or value), not an array"},
        PathFailure{"({ points: value.points })", "the result must be a path"},
        PathFailure{"createPath([])", "createPath() needs at least one point"},
        PathFailure{"createPath([[0, 'a']])", "createPath()'s points[0][1] must be a number, not a string"},
        PathFailure{"createPath([[0, 0]], [[1, 1], [2, 2]])", "inTangents must have as many entries as the points"},
        PathFailure{"createPath([[0, 0]], [], [], 1)", "isClosed must be true or false, not a number"},
        PathFailure{"thisProperty.points(1)", "the property cannot be read at another time here"},
        PathFailure{"thisProperty.points.call({})", "points() belongs to a path property, such as thisProperty"},
        PathFailure{"Object.getPrototypeOf(thisProperty).value", "value belongs to a path property"}));

TEST_F(ExpressionEngineTest, ReadsOtherControlsByNameAndIndex) {
    EXPECT_EQ(Number(Run(R"(effect("Knotwell 1")("Index") * 100 + effect("Knotwell 1")(1))")), 202.0);
    // Point reads as [10, 20]: p[1] is 20 and (3)[0] is 10, giving [20, 10].
    EXPECT_EQ(std::get<Point>(
                  Run(R"(var p = effect("Knotwell 1")("Point"); [p[1], effect("Knotwell 1")(3)[0]])", 0, Point{0, 0})),
              (Point{20, 10}));
}

TEST_F(ExpressionEngineTest, ExpressionsDoNotSeeWhatEarlierOnesLeft) {
    // Tries each way to leave a name behind or break a built-in: an undeclared assignment, a var,
    // a property on this, and overwriting Math members and Object.
    Run("leaked = 5; var declared = 6; this.assigned = 7; Math.PI = 0; Math.sin = null; Object = null; 0");
    // All three names must be undefined and the built-ins intact: Math.PI + sin(0) + zero keys is
    // exactly pi, and -1 would mean something leaked.
    EXPECT_EQ(Number(Run("[typeof leaked, typeof declared, typeof assigned].join() == "
                         "'undefined,undefined,undefined' ? Math.PI + Math.sin(0) + Object.keys({}).length : -1")),
              3.141592653589793);
}

// Ways to keep something for the next evaluation, each tried by one
// expression and looked for by the next: none of them works.
TEST_F(ExpressionEngineTest, NothingSurvivesAnEvaluation) {
    // Each entry tries to leave offset = 1000 where the next evaluation could see it: on the
    // global object or its prototype, on built-in functions or prototypes, on the effect or
    // property prototypes, or by making the global non-extensible or frozen so the next assignment
    // cannot land.
    const char* leave[] = {
        "Object.defineProperty(this, 'offset', {value: 1000, configurable: false}); 0",
        "Object.defineProperty(this, 'offset', {value: 1000, configurable: true, enumerable: false}); 0",
        "Object.setPrototypeOf(this, {offset: 1000}); 0",
        "Object.preventExtensions(this); 0",
        "try { Math.sin.offset = 1000 } catch (e) {} try { Array.prototype.offset = 1000 } catch (e) {} 0",
        "try { Object.getPrototypeOf(effect).offset = 1000 } catch (e) {} 0",
        "offset = 1000; Object.freeze(this); 0",
        "var p = Object.getPrototypeOf(thisProperty); try { p.offset = 1000 } catch (e) {}"
        "try { p.valueAtTime.offset = 1000 } catch (e) {} try { thisLayer.offset = 1000 } catch (e) {} 0",
    };
    // offset = 5 must take effect, so the global must accept new names again, and all six places
    // must read undefined, whose join is five commas; any leftover gives -1.
    const char* look =
        "offset = 5; var seen = [Math.sin.offset, [].offset, Function.prototype.offset, "
        "thisProperty.offset, thisProperty.valueAtTime.offset, thisLayer.offset]; "
        "seen.join() == ',,,,,' ? offset : -1";
    for (const char* source : leave) {
        SCOPED_TRACE(source);
        Run(source);
        EXPECT_EQ(Number(Run(look)), 5.0);
    }
}

TEST_F(ExpressionEngineTest, ACounterStartsAgainAtEveryEvaluation) {
    for (int i = 0; i < 3; ++i) {
        // count is undefined at the start of every run, so it is 1 each time rather than 1, 2, 3.
        EXPECT_EQ(Number(Run("this.count = (typeof count == 'number' ? count : 0) + 1; count")), 1.0);
    }
}

TEST_F(ExpressionEngineTest, AnExpressionThatFillsItsMemoryLeavesTheNextItsOwn) {
    // The loop grows until the memory limit throws; the next evaluation can still allocate 1 << 24
    // = 16777216 characters, so the failed one's use does not count against it.
    EXPECT_THROW(Run("var keep = []; for (;;) keep.push('x'.repeat(1 << 16) + keep.length)"), ExpressionError);
    EXPECT_EQ(Number(Run("var s = 'y'.repeat(1 << 24); s.length")), 16777216.0);
}

TEST_F(ExpressionEngineTest, ErrorsAreCutToOneLine) {
    try {
        // The thrown string is 16777216 characters; the message stays under 600 yet reports
        // 16777222, the full length including the six characters of "threw " before it.
        Run("throw 'x'.repeat(1 << 24)");
        FAIL();
    } catch (const ExpressionError& e) {
        EXPECT_LT(std::string(e.what()).size(), 600u);
        EXPECT_NE(std::string(e.what()).find("16777222 characters in all"), std::string::npos) << e.what();
    }
}

struct Failure {
    const char* source;
    bool point;
    const char* message;
    bool runs_away = false;  // stopped by the time limit: run on the short one
};

class ExpressionFailureTest : public ExpressionEngineTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ExpressionFailureTest, IsAnExpressionErrorSayingWhy) {
    const Failure& failure = GetParam();
    ExpressionEngine& engine = failure.runs_away ? limited_ : engine_;
    try {
        // The point flag picks the value's type and with it the result demanded: two numbers or
        // one.
        engine.Evaluate(failure.source, 0, failure.point ? ExpressionValue(Point{1, 2}) : ExpressionValue(1.0),
                        {.control = controls_});
        FAIL() << "no error from " << failure.source;
    } catch (const ExpressionError& e) {
        EXPECT_NE(std::string(e.what()).find(failure.message), std::string::npos) << e.what();
    }
    // The engine carries on.
    EXPECT_EQ(Number(engine.Evaluate("value + 1", 0, 1.0, {.control = controls_})), 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionFailureTest,
    ::testing::Values(Failure{"1 +", false, "SyntaxError"}, Failure{"'unterminated", false, "SyntaxError"},
                      Failure{"throw new Error('boom')", false, "Error: boom (line 1)"},
                      Failure{"throw 42", false, "threw 42"},
                      Failure{"\n\nnothing + 1", false, "ReferenceError: identifier 'nothing' undefined (line 3)"},
                      Failure{"'12'", false, "the result must be a number, not a string"},
                      Failure{"[1, 2]", false, "the result must be a number, not an array"},
                      Failure{"", false, "the result must be a number, not undefined"},
                      Failure{"0 / 0", false, "the result must be a finite number, not NaN"},
                      Failure{"-1 / 0", false, "the result must be a finite number, not Infinity"},
                      Failure{"value[0]", true, "the result must be an array of two numbers [x, y], not a number"},
                      Failure{"[1, 2, 3]", true, "not an array of another length"},
                      Failure{"[1, 'a']", true, "the result's y must be a number, not a string"},
                      Failure{"[NaN, 1]", true, "the result's x must be a finite number, not NaN"},
                      Failure{"({ length: 2, 0: 1, 1: 2 })", true, "not an object"},
                      Failure{R"(effect("Nothing")("Point"))", false, "no effect named \"Nothing\""},
                      Failure{R"(effect("Knotwell 1")("Nothing"))", false, "no such control"},
                      Failure{R"(effect("Knotwell 1")(0))", false, "a control index is a whole number from 1, not 0"},
                      Failure{R"(effect("Knotwell 1")(1.5))", false, "a control index is a whole number from 1"},
                      Failure{R"(effect("Knotwell 1")(null))", false, "takes a control's name or index, not null"},
                      Failure{"effect(1)", false, "effect() takes the effect's name, not a number"},
                      Failure{"thisProperty.valueAtTime(1)", false, "the property cannot be read at another time here"},
                      Failure{"thisProperty.points()", false,
                              "undefined not callable (property 'points' of [object Object])"},
                      Failure{"add([1], 2)", true, "add() takes two arrays or two numbers"},
                      Failure{"mul([1, 2], [3])", true, "mul() takes an array or a number, then a number"},
                      Failure{"function f() { return 1 + f(); } f()", false, "RangeError"},
                      Failure{"throw 'x'.repeat(1 << 24)", false, "threw xxxxxxxx"}));

// What a hostile expression can make the engine do, each ended by a limit:
// the script's own loops and the built-ins that loop without running any
// script, also when the expression catches the error and tries again.
INSTANTIATE_TEST_SUITE_P(
    Limits, ExpressionFailureTest,
    ::testing::Values(
        Failure{"while (true) {}", false, "stopped after running longer than 0.1 s", true},
        Failure{"for (;;) { try { while (true) {} } catch (e) {} }", false, "longer than 0.1 s", true},
        Failure{"/^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')", false, "longer than 0.1 s", true},
        Failure{"for (;;) { try { /^(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!') } catch (e) {} }", false,
                "longer than 0.1 s", true},
        Failure{"var a = []; for (var i = 0; i < 1000000; i++) a.push(i * 7919 % 1000003); a.sort(); 0", false,
                "longer than 0.1 s", true},
        Failure{"new Array(4294967295).join('')", false, "longer than 0.1 s", true},
        Failure{"var s = 'a'.repeat(1 << 20); s.indexOf('a'.repeat(1 << 19) + 'b')", false, "longer than 0.1 s", true},
        Failure{"var s = 'x'; for (;;) s += s;", false, "stopped for using over 64 MiB of memory"}));

TEST_F(ExpressionEngineTest, ControlsWithExpressionsAreReadThroughTheEngineBoundedInDepth) {
    // Counts reader calls, each of which is one more level of nesting.
    int depth = 0;
    const ControlReader nested = [&](std::string_view, const ControlRef& control, std::string*) {
        ++depth;
        // Doubled evaluates value * 2 with value 21, giving 42 and so 43 after the + 1; Loop reads
        // itself again and recurses until the depth limit.
        const char* source = std::get<std::string>(control) == "Doubled" ? "value * 2" : R"(effect("A")("Loop"))";
        // The reader calls back into the same engine while an evaluation is still running, so the
        // engine must accept this re-entry.
        return std::optional(engine_.Evaluate(source, 0, 21.0, {.control = nested}));
    };
    EXPECT_EQ(Number(engine_.Evaluate(R"(effect("A")("Doubled") + 1)", 0, 0.0, {.control = nested})), 43.0);

    depth = 0;
    try {
        engine_.Evaluate(R"(effect("A")("Loop"))", 0, 0.0, {.control = nested});
        FAIL();
    } catch (const ExpressionError& e) {
        // The depth error, not a stack overflow, ends the cycle, and the check below shows the
        // reader ran exactly max_depth times, the 16 the message names.
        EXPECT_STREQ(e.what(), "expressions read one another more than 16 levels deep; do they form a cycle?");
    }
    EXPECT_EQ(depth, ExpressionLimits{}.max_depth);
}

TEST_F(ExpressionEngineTest, AReaderThatThrowsEndsInAnExpressionError) {
    const ControlReader throwing = [](std::string_view, const ControlRef&,
                                      std::string*) -> std::optional<ExpressionValue> {
        throw std::runtime_error("project is gone");
    };
    // A C++ exception from inside the reader comes out as an ExpressionError carrying its what()
    // text, checked here and then rethrown for EXPECT_THROW.
    EXPECT_THROW(
        {
            try {
                engine_.Evaluate(R"(effect("A")(1))", 0, 0.0, {.control = throwing});
            } catch (const ExpressionError& e) {
                EXPECT_STREQ(e.what(), "project is gone");
                throw;
            }
        },
        ExpressionError);
}

// Twenty thousand evaluations on one engine, with one that runs out of memory at i = 0, 5000,
// 10000 and 15000; each ordinary one must still give its answer, so neither the many evaluations
// nor exhausting the memory leave the engine unable to evaluate.
TEST_F(ExpressionEngineTest, OneHeapServesManyEvaluations) {
    const char* sources[] = {"value + time", "var t = time; value + t", "Math.floor(value) + time"};
    for (int i = 0; i < 20000; ++i) {
        if (i % 5000 == 0) {
            EXPECT_THROW(Run("var s = 'x'; for (;;) s += s;"), ExpressionError);
        }
        const double value = i;
        // All three sources come to value + 0.5 for a whole i, since floor(i) = i.
        ASSERT_EQ(Number(Run(sources[i % 3], 0.5, value)), i + 0.5);
    }
}

}  // namespace
}  // namespace knotwell::expressions
