// The expression Knotwell puts on a mask's path in hosts whose render
// thread may not change the project (path expressions exist from CC 2018).
// One expression serves every instance that drives the mask: it reads each
// one's controls at the time evaluated and moves its vertex as the link
// does, so keyframes and expressions on the controls animate the vertex in
// every frame. Pure text, no host calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/host/ae_types.h"

namespace knotwell {

// Every expression Knotwell writes starts with this line; a mask path whose
// expression does not is the user's and is never touched.
inline constexpr std::string_view kPathExpressionMark = "// Knotwell drives this path";

// One instance driving a vertex of the mask, as the layer's effect list
// orders them. The sync hands over only the first instance of each vertex
// (vertex_editor/expression_sync), so no two name the same "No".
struct PathDriver {
    std::u16string name;  // the instance's name, as the Effect Controls panel shows it
    A_long vertex = 0;    // "No"; pulled into the path's range at each time
    A_long form = 1;      // "Coordinate": 1 Cartesian, else polar
    bool symmetric = false;
};

// The expression for a mask driven by `drivers` (at least one). On a
// RotoBezier mask only the vertex positions are driven.
std::u16string PathExpression(const std::vector<PathDriver>& drivers, bool roto_bezier);

// Whether `text` is an expression PathExpression wrote (or no expression).
bool IsOwnPathExpression(std::u16string_view text);

}  // namespace knotwell
