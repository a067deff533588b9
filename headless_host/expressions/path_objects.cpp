#include "headless_host/expressions/path_objects.h"

#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/evaluation_frame.h"

namespace knotwell::expressions {

namespace {

// The hidden properties of a path object: its three lists of [x, y]
// arrays, whether it is closed, and whether it is the path the expression
// is on (which points(t) reads at other times).
#define KNOTWELL_PATH_POINTS KNOTWELL_KEY("path.points")
#define KNOTWELL_PATH_IN KNOTWELL_KEY("path.inTangents")
#define KNOTWELL_PATH_OUT KNOTWELL_KEY("path.outTangents")
#define KNOTWELL_PATH_CLOSED KNOTWELL_KEY("path.closed")
#define KNOTWELL_PATH_OWN KNOTWELL_KEY("path.own")
#define KNOTWELL_PATH_PROTOTYPE KNOTWELL_KEY("path.prototype")

const char* const kPathLists[3] = {KNOTWELL_PATH_POINTS, KNOTWELL_PATH_IN, KNOTWELL_PATH_OUT};

// [..] -> [.., path]: a new path object, its lists and flags set by the caller.
void PushEmptyPath(duk_context* ctx, bool own) {
    duk_require_stack(ctx, 4);
    duk_push_object(ctx);
    duk_push_global_object(ctx);
    duk_get_prop_string(ctx, -1, KNOTWELL_PATH_PROTOTYPE);
    duk_set_prototype(ctx, -3);
    duk_pop(ctx);
    duk_push_boolean(ctx, own);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_OWN);
}

bool IsPath(duk_context* ctx, duk_idx_t at) {
    return duk_is_object(ctx, at) && duk_has_prop_string(ctx, at, KNOTWELL_PATH_POINTS);
}

// createPath(points, inTangents, outTangents, isClosed): tangents left out
// or empty are zero; without isClosed the path is closed as the one the
// expression is on (a control's expression: closed).
duk_ret_t CreatePath(duk_context* ctx) {
    const ExpressionPath* own = std::get_if<ExpressionPath>(EvaluationsOf(ctx).frames.back().value);
    const bool closed_by_default = own == nullptr || own->closed;
    const duk_size_t count = CheckPoints(ctx, 0, "createPath()'s points");
    if (count == 0) ThrowPlain(ctx, DUK_ERR_RANGE_ERROR, "createPath() needs at least one point");
    const char* names[2] = {"createPath()'s inTangents", "createPath()'s outTangents"};
    for (duk_idx_t list = 1; list <= 2; ++list) {
        if (duk_is_undefined(ctx, list) || (duk_is_array(ctx, list) && duk_get_length(ctx, list) == 0)) continue;
        if (CheckPoints(ctx, list, names[list - 1]) != count) {
            ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "%s must have as many entries as the points (%lu)", names[list - 1],
                        static_cast<unsigned long>(count));
        }
    }
    if (!duk_is_undefined(ctx, 3) && !duk_is_boolean(ctx, 3)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "createPath()'s isClosed must be true or false, not %s", Describe(ctx, 3));
    }
    const bool closed = duk_is_undefined(ctx, 3) ? closed_by_default : duk_get_boolean(ctx, 3) != 0;
    PushEmptyPath(ctx, false);
    for (duk_idx_t list = 0; list < 3; ++list) {
        PushCopyOfPoints(ctx, list, count);
        duk_put_prop_string(ctx, -2, kPathLists[list]);
    }
    duk_push_boolean(ctx, closed);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_CLOSED);
    return 1;
}

// path.points(t), inTangents(t), outTangents(t): new copies of the lists;
// isClosed(). The path the expression is on is read again at another t.
duk_ret_t PathMethod(duk_context* ctx) {
    const duk_int_t magic = duk_get_current_magic(ctx);
    duk_require_stack(ctx, 6);
    duk_push_this(ctx);
    const duk_idx_t self = duk_get_top_index(ctx);
    if (!IsPath(ctx, self)) ThrowPlain(ctx, DUK_ERR_TYPE_ERROR, "points() and the like are methods of a path");
    Evaluations& evaluations = EvaluationsOf(ctx);
    const double now = evaluations.frames.back().time;
    double t = now;
    if (magic < 3 && !duk_is_undefined(ctx, 0)) TakeFinite(ctx, 0, "the time t", &t);
    duk_get_prop_string(ctx, self, KNOTWELL_PATH_OWN);
    const bool elsewhen = duk_get_boolean(ctx, -1) && t != now;
    duk_pop(ctx);
    if (magic == 3) {
        duk_get_prop_string(ctx, self, KNOTWELL_PATH_CLOSED);
        return 1;
    }
    if (elsewhen) {
        if (!evaluations.ReadOwn(t)) ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
        const ExpressionPath& read = std::get<ExpressionPath>(evaluations.read);
        const std::vector<ExpressionPoint>* lists[3] = {&read.points, &read.in_tangents, &read.out_tangents};
        PushPoints(ctx, *lists[magic]);
        return 1;
    }
    duk_get_prop_string(ctx, self, kPathLists[magic]);
    PushCopyOfPoints(ctx, -1, duk_get_length(ctx, -1));
    return 1;
}

// Room for `count` points in each list of *path; false for want of memory.
bool MakeRoom(ExpressionPath* path, std::size_t count) noexcept {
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
    duk_push_global_object(ctx);
    duk_push_string(ctx, "createPath");
    duk_push_c_function(ctx, &CreatePath, 4);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WEC);
    // The path objects' methods, by magic: 0-2 the lists, 3 isClosed.
    duk_push_object(ctx);
    const char* const methods[4] = {"points", "inTangents", "outTangents", "isClosed"};
    for (duk_int_t magic = 0; magic < 4; ++magic) {
        duk_push_c_function(ctx, &PathMethod, magic == 3 ? 0 : 1);
        duk_set_magic(ctx, -1, magic);
        duk_freeze(ctx, -1);  // hidden from the lock-down's walk, so frozen here
        duk_put_prop_string(ctx, -2, methods[magic]);
    }
    duk_freeze(ctx, -1);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_PROTOTYPE);
    duk_pop(ctx);
}

void PushPath(duk_context* ctx, const ExpressionPath& path, bool own) {
    PushEmptyPath(ctx, own);
    const std::vector<ExpressionPoint>* lists[3] = {&path.points, &path.in_tangents, &path.out_tangents};
    for (int list = 0; list < 3; ++list) {
        PushPoints(ctx, *lists[list]);
        duk_put_prop_string(ctx, -2, kPathLists[list]);
    }
    duk_push_boolean(ctx, path.closed);
    duk_put_prop_string(ctx, -2, KNOTWELL_PATH_CLOSED);
}

void TakePath(duk_context* ctx, duk_idx_t at, ExpressionPath* path) {
    if (!IsPath(ctx, at)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "the result must be a path (from createPath() or value), not %s",
                    Describe(ctx, at));
    }
    duk_require_stack(ctx, 4);
    duk_get_prop_string(ctx, at, KNOTWELL_PATH_POINTS);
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
    path->closed = duk_get_boolean(ctx, -1);
    duk_pop(ctx);
}

}  // namespace knotwell::expressions
