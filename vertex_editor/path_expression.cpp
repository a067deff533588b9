#include "vertex_editor/path_expression.h"

#include <cstdio>

namespace knotwell {
namespace {

// The link's geometry in the expression language: the polar rule with the
// same constant, the tangents of the form, and the merge that leaves
// components within 0.0001 px of the target as the mask has them. The path
// is read through thisProperty, where the expression reference documents
// it, and only ECMAScript 3 is used, so both of the host's engines run the
// text. Each instance is named in place as effect("Name"), the form the
// host rewrites when the user renames the effect; one whose name finds
// nothing (deleted) is passed over, while a failure of one of its
// controls' own expressions still fails the path's.
constexpr char16_t kBody[] =
    uR"js(
var points = thisProperty.points(), ins = thisProperty.inTangents(), outs = thisProperty.outTangents();
function polar(radius, degrees) {
    var theta = (degrees - 90) * 0.017453292519943295;
    return [radius * Math.cos(theta), radius * Math.sin(theta)];
}
function drive(find, vertex, form, symmetric) {
    var knot;
    try { knot = find(); knot(1); } catch (missing) { return; }
    var point = knot("Point"), tanIn = [0, 0], tanOut = [0, 0], n = Math.min(vertex, points.length - 1);
    if (!positionsOnly && form == 1) {
        tanIn = knot("Tan In");
        tanOut = knot("Tan Out");
    } else if (!positionsOnly) {
        tanIn = polar(knot("Tan In Radius"), knot("Tan In Angle"));
        tanOut = symmetric ? [-tanIn[0], -tanIn[1]] : polar(knot("Tan Out Radius"), knot("Tan Out Angle"));
    }
    var target = [point[0], point[1], tanIn[0], tanIn[1], tanOut[0], tanOut[1]];
    var now = [points[n][0], points[n][1], ins[n][0], ins[n][1], outs[n][0], outs[n][1]];
    for (var k = 0, changed = false; k < (positionsOnly ? 2 : 6); k++) {
        if (changed || Math.abs(target[k] - now[k]) > 0.0001) {
            now[k] = target[k];
            changed = true;
        }
    }
    points[n] = [now[0], now[1]];
    ins[n] = [now[2], now[3]];
    outs[n] = [now[4], now[5]];
}
)js";

void Append(std::u16string& text, std::string_view ascii) { text.append(ascii.begin(), ascii.end()); }

// A string literal of the expression language as the user would type it:
// only the quote, the backslash and the characters a literal cannot hold
// (controls, the two line separators) are escaped, so that the host's
// rewrite on a rename finds the name as the panel shows it.
void AppendQuoted(std::u16string& text, std::u16string_view name) {
    text += u'"';
    for (const char16_t unit : name) {
        if (unit == u'"' || unit == u'\\') {
            text += u'\\';
            text += unit;
        } else if (unit < 0x20 || unit == 0x7f || unit == 0x2028 || unit == 0x2029) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
            Append(text, escaped);
        } else {
            text += unit;
        }
    }
    text += u'"';
}

}  // namespace

std::u16string PathExpression(const std::vector<PathDriver>& drivers, bool roto_bezier) {
    std::u16string text;
    Append(text, kPathExpressionMark);
    Append(text, " from the controls of the Knotwell effects below; it is written again whenever they change.\n");
    Append(text, roto_bezier ? "var positionsOnly = true;  // a RotoBezier mask makes its own tangents"
                             : "var positionsOnly = false;");
    text += kBody;
    for (const PathDriver& driver : drivers) {
        Append(text, "drive(function () { return effect(");
        AppendQuoted(text, driver.name);
        Append(text, "); }, " + std::to_string(driver.vertex) + ", " + std::to_string(driver.form) + ", " +
                         (driver.symmetric ? "true" : "false") + ");\n");
    }
    Append(text, "createPath(points, ins, outs, thisProperty.isClosed());\n");
    return text;
}

bool IsOwnPathExpression(std::u16string_view text) {
    if (text.empty()) return true;
    if (text.size() < kPathExpressionMark.size()) return false;
    for (std::size_t i = 0; i < kPathExpressionMark.size(); ++i) {
        if (text[i] != static_cast<char16_t>(kPathExpressionMark[i])) return false;
    }
    return true;
}

}  // namespace knotwell
