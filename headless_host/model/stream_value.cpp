/*
 * Implements the per-kind operations behind StreamValue: blending two values component by
 * component, checking that every component is finite, comparing exactly and counting an outline's
 * segments. The functions taking a StreamValue dispatch on the alternative it holds, either
 * through std::visit over the overloaded helpers in the anonymous namespace or through a chain of
 * get_if tests. The helpers assume both arguments hold the same alternative; SameValue checks that
 * itself, while Interpolate leaves it to its caller.
 */
#include "headless_host/model/stream_value.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace knotwell::model {
namespace {

// A plain linear blend: f of 0 gives a and 1 gives b, and f outside 0 to 1 extrapolates; a = 2, b
// = 102, f = 0.5 gives 52.
double Lerp(double a, double b, double f) { return a + (b - a) * f; }

AEGP_TwoDVal Lerp(const AEGP_TwoDVal& a, const AEGP_TwoDVal& b, double f) {
    return {Lerp(a.x, b.x, f), Lerp(a.y, b.y, f)};
}

AEGP_ThreeDVal Lerp(const AEGP_ThreeDVal& a, const AEGP_ThreeDVal& b, double f) {
    return {Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f)};
}

AEGP_ColorVal Lerp(const AEGP_ColorVal& a, const AEGP_ColorVal& b, double f) {
    return {Lerp(a.alphaF, b.alphaF, f), Lerp(a.redF, b.redF, f), Lerp(a.greenF, b.greenF, f),
            Lerp(a.blueF, b.blueF, f)};
}

AEGP_MaskVertex Lerp(const AEGP_MaskVertex& a, const AEGP_MaskVertex& b, double f) {
    return {Lerp(a.x, b.x, f),
            Lerp(a.y, b.y, f),
            Lerp(a.tan_in_x, b.tan_in_x, f),
            Lerp(a.tan_in_y, b.tan_in_y, f),
            Lerp(a.tan_out_x, b.tan_out_x, f),
            Lerp(a.tan_out_y, b.tan_out_y, f)};
}

// Vertices are paired by index, so differing counts leave no pairing and a is returned whole, open
// flag included.
MaskOutline Lerp(const MaskOutline& a, const MaskOutline& b, double f) {
    if (a.vertices.size() != b.vertices.size()) {
        return a;
    }
    // The blend takes a's open flag; b's is never read.
    MaskOutline result{{}, a.open};
    result.vertices.reserve(a.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        result.vertices.push_back(Lerp(a.vertices[i], b.vertices[i], f));
    }
    return result;
}

bool Finite(double number) { return std::isfinite(number); }
bool Finite(const AEGP_TwoDVal& point) { return Finite(point.x) && Finite(point.y); }
bool Finite(const AEGP_ThreeDVal& point) { return Finite(point.x) && Finite(point.y) && Finite(point.z); }
bool Finite(const AEGP_ColorVal& color) {
    return Finite(color.alphaF) && Finite(color.redF) && Finite(color.greenF) && Finite(color.blueF);
}
bool Finite(const MaskOutline& outline) {
    // std::all_of is true on an empty range, so an outline without vertices counts as finite.
    return std::all_of(outline.vertices.begin(), outline.vertices.end(), [](const AEGP_MaskVertex& v) {
        return Finite(v.x) && Finite(v.y) && Finite(v.tan_in_x) && Finite(v.tan_in_y) && Finite(v.tan_out_x) &&
               Finite(v.tan_out_y);
    });
}

}  // namespace

bool IsFinite(const StreamValue& value) {
    // std::visit needs a Finite overload for every alternative, so a kind added to the variant
    // fails to compile until it gets one here.
    return std::visit([](const auto& held) { return Finite(held); }, value);
}

A_long NumSegments(const MaskOutline& outline) {
    const auto count = static_cast<A_long>(outline.vertices.size());
    // The max keeps an open outline with no vertices at 0 rather than -1; 4 vertices give 3
    // segments open and 4 closed.
    return outline.open ? std::max<A_long>(count - 1, 0) : count;
}

// Only the alternative's index is compared, so any two values of one kind match whatever they
// hold.
bool SameKind(const StreamValue& a, const StreamValue& b) { return a.index() == b.index(); }

bool SameValue(const StreamValue& a, const StreamValue& b) {
    if (!SameKind(a, b)) {
        return false;
    }
    // SameKind has passed, so std::get on b holds the same alternative and cannot throw.
    if (const auto* one_d = std::get_if<double>(&a)) {
        return *one_d == std::get<double>(b);
    }
    if (const auto* two_d = std::get_if<AEGP_TwoDVal>(&a)) {
        const auto& other = std::get<AEGP_TwoDVal>(b);
        return two_d->x == other.x && two_d->y == other.y;
    }
    if (const auto* three_d = std::get_if<AEGP_ThreeDVal>(&a)) {
        const auto& other = std::get<AEGP_ThreeDVal>(b);
        return three_d->x == other.x && three_d->y == other.y && three_d->z == other.z;
    }
    if (const auto* color = std::get_if<AEGP_ColorVal>(&a)) {
        const auto& other = std::get<AEGP_ColorVal>(b);
        return color->alphaF == other.alphaF && color->redF == other.redF && color->greenF == other.greenF &&
               color->blueF == other.blueF;
    }
    // Every other alternative has been tried, so only MaskOutline is left; the comparisons use ==,
    // under which NaN never equals itself and 0.0 equals -0.0.
    const auto& x = std::get<MaskOutline>(a);
    const auto& y = std::get<MaskOutline>(b);
    // The four-iterator std::equal gives false when the vertex counts differ.
    return x.open == y.open && std::equal(x.vertices.begin(), x.vertices.end(), y.vertices.begin(), y.vertices.end(),
                                          [](const AEGP_MaskVertex& v, const AEGP_MaskVertex& w) {
                                              return v.x == w.x && v.y == w.y && v.tan_in_x == w.tan_in_x &&
                                                     v.tan_in_y == w.tan_in_y && v.tan_out_x == w.tan_out_x &&
                                                     v.tan_out_y == w.tan_out_y;
                                          });
}

StreamValue Interpolate(const StreamValue& a, const StreamValue& b, double f) {
    // std::decay_t strips the const reference to name the alternative held by a; std::get throws
    // std::bad_variant_access when b holds another one.
    return std::visit(
        [&b, f](const auto& from) -> StreamValue { return Lerp(from, std::get<std::decay_t<decltype(from)>>(b), f); },
        a);
}

}  // namespace knotwell::model
