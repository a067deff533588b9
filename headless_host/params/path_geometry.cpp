/*
 * Evaluates a mask outline's segments as cubic Beziers and measures them by arc length. SegmentAt
 * gives the position and first derivative at a parameter, MeasureSegment builds a table of
 * cumulative chord lengths, and SegmentAtLength inverts that table by binary search and linear
 * interpolation. A table is only meaningful with the outline it was measured on.
 */
#include "headless_host/params/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace knotwell::host {

PathPoint SegmentAt(const model::MaskOutline& outline, A_long segment, double t) {
    const auto& vertices = outline.vertices;
    const AEGP_MaskVertex& from = vertices[static_cast<std::size_t>(segment)];
    // The modulo wraps the last segment of a closed outline back to vertex 0.
    const AEGP_MaskVertex& to = vertices[static_cast<std::size_t>(segment + 1) % vertices.size()];
    // Tangents are offsets from their vertex, so the inner control points are the vertex plus its
    // tangent.
    const double p[4][2] = {{from.x, from.y},
                            {from.x + from.tan_out_x, from.y + from.tan_out_y},
                            {to.x + to.tan_in_x, to.y + to.tan_in_y},
                            {to.x, to.y}};
    const double u = 1 - t;
    PathPoint at;
    // b holds the Bernstein weights and d the weights of the derivative over successive
    // control-point differences; at t = 0 the point is p0 and the derivative is 3 * tan_out.
    const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    const double d[3] = {3 * u * u, 6 * u * t, 3 * t * t};
    for (int i = 0; i < 4; ++i) {
        at.x += b[i] * p[i][0];
        at.y += b[i] * p[i][1];
    }
    for (int i = 0; i < 3; ++i) {
        at.dx += d[i] * (p[i + 1][0] - p[i][0]);
        at.dy += d[i] * (p[i + 1][1] - p[i][1]);
    }
    return at;
}

SegmentLengths MeasureSegment(const model::MaskOutline& outline, A_long segment, A_long samples) {
    SegmentLengths lengths{segment, {0.0}};
    // At least one chord is always taken, so along has at least two entries, which
    // SegmentAtLength's search range needs.
    samples = std::max<A_long>(samples, 1);
    PathPoint last = SegmentAt(outline, segment, 0);
    for (A_long i = 1; i <= samples; ++i) {
        const PathPoint next = SegmentAt(outline, segment, static_cast<double>(i) / samples);
        // Summing chords approaches the true arc length from below as samples grow.
        lengths.along.push_back(lengths.along.back() + std::hypot(next.x - last.x, next.y - last.y));
        last = next;
    }
    return lengths;
}

PathPoint SegmentAtLength(const model::MaskOutline& outline, const SegmentLengths& lengths, double length) {
    const auto& along = lengths.along;
    const double wanted = std::clamp(length, 0.0, lengths.total());
    // Searching only from index 1 to the last keeps i within 1 to size - 1, so along[i - 1]
    // exists; a length at the total lands on the last chord.
    const auto after = std::lower_bound(along.begin() + 1, along.end() - 1, wanted);
    const std::size_t i = static_cast<std::size_t>(after - along.begin());
    const double span = along[i] - along[i - 1];
    // A zero-length chord puts the point at its start instead of dividing by zero.
    const double within = span > 0 ? (wanted - along[i - 1]) / span : 0;
    const double samples = static_cast<double>(along.size() - 1);
    // With 4 samples, halfway along the third chord (i = 3, within 0.5) gives t = (2 + 0.5) / 4 =
    // 0.625.
    return SegmentAt(outline, lengths.segment, (static_cast<double>(i - 1) + within) / samples);
}

}  // namespace knotwell::host
