/*
 * Builds the two script objects for paths. A path value carries three lists of points and a closed
 * flag under keyed properties, and its prototype's methods only throw. A path property carries
 * only whose path it reads: true for the expression's own, or a mask's name or index; each of its
 * methods resolves that through Evaluations at a time. SetUpPaths must run on a heap before
 * PushPathValue or PushPathProperty, since both fetch the prototypes it keeps by name. TakePath
 * goes the other way, turning a script result back into an ExpressionPath.
 */
#include "headless_host/expressions/path_objects.h"

#include <algorithm>

#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/evaluation_context.h"
#include "headless_host/expressions/path_geometry.h"

namespace knotwell::expressions {

namespace {

// The hidden properties of a path value: its three lists of [x, y] arrays
// and whether it is closed.
#define KNOTWELL_PATH_POINTS KNOTWELL_KEY("path.points")
#define KNOTWELL_PATH_IN KNOTWELL_KEY("path.inTangents")
#define KNOTWELL_PATH_OUT KNOTWELL_KEY("path.outTangents")
#define KNOTWELL_PATH_CLOSED KNOTWELL_KEY("path.closed")
// The hidden property of a path property: whose path it reads, true for
// the expression's own, or the mask's name or index.
#define KNOTWELL_PATH_OF KNOTWELL_KEY("path.of")

// This order matches ExpressionPath's members and the magics kPoints to kOutTangents, so one index
// serves all three.
const char* const kPathLists[3] = {KNOTWELL_PATH_POINTS, KNOTWELL_PATH_IN, KNOTWELL_PATH_OUT};

// The path methods of the reference, by magic.
enum PathMethod {
    // Each value indexes kMethodNames, and PropertyList indexes its three lists by the first
    // three, so their order must stay as it is.
    kPoints,
    kInTangents,
    kOutTangents,
    kIsClosed,
    kPointOnPath,
    kTangentOnPath,
    kNormalOnPath
};
const char* const kMethodNames[7] = {"points",      "inTangents",    "outTangents", "isClosed",
                                     "pointOnPath", "tangentOnPath", "normalOnPath"};

// The two kinds are told apart by which keyed property an object has, not by its prototype.
bool IsPathValue(duk_context* ctx, duk_idx_t at) {
    return duk_is_object(ctx, at) && duk_has_prop_string(ctx, at, KNOTWELL_PATH_POINTS);
}

bool IsPathProperty(duk_context* ctx, duk_idx_t at) {
    return duk_is_object(ctx, at) && duk_has_prop_string(ctx, at, KNOTWELL_PATH_OF);
}

// [..] -> [.., this]: the path property a method (a getter when `call`
// is empty) is called on; the error names it when it is not one.
duk_idx_t PushPropertyThis(duk_context* ctx, const char* name, const char* call = "()") {
    // this is left on the stack so the returned index stays valid while PathAt pushes and pops
    // above it. A method taken off a path value, or called on a plain object, throws here.
    duk_push_this(ctx);
    if (!IsPathProperty(ctx, -1)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s%s belongs to a path property, such as thisProperty", name, call);
    }
    return duk_get_top_index(ctx);
}

// The path the property at `self` reads at time t; throws saying why it
// cannot be read.
const ExpressionPath& PathAt(duk_context* ctx, duk_idx_t self, double t) {
    Evaluations& evaluations = EvaluationsOf(ctx);
    duk_get_prop_string(ctx, self, KNOTWELL_PATH_OF);
    const ExpressionPath* path = nullptr;
    // PushPathProperty stores true only for the expression's own path; anything else is a mask's
    // name or index.
    if (duk_is_boolean(ctx, -1)) {
        const ExpressionValue* own = evaluations.OwnValueAt(t);
        // When OwnValueAt returns null, path stays null and the reader's message is thrown below.
        // A value of another kind, a number or a point, is a TypeError instead.
        if (own && !(path = std::get_if<ExpressionPath>(own))) {
            ThrowPlain(ctx, DUK_ERR_TYPE_ERROR, "this property is not a path");
        }
    } else {
        NameOrIndex mask{};
        if (duk_is_string(ctx, -1)) {
            mask.name = duk_get_lstring(ctx, -1, &mask.name_size);  // the property keeps the string
        } else {
            mask.index = duk_get_int(ctx, -1);
        }
        path = evaluations.MaskPathAt(mask, t);
    }
    duk_pop(ctx);
    if (!path) ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
    return *path;
}

// property.points(t), inTangents(t), outTangents(t): new arrays, rounded.
duk_ret_t PropertyList(duk_context* ctx) {
    const duk_int_t magic = duk_get_current_magic(ctx);
    const duk_idx_t self = PushPropertyThis(ctx, kMethodNames[magic]);
    const ExpressionPath& path = PathAt(ctx, self, TimeArgument(ctx, 0, EvaluationsOf(ctx)));
    const std::vector<ExpressionPoint>* lists[3] = {&path.points, &path.in_tangents, &path.out_tangents};
    PushPoints(ctx, *lists[magic], true);
    return 1;
}

duk_ret_t PropertyIsClosed(duk_context* ctx) {
    const duk_idx_t self = PushPropertyThis(ctx, "isClosed");
    // isClosed takes no time, so it reads the path at the innermost evaluation's time.
    duk_push_boolean(ctx, PathAt(ctx, self, EvaluationsOf(ctx).frames.back().time).closed);
    return 1;
}

// property.pointOnPath(p, t), tangentOnPath(p, t), normalOnPath(p, t).
duk_ret_t PropertyOnPath(duk_context* ctx) {
    const duk_int_t magic = duk_get_current_magic(ctx);
    const duk_idx_t self = PushPropertyThis(ctx, kMethodNames[magic]);
    // A call with no fraction samples halfway along the path by length. A fraction outside [0, 1]
    // is clamped by SampleByArcLength, and a non-finite one throws in TakeFinite.
    double fraction = 0.5;
    if (!duk_is_undefined(ctx, 0)) TakeFinite(ctx, 0, "the fraction of the path's length", &fraction);
    const ExpressionPath& path = PathAt(ctx, self, TimeArgument(ctx, 1, EvaluationsOf(ctx)));
    // SampleByArcLength reads points[0], so an empty path has to be refused before the call.
    if (path.points.empty()) ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "%s(): the path has no points", kMethodNames[magic]);
    const PathSample sample = SampleByArcLength(path, fraction);
    // The normal is (-tangent.y, tangent.x): a tangent of [1, 0] gives [0, 1].
    PushPoint(ctx, magic == kPointOnPath ? sample.point : magic == kTangentOnPath ? sample.tangent : sample.normal);
    return 1;
}

duk_ret_t PropertyValue(duk_context* ctx) {
    // value is a getter, so the call string is empty and the error reads "value belongs to a path
    // property".
    const duk_idx_t self = PushPropertyThis(ctx, "value", "");
    PushPathValue(ctx, PathAt(ctx, self, EvaluationsOf(ctx).frames.back().time));
    return 1;
}

duk_ret_t PropertyValueAtTime(duk_context* ctx) {
    const duk_idx_t self = PushPropertyThis(ctx, "valueAtTime");
    PushPathValue(ctx, PathAt(ctx, self, TimeArgument(ctx, 0, EvaluationsOf(ctx))));
    return 1;
}

// value.points() and every other path method on a path value.
duk_ret_t ValueMethod(duk_context* ctx) {
    // Every path method on a value ends here, and the magic picks the name for the message.
    const char* name = kMethodNames[duk_get_current_magic(ctx)];
    ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "value.%s() is not in the expression reference; use thisProperty.%s()", name,
                name);
}

// [..] -> [.., path]: a new path value, its lists and flag set by the caller.
void PushEmptyPathValue(duk_context* ctx) {
    duk_require_stack(ctx, 4);
    duk_push_object(ctx);
    PushPrototype(ctx, "pathValue");
    duk_set_prototype(ctx, -2);
}

// createPath(points, inTangents, outTangents, isClosed): tangents left out
// or empty are zero; without isClosed the path is closed as the one the
// expression is on (a control's expression: closed).
duk_ret_t CreatePath(duk_context* ctx) {
    // The innermost frame's value decides the default: an open mask's expression makes open paths,
    // and a control's expression makes closed ones.
    const ExpressionPath* own = std::get_if<ExpressionPath>(EvaluationsOf(ctx).frames.back().value);
    const bool closed_by_default = own == nullptr || own->closed;
    const duk_size_t count = CheckPoints(ctx, 0, "createPath()'s points");
    if (count == 0) ThrowPlain(ctx, DUK_ERR_RANGE_ERROR, "createPath() needs at least one point");
    const char* names[2] = {"createPath()'s inTangents", "createPath()'s outTangents"};
    for (duk_idx_t list = 1; list <= 2; ++list) {
        // An undefined or empty list skips the length check. Any other list must be a list of
        // points whose length matches.
        if (duk_is_undefined(ctx, list) || (duk_is_array(ctx, list) && duk_get_length(ctx, list) == 0)) continue;
        // For example, three points with two in-tangents throws a RangeError naming 3.
        if (CheckPoints(ctx, list, names[list - 1]) != count) {
            ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "%s must have as many entries as the points (%lu)", names[list - 1],
                        static_cast<unsigned long>(count));
        }
    }
    if (!duk_is_undefined(ctx, 3) && !duk_is_boolean(ctx, 3)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "createPath()'s isClosed must be true or false, not %s", Describe(ctx, 3));
    }
    const bool closed = duk_is_undefined(ctx, 3) ? closed_by_default : duk_get_boolean(ctx, 3) != 0;
    PushEmptyPathValue(ctx);
    // The argument index, the kPathLists index and the list all line up from 0 to 2.
    for (duk_idx_t list = 0; list < 3; ++list) {
        PushCopyOfPoints(ctx, list, count);
        duk_put_prop_string(ctx, -2, kPathLists[list]);
    }
    duk_push_boolean(ctx, closed);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_CLOSED);
    return 1;
}

// Room for `count` points in each list of *path; false for want of memory.
bool MakeRoom(ExpressionPath* path, std::size_t count) noexcept {
    // resize can throw, and this try turns that into false so that the caller raises a script
    // RangeError instead.
    try {
        path->points.resize(count);
        path->in_tangents.resize(count);
        path->out_tangents.resize(count);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void SetUpPaths(duk_context* ctx) {
    duk_push_object(ctx);
    // All seven names on the value prototype go to ValueMethod, and each one's magic names it in
    // the error.
    for (duk_int_t magic = 0; magic < 7; ++magic) PutMethod(ctx, kMethodNames[magic], &ValueMethod, 0, magic);
    KeepPrototype(ctx, "pathValue");

    duk_push_object(ctx);
    // The list methods take one argument, the time; the OnPath methods take two, the fraction and
    // the time.
    for (duk_int_t magic = kPoints; magic <= kOutTangents; ++magic) {
        PutMethod(ctx, kMethodNames[magic], &PropertyList, 1, magic);
    }
    PutMethod(ctx, "isClosed", &PropertyIsClosed, 0);
    for (duk_int_t magic = kPointOnPath; magic <= kNormalOnPath; ++magic) {
        PutMethod(ctx, kMethodNames[magic], &PropertyOnPath, 2, magic);
    }
    PutGetter(ctx, "value", &PropertyValue);
    PutMethod(ctx, "valueAtTime", &PropertyValueAtTime, 1);
    // The same CreatePath is put on the property prototype here and on the global object below.
    PutMethod(ctx, "createPath", &CreatePath, 4);
    KeepPrototype(ctx, "pathProperty");

    duk_push_global_object(ctx);
    PutMethod(ctx, "createPath", &CreatePath, 4);
    duk_pop(ctx);
}

void PushPathValue(duk_context* ctx, const ExpressionPath& path) {
    PushEmptyPathValue(ctx);
    const std::vector<ExpressionPoint>* lists[3] = {&path.points, &path.in_tangents, &path.out_tangents};
    for (int list = 0; list < 3; ++list) {
        PushPoints(ctx, *lists[list]);
        duk_put_prop_string(ctx, -2, kPathLists[list]);
    }
    duk_push_boolean(ctx, path.closed);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_CLOSED);
}

void PushPathProperty(duk_context* ctx, duk_idx_t mask) {
    // An index that is not valid means the expression's own path. A valid one is made absolute
    // first, so that the dup below still reaches it after the object and its prototype are pushed.
    const bool own = !duk_is_valid_index(ctx, mask);
    mask = own ? mask : duk_normalize_index(ctx, mask);
    duk_require_stack(ctx, 4);
    duk_push_object(ctx);
    PushPrototype(ctx, "pathProperty");
    duk_set_prototype(ctx, -2);
    if (own) {
        duk_push_true(ctx);
    } else {
        // The name or index is copied onto the property as it stands, and PathAt reads it on each
        // call.
        duk_dup(ctx, mask);
    }
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_OF);
}

void TakePath(duk_context* ctx, duk_idx_t at, ExpressionPath* path) {
    at = duk_normalize_index(ctx, at);
    if (IsPathProperty(ctx, at)) {
        // A path property given as a result is read at the current frame's time, and its lists are
        // copied out.
        const ExpressionPath& read = PathAt(ctx, at, EvaluationsOf(ctx).frames.back().time);
        if (!MakeRoom(path, read.points.size())) ThrowPlain(ctx, DUK_ERR_RANGE_ERROR, "no memory for the path");
        std::copy(read.points.begin(), read.points.end(), path->points.begin());
        std::copy(read.in_tangents.begin(), read.in_tangents.end(), path->in_tangents.begin());
        std::copy(read.out_tangents.begin(), read.out_tangents.end(), path->out_tangents.begin());
        path->closed = read.closed;
        return;
    }
    if (!IsPathValue(ctx, at)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "the result must be a path (from createPath() or value), not %s",
                    Describe(ctx, at));
    }
    duk_require_stack(ctx, 4);
    duk_get_prop_string(ctx, at, KNOTWELL_PATH_POINTS);
    // Every list is read to the length of the points. CreatePath and PushPathValue give all three
    // lists that same length.
    const duk_size_t count = duk_get_length(ctx, -1);
    duk_pop(ctx);
    if (!MakeRoom(path, count)) ThrowPlain(ctx, DUK_ERR_RANGE_ERROR, "no memory for the path");
    std::vector<ExpressionPoint>* lists[3] = {&path->points, &path->in_tangents, &path->out_tangents};
    for (int list = 0; list < 3; ++list) {
        duk_get_prop_string(ctx, at, kPathLists[list]);
        for (duk_size_t i = 0; i < count; ++i) {
            duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i));
            for (duk_uarridx_t c = 0; c < 2; ++c) {
                duk_get_prop_index(ctx, -1, c);
                (*lists[list])[i][c] = duk_get_number(ctx, -1);
                duk_pop(ctx);
            }
            duk_pop(ctx);
        }
        duk_pop(ctx);
    }
    duk_get_prop_string(ctx, at, KNOTWELL_PATH_CLOSED);
    // The closed flag is stored last, as CreatePath and PushPathValue store it.
    path->closed = duk_get_boolean(ctx, -1);
    duk_pop(ctx);
}

}  // namespace knotwell::expressions
