#include "headless_host/expressions/path_geometry.h"

#include <algorithm>
#include <cmath>

namespace knotwell::expressions {

namespace {

using Point = ExpressionPoint;

Point operator+(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1]}; }
Point operator-(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1]}; }
Point operator*(double k, const Point& a) { return {k * a[0], k * a[1]}; }
double Norm(const Point& a) { return std::hypot(a[0], a[1]); }

// How far apart, in pixels, a length integrated whole and in halves may
// be for the halves to be taken (their own error is far smaller: the rule
// is exact to the ninth degree), how far a point found by its length may
// be from the target, and how far the integration may halve an interval
// (only near a cusp, where the speed has a kink, does it go deep).
constexpr double kLengthTolerance = 1e-6;
constexpr double kPointTolerance = 1e-7;
constexpr int kMaxDepth = 24;

struct Cubic {
    Point p0, p1, p2, p3;
    double size;  // the length of the control polygon: the scale of "zero"
};

Cubic SegmentOf(const ExpressionPath& path, std::size_t i) {
    const std::size_t j = (i + 1) % path.points.size();
    const Point& a = path.points[i];
    const Point& b = path.points[j];
    Cubic c{a, a + path.out_tangents[i], b + path.in_tangents[j], b, 0};
    c.size = Norm(c.p1 - c.p0) + Norm(c.p2 - c.p1) + Norm(c.p3 - c.p2);
    return c;
}

Point At(const Cubic& c, double t) {
    const double u = 1 - t;
    return (u * u * u) * c.p0 + (3 * u * u * t) * c.p1 + (3 * u * t * t) * c.p2 + (t * t * t) * c.p3;
}

Point Velocity(const Cubic& c, double t) {
    const double u = 1 - t;
    return (3 * u * u) * (c.p1 - c.p0) + (6 * u * t) * (c.p2 - c.p1) + (3 * t * t) * (c.p3 - c.p2);
}

Point Acceleration(const Cubic& c, double t) {
    return (6 * (1 - t)) * (c.p2 - 2 * c.p1 + c.p0) + (6 * t) * (c.p3 - 2 * c.p2 + c.p1);
}

// The length of c between a and b by five-point Gauss-Legendre.
double Gauss(const Cubic& c, double a, double b) {
    constexpr double kNodes[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
    constexpr double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                    0.2369268850561891};
    const double half = (b - a) / 2;
    const double middle = (a + b) / 2;
    double sum = 0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * Norm(Velocity(c, middle + half * kNodes[i]));
    return sum * half;
}

// `whole` (Gauss over [a, b]) refined until its halves agree with it.
double Refined(const Cubic& c, double a, double b, double whole, double tolerance, int depth) {
    const double middle = (a + b) / 2;
    const double left = Gauss(c, a, middle);
    const double right = Gauss(c, middle, b);
    if (depth == 0 || std::abs(left + right - whole) <= tolerance) return left + right;
    return Refined(c, a, middle, left, tolerance / 2, depth - 1) +
           Refined(c, middle, b, right, tolerance / 2, depth - 1);
}

// The arc length of c between parameters a <= b.
double Length(const Cubic& c, double a, double b) {
    // On a huge segment the tolerance grows past the sums' rounding.
    return Refined(c, a, b, Gauss(c, a, b), std::max(kLengthTolerance, 1e-12 * c.size), kMaxDepth);
}

// The parameter where the arc length of c (of `length` in all) reaches
// `target`, strictly between 0 and `length`: Newton's steps on the
// integrated length, kept within a bracket that halves when they stray.
double ParameterAt(const Cubic& c, double target, double length) {
    double low = 0;
    double high = 1;
    double t = target / length;
    double known_t = 0;
    double known_length = 0;
    for (int step = 0; step < 100; ++step) {
        known_length += t >= known_t ? Length(c, known_t, t) : -Length(c, t, known_t);
        known_t = t;
        const double error = known_length - target;
        if (std::abs(error) <= kPointTolerance) break;
        (error > 0 ? high : low) = t;
        const double speed = Norm(Velocity(c, t));
        double next = speed > 0 ? t - error / speed : (low + high) / 2;
        if (!(next > low && next < high)) next = (low + high) / 2;
        if (next == t) break;
        t = next;
    }
    return t;
}

// The first of the differences that is not nothing next to c's size.
Point FirstOf(const Cubic& c, const Point& a, const Point& b, const Point& d) {
    const double nothing = 1e-12 * c.size;
    if (Norm(a) > nothing) return a;
    if (Norm(b) > nothing) return b;
    return d;
}

// Where the velocity vanishes, its limit: at an end of the segment along
// the first control point apart from that end, inside (a cusp) along the
// acceleration, the way out of it.
Point UnitTangent(const Cubic& c, double t) {
    Point direction = Velocity(c, t);
    if (Norm(direction) <= 1e-12 * c.size) {
        if (t <= 1e-6) {
            direction = FirstOf(c, c.p1 - c.p0, c.p2 - c.p0, c.p3 - c.p0);
        } else if (t >= 1 - 1e-6) {
            direction = FirstOf(c, c.p3 - c.p2, c.p3 - c.p1, c.p3 - c.p0);
        } else {
            direction = Acceleration(c, t);
        }
    }
    const double norm = Norm(direction);
    return norm > 0 ? (1 / norm) * direction : Point{0, 0};
}

}  // namespace

double RoundedToFourDecimals(double x) {
    if (!(std::abs(x) < 1e11)) return x;
    return std::round(x * 1e4) / 1e4 + 0.0;  // + 0.0 turns -0 into 0
}

PathSample SampleByArcLength(const ExpressionPath& path, double fraction) noexcept {
    const std::size_t count = path.points.size();
    const std::size_t segments = count < 2 ? 0 : path.closed ? count : count - 1;
    // Two passes, the second stopping at the segment it needs, so that no
    // list of lengths is made.
    double total = 0;
    for (std::size_t i = 0; i < segments; ++i) total += Length(SegmentOf(path, i), 0, 1);
    if (!(total > 0)) return {path.points[0], {0, 0}, {0, 0}};
    const double target = std::clamp(fraction, 0.0, 1.0) * total;
    // The first segment of some length whose end reaches the target; the
    // last of some length when the sum falls short by a rounding.
    double start = 0;
    double along = 0;
    double length = 0;
    Cubic chosen{};
    for (std::size_t i = 0; i < segments; ++i) {
        const Cubic c = SegmentOf(path, i);
        const double l = Length(c, 0, 1);
        if (l <= 0) continue;
        chosen = c;
        length = l;
        along = target - start;
        if (along <= l) break;
        start += l;
    }
    along = std::clamp(along, 0.0, length);
    const double t = along <= 0 ? 0 : along >= length ? 1 : ParameterAt(chosen, along, length);
    const Point tangent = UnitTangent(chosen, t);
    return {At(chosen, t), tangent, {-tangent[1], tangent[0]}};
}

}  // namespace knotwell::expressions
