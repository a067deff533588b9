// The numbers a path property gives, as the expression reference
// describes them. Pure functions.
#pragma once

#include "headless_host/expressions/expression_value.h"

namespace knotwell::expressions {

// A coordinate as points(), inTangents() and outTangents() give it,
// "rounded to the fourth decimal place": to the nearest multiple of 1e-4,
// a half away from zero, judged on x * 10^4 as a double computes it (so
// 1.00005 and -0.00005 are halves); never -0. From 1e11 on a double has no
// fourth decimal to round, and such numbers stay as they are.
double RoundedToFourDecimals(double x);

// What pointOnPath(), tangentOnPath() and normalOnPath() give.
struct PathSample {
    ExpressionPoint point;
    // Of length 1: the direction the path goes in there; on a path of no
    // length, [0, 0].
    ExpressionPoint tangent;
    // The tangent turned a quarter clockwise on screen, where y points
    // down: (-tangent.y, tangent.x). The reference leaves the side open;
    // on a path drawn clockwise on screen this one points inward.
    ExpressionPoint normal;
};

// The path (at least one point) at `fraction` of its arc length from its
// first point, `fraction` held to [0, 1]. Each segment is the cubic Bézier
// from a vertex, through vertex + its out tangent and the next vertex +
// that one's in tangent, to the next vertex; a closed path has the segment
// back to its first vertex too. The point is found to 1e-7 px by lengths
// integrated adaptively (Gauss-Legendre, halving where the halves disagree
// by more than 1e-6 px, to a bounded depth: the cost grows with the number
// of segments alone). Where the path stops for a moment (a
// tangent of zero length at a vertex, a cusp), the tangent is the
// direction it leaves in; at the path's end (fraction 1, on a closed path
// too), the direction it arrives in.
PathSample SampleByArcLength(const ExpressionPath& path, double fraction) noexcept;

}  // namespace knotwell::expressions
