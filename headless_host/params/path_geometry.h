// A mask outline read as a path parameter's value is: segment by segment,
// each a cubic Bezier from a vertex, along its out tangent and the next
// vertex's in tangent, to that vertex; and along a segment by arc length.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "headless_host/model/stream_value.h"

namespace knotwell::host {

struct PathPoint {
    double x = 0, y = 0;
    double dx = 0, dy = 0;  // first derivative by the curve's parameter
};

// Segment `segment` (0 to NumSegments - 1) at parameter t, 0 to 1.
PathPoint SegmentAt(const model::MaskOutline& outline, A_long segment, double t);

// A segment's arc length at `samples` + 1 evenly spaced parameters, from 0.
struct SegmentLengths {
    A_long segment = 0;
    std::vector<double> along;
    double total() const { return along.back(); }
};
SegmentLengths MeasureSegment(const model::MaskOutline& outline, A_long segment, A_long samples);

// The point `length` along the segment (clamped to it), with its
// derivative by the curve's parameter.
PathPoint SegmentAtLength(const model::MaskOutline& outline, const SegmentLengths& lengths, double length);

// A path an effect has checked out: its mask's outline at one time, and
// the measures of segments it has asked for, by the pointer handed out.
struct CheckedOutPath {
    PF_PathID id = PF_PathID_NONE;
    model::MaskOutline outline;
    std::map<const void*, std::unique_ptr<SegmentLengths>> measures;
};

}  // namespace knotwell::host
