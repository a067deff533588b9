// The numbers of a path property: coordinates rounded to four decimals,
// and points, tangents and normals by arc length.
#include "headless_host/expressions/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace knotwell::expressions {
namespace {

using Point = ExpressionPoint;

TEST(RoundedToFourDecimals, RoundsHalvesAwayFromZero) {
    struct Case {
        double given;
        double rounded;
    };
    // Halves go away from zero in both signs, for example 0.00005 to 0.0001 and -2.00015 to
    // -2.0002. 0.000049 falls below the half and goes to 0. A large value that already has four
    // decimals comes back unchanged.
    const Case cases[] = {
        {1.23456, 1.2346},
        {1.23454, 1.2345},
        {-1.23456, -1.2346},
        {0.00005, 0.0001},
        {-0.00005, -0.0001},
        {1.00005, 1.0001},
        {-2.00015, -2.0002},
        {0.000049, 0},
        {7, 7},
        {-123.45678, -123.4568},
        {1e11 + 0.5, 1e11 + 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(RoundedToFourDecimals(c.given), c.rounded);
    }
    // -0.00004 rounds to zero and must come back with a positive sign.
    EXPECT_FALSE(std::signbit(RoundedToFourDecimals(-0.00004)));  // 0, not -0
    EXPECT_TRUE(std::isnan(RoundedToFourDecimals(NAN)));
}

// A path of straight segments: no tangents.
ExpressionPath Polyline(std::vector<Point> points, bool closed) {
    const std::size_t count = points.size();
    // Zero in- and out-tangents at every vertex make each segment a straight line.
    return {std::move(points), std::vector<Point>(count, Point{0, 0}), std::vector<Point>(count, Point{0, 0}), closed};
}

// A circle of radius 50 about (100, 100) in four Bézier quarters, drawn
// clockwise on screen from its rightmost point: right, bottom, left, top.
ExpressionPath Circle() {
    // k is the length of every handle. Each out-tangent points along the way to the next vertex,
    // which on screen (y down) is clockwise.
    const double k = 50 * 0.5522847498307936;
    return {{{150, 100}, {100, 150}, {50, 100}, {100, 50}},
            {{0, -k}, {k, 0}, {0, k}, {-k, 0}},
            {{0, k}, {-k, 0}, {0, -k}, {k, 0}},
            true};
}

struct SampleCase {
    const char* what;
    ExpressionPath path;
    double fraction;
    Point point;
    Point tangent;
};

TEST(SampleByArcLength, FindsThePointAtAFractionOfTheLengthWithItsTangentAndNormal) {
    const double k = 50 * 0.5522847498307936;
    const double r = std::sqrt(0.5);
    // The path of unequal sides (0, 0) -> (30, 0) -> (30, 10): 40 long, and
    // 40 + sqrt(1000) when closed.
    const ExpressionPath open = Polyline({{0, 0}, {30, 0}, {30, 10}}, false);
    const ExpressionPath closed = Polyline({{0, 0}, {30, 0}, {30, 10}}, true);
    // The closing side from (30, 10) to (0, 0) is sqrt(900 + 100) long.
    const double closed_half = (40 + std::sqrt(1000.0)) / 2;
    // Worked cases: 0.875 of 40 is 35, which is 5 along the short side, giving (30, 5). On the
    // closed path the half length, about 35.81, is about 5.81 along the second side. At fraction 1
    // the closed path is back at its start, heading along the closing side: (-30, -10)/sqrt(1000).
    // Fractions outside 0 to 1 are held at the ends.
    const SampleCase cases[] = {
        {"open polyline, midpoint", open, 0.5, {20, 0}, {1, 0}},
        {"open polyline, on the short side", open, 0.875, {30, 5}, {0, 1}},
        {"open polyline, start: the way it leaves", open, 0, {0, 0}, {1, 0}},
        {"open polyline, end: the way it arrives", open, 1, {30, 10}, {0, 1}},
        {"held below 0", open, -3, {0, 0}, {1, 0}},
        {"held above 1", open, 7, {30, 10}, {0, 1}},
        {"closed polyline, midpoint on its second side", closed, 0.5, {30, closed_half - 30}, {0, 1}},
        {"closed polyline, the end is the start", closed, 1, {0, 0}, {-std::sqrt(0.9), -std::sqrt(0.1)}},
        {"circle, midpoint: the opposite vertex", Circle(), 0.5, {50, 100}, {0, -1}},
        {"circle, a quarter: the next vertex", Circle(), 0.25, {100, 150}, {-1, 0}},
        {"circle, an eighth: the middle of the first quarter",
         Circle(),
         0.125,
         {(150 + 450 + 3 * (100 + k) + 100) / 8, (100 + 3 * (100 + k) + 450 + 150) / 8},
         {-r, r}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PathSample sample = SampleByArcLength(c.path, c.fraction);
        EXPECT_NEAR(sample.point[0], c.point[0], 1e-6);
        EXPECT_NEAR(sample.point[1], c.point[1], 1e-6);
        EXPECT_NEAR(sample.tangent[0], c.tangent[0], 1e-9);
        EXPECT_NEAR(sample.tangent[1], c.tangent[1], 1e-9);
        EXPECT_NEAR(std::hypot(sample.tangent[0], sample.tangent[1]), 1, 1e-12);
        // A quarter turn clockwise on screen (y down): on the clockwise
        // circle, toward its centre.
        EXPECT_EQ(sample.normal, (Point{-sample.tangent[1], sample.tangent[0]}));
    }
    // At the left vertex the tangent is (0, -1), so the normal (1, 0) points right, toward the
    // centre.
    EXPECT_NEAR(SampleByArcLength(Circle(), 0.5).normal[0], 1, 1e-12);
}

// The arc length integrated against a polyline of two million chords, on a
// curve with a cusp (its speed drops to zero at the middle) and a plain
// S-curve, at fractions that fall inside the curves.
TEST(SampleByArcLength, AgreesWithAFinePolylineToATenThousandthOfAPixel) {
    // In the first path the controls are (100, 100) and (0, 100), so the derivative at t = 0.5 is
    // 3 (0.25 (100, 100) + 0.5 (-100, 0) + 0.25 (100, -100)) = (0, 0), which is the cusp.
    const ExpressionPath paths[] = {
        {{{0, 0}, {100, 0}}, {{0, 0}, {-100, 100}}, {{100, 100}, {0, 0}}, false},
        {{{0, 0}, {300, 40}}, {{0, 0}, {-250, -90}}, {{180, 200}, {0, 0}}, false},
    };
    for (const ExpressionPath& path : paths) {
        // The cubic's inner controls are the vertices moved by the first vertex's out-tangent and
        // the second vertex's in-tangent.
        const Point p0 = path.points[0], p1 = {p0[0] + path.out_tangents[0][0], p0[1] + path.out_tangents[0][1]};
        const Point p3 = path.points[1], p2 = {p3[0] + path.in_tangents[1][0], p3[1] + path.in_tangents[1][1]};
        const auto at = [&](double t) {
            const double u = 1 - t;
            return Point{u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                         u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]};
        };
        constexpr int kChords = 2'000'000;
        // along[i] is the summed chord length up to the parameter i / kChords, so along.back()
        // stands in for the whole arc length.
        std::vector<double> along(kChords + 1, 0);
        Point last = at(0);
        for (int i = 1; i <= kChords; ++i) {
            const Point next = at(static_cast<double>(i) / kChords);
            along[i] = along[i - 1] + std::hypot(next[0] - last[0], next[1] - last[1]);
            last = next;
        }
        for (const double fraction : {0.1, 0.3, 0.5, 0.77}) {
            SCOPED_TRACE(fraction);
            const double target = fraction * along.back();
            // lower_bound gives the first chord end at or past the target. The fractions are all
            // above 0, so i is at least 1 and along[i - 1] can be read.
            const auto i = static_cast<std::size_t>(std::lower_bound(along.begin(), along.end(), target) -
                                                    along.begin());
            // The parameter is interpolated linearly inside chord i, from its start at (i - 1) /
            // kChords.
            const double t = (static_cast<double>(i) - 1 + (target - along[i - 1]) / (along[i] - along[i - 1])) /
                             kChords;
            const Point want = at(t);
            const Point got = SampleByArcLength(path, fraction).point;
            EXPECT_NEAR(got[0], want[0], 1e-4);
            EXPECT_NEAR(got[1], want[1], 1e-4);
        }
    }
}

TEST(SampleByArcLength, APathOfNoLengthHasItsPointAndNoDirection) {
    // A single point and three equal points both have zero length. The sample keeps the point and
    // gives zero vectors rather than dividing by a zero length.
    for (const ExpressionPath& path : {Polyline({{4, 5}}, true), Polyline({{4, 5}, {4, 5}, {4, 5}}, true)}) {
        const PathSample sample = SampleByArcLength(path, 0.5);
        EXPECT_EQ(sample.point, (Point{4, 5}));
        EXPECT_EQ(sample.tangent, (Point{0, 0}));
        EXPECT_EQ(sample.normal, (Point{0, 0}));
    }
    // Segments of no length are passed over.
    const PathSample sample = SampleByArcLength(Polyline({{0, 0}, {0, 0}, {10, 0}, {10, 0}}, false), 0);
    EXPECT_EQ(sample.tangent, (Point{1, 0}));
}

}  // namespace
}  // namespace knotwell::expressions
