#include "headless_host/expressions/expression_engine.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "duktape.h"
#include "headless_host/expressions/heap_budget.h"

// Each depth of expressions reading one another has a global environment of
// its own (a Duktape thread made with a new one), locked down once; after
// every evaluation what the expression left there is deleted, and an
// environment it changed for good is made afresh. So no expression sees
// what another, or an earlier evaluation of itself, left behind; making an
// environment takes a millisecond, which the reuse keeps off the common
// path. Time and memory are limited per evaluation (HeapBudget).
//
// Duktape reports errors by longjmp. Every entry into the engine therefore
// goes through duk_safe_call, and the functions that run inside the engine
// (the Run* and native functions below) hold no C++ objects with
// destructors while they call into it: the only C++ work they do happens in
// ReadControl, which catches everything.

namespace knotwell::expressions {

namespace {

#define KNOTWELL_KEY(name) DUK_HIDDEN_SYMBOL("knotwell." name)

// An error text goes into one line of a message: a thrown megabyte is cut.
constexpr std::size_t kMaxErrorText = 500;

// Trusted set-up of a fresh global environment, run before any expression
// sees it: drop the engine's own `Duktape` object (its finalizer hook would
// let a script run outside an evaluation), make every global name fixed and
// freeze every object reachable from them, so that no expression can change
// what another sees. Returns the function that, after an evaluation,
// deletes the globals it made (by `var` or by assigning to an undeclared
// name) and tells whether the environment is as it was; when not (a global
// made fixed, the global object's prototype or extensibility changed), the
// environment is thrown away.
constexpr char kLockDown[] = R"js(
(function (global) {
    'use strict';
    delete global.Duktape;
    var ownKeys = Reflect.ownKeys, describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty,
        getPrototypeOf = Object.getPrototypeOf, isExtensible = Object.isExtensible,
        isFrozen = Object.isFrozen, freeze = Object.freeze;
    var pending = [getPrototypeOf(global)];
    function walk(thing, fix) {
        var keys = ownKeys(thing);
        for (var i = 0; i < keys.length; i++) {
            var d = describe(thing, keys[i]);
            pending.push(d.value, d.get, d.set);
            if (fix) define(thing, keys[i], 'value' in d ? { writable: false, configurable: false } : { configurable: false });
        }
    }
    walk(global, true);
    while (pending.length > 0) {
        var thing = pending.pop();
        if (thing === global || (typeof thing !== 'object' && typeof thing !== 'function') || thing === null ||
            isFrozen(thing)) continue;
        freeze(thing);
        pending.push(getPrototypeOf(thing));
        walk(thing, false);
    }
    var prototype = getPrototypeOf(global), kept = ownKeys(global).length;
    return function () {
        var keys = ownKeys(global);
        for (var i = 0; i < keys.length; i++) {
            if (describe(global, keys[i]).configurable) delete global[keys[i]];
        }
        return ownKeys(global).length === kept && getPrototypeOf(global) === prototype && isExtensible(global);
    };
})(this)
)js";

// Arithmetic on points as arrays, component by component (the shorter
// array padded with zeros), and on numbers alike; set up before the
// lock-down fixes them.
constexpr char kPointArithmetic[] = R"js(
(function (global) {
    'use strict';
    var isArray = Array.isArray, max = Math.max;
    function componentwise(name, op) {
        return function (a, b) {
            if (typeof a === 'number' && typeof b === 'number') return op(a, b);
            if (!isArray(a) || !isArray(b)) throw new TypeError(name + '() takes two arrays or two numbers');
            var out = [];
            for (var i = 0; i < max(a.length, b.length); i++) out.push(op(i < a.length ? a[i] : 0, i < b.length ? b[i] : 0));
            return out;
        };
    }
    function scaled(name, op) {
        return function (v, k) {
            if (typeof k !== 'number') throw new TypeError(name + '() takes an array or a number, then a number');
            if (typeof v === 'number') return op(v, k);
            if (!isArray(v)) throw new TypeError(name + '() takes an array or a number, then a number');
            return v.map(function (x) { return op(x, k); });
        };
    }
    global.add = componentwise('add', function (a, b) { return a + b; });
    global.sub = componentwise('sub', function (a, b) { return a - b; });
    global.mul = scaled('mul', function (a, k) { return a * k; });
    global.div = scaled('div', function (a, k) { return a / k; });
})(this)
)js";

enum class ValueKind { kNumber, kPoint, kPath };

// What one evaluation asks for and, when it succeeds, gives back.
struct RunArgs {
    const char* source;
    std::size_t source_size;
    ValueKind kind;
    double result[2];
    ExpressionPath* path;  // the result, for kPath
};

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

struct ControlQuery {
    const char* effect;
    std::size_t effect_size;
    const char* name;  // null when the control is asked for by index
    std::size_t name_size;
    int index;
};

const char* Describe(duk_context* ctx, duk_idx_t at) {
    switch (duk_get_type(ctx, at)) {
    case DUK_TYPE_UNDEFINED: return "undefined";
    case DUK_TYPE_NULL: return "null";
    case DUK_TYPE_BOOLEAN: return "a boolean";
    case DUK_TYPE_NUMBER: return "a number";
    case DUK_TYPE_STRING: return "a string";
    default: break;
    }
    if (duk_is_array(ctx, at)) return "an array";
    if (duk_is_function(ctx, at)) return "a function";
    return "an object";
}

// Throws an error that the expression may catch, reported as `text` alone:
// the engine's own messages need neither an error name nor a line number
// (which would be ours, not the expression's).
[[noreturn]] void ThrowPlain(duk_context* ctx, duk_errcode_t code, const char* text) {
    duk_push_error_object(ctx, code, "%s", text);
    duk_push_string(ctx, text);
    duk_put_prop_string(ctx, -2, KNOTWELL_KEY("plain"));
    duk_throw_raw(ctx);
    std::abort();  // not reached: duk_throw_raw longjmps, though its declaration does not say so
}

[[noreturn]] __attribute__((format(printf, 3, 4))) void ThrowPlainf(duk_context* ctx, duk_errcode_t code,
                                                                    const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ThrowPlain(ctx, code, text);
}

// Leaves the number at `at` in *out, or throws an error naming what the
// result was instead.
void TakeFinite(duk_context* ctx, duk_idx_t at, const char* what, double* out) {
    if (!duk_is_number(ctx, at)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s must be a number, not %s", what, Describe(ctx, at));
    }
    *out = duk_get_number(ctx, at);
    if (!std::isfinite(*out)) {
        ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "%s must be a finite number, not %s", what,
                    std::isnan(*out) ? "NaN" : "Infinity");
    }
}

// [..] -> [.., list]: a new array of new [x, y] arrays.
void PushPoints(duk_context* ctx, const std::vector<ExpressionPoint>& points) {
    duk_require_stack(ctx, 4);
    duk_push_array(ctx);
    for (std::size_t i = 0; i < points.size(); ++i) {
        duk_push_array(ctx);
        for (duk_uarridx_t c = 0; c < 2; ++c) {
            duk_push_number(ctx, points[i][c]);
            duk_put_prop_index(ctx, -2, c);
        }
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

// The number of points of the list at `at`, each checked to be [x, y] of
// finite numbers; errors name `what`.
duk_size_t CheckPoints(duk_context* ctx, duk_idx_t at, const char* what) {
    if (!duk_is_array(ctx, at)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s must be an array of [x, y] points, not %s", what, Describe(ctx, at));
    }
    const duk_size_t count = duk_get_length(ctx, at);
    duk_require_stack(ctx, 4);
    for (duk_size_t i = 0; i < count; ++i) {
        duk_get_prop_index(ctx, at, static_cast<duk_uarridx_t>(i));
        if (!duk_is_array(ctx, -1) || duk_get_length(ctx, -1) != 2) {
            ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s[%lu] must be a point [x, y], not %s", what,
                        static_cast<unsigned long>(i), Describe(ctx, -1));
        }
        for (duk_uarridx_t c = 0; c < 2; ++c) {
            char name[160];
            std::snprintf(name, sizeof name, "%s[%lu][%u]", what, static_cast<unsigned long>(i), c);
            double unused = 0;
            duk_get_prop_index(ctx, -1, c);
            TakeFinite(ctx, -1, name, &unused);
            duk_pop(ctx);
        }
        duk_pop(ctx);
    }
    return count;
}

// [..] -> [.., copy]: the checked list at `at` copied, or `count` zero
// points when it is empty or missing.
void PushCopyOfPoints(duk_context* ctx, duk_idx_t at, duk_size_t count) {
    const bool given = duk_is_array(ctx, at) && duk_get_length(ctx, at) > 0;
    at = duk_normalize_index(ctx, at);
    duk_require_stack(ctx, 4);
    duk_push_array(ctx);
    for (duk_size_t i = 0; i < count; ++i) {
        duk_push_array(ctx);
        if (given) duk_get_prop_index(ctx, at, static_cast<duk_uarridx_t>(i));
        for (duk_uarridx_t c = 0; c < 2; ++c) {
            if (given) {
                duk_get_prop_index(ctx, -1, c);
            } else {
                duk_push_number(ctx, 0);
            }
            duk_put_prop_index(ctx, given ? -3 : -2, c);
        }
        if (given) duk_pop(ctx);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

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

bool IsPath(duk_context* ctx, duk_idx_t at) {
    return duk_is_object(ctx, at) && duk_has_prop_string(ctx, at, KNOTWELL_PATH_POINTS);
}

// createPath(points, inTangents, outTangents, isClosed): tangents left out
// or empty are zero; without isClosed the path is closed as the one the
// expression is on (a control's expression: closed).
duk_ret_t MakePath(duk_context* ctx, bool closed_by_default) {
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

void TakeResult(duk_context* ctx, RunArgs* args) {
    const duk_idx_t result = duk_get_top_index(ctx);
    if (args->kind == ValueKind::kPath) {
        TakePath(ctx, result, args->path);
        return;
    }
    if (args->kind == ValueKind::kNumber) {
        TakeFinite(ctx, result, "the result", &args->result[0]);
        return;
    }
    if (!duk_is_array(ctx, result) || duk_get_length(ctx, result) != 2) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "the result must be an array of two numbers [x, y], not %s%s",
                    Describe(ctx, result), duk_is_array(ctx, result) ? " of another length" : "");
    }
    for (duk_uarridx_t i = 0; i < 2; ++i) {
        duk_get_prop_index(ctx, result, i);
        TakeFinite(ctx, -1, i == 0 ? "the result's x" : "the result's y", &args->result[i]);
        duk_pop(ctx);
    }
}

// [] -> [result]: the source compiled afresh in this environment (a
// function compiled in another would see that one's globals), called with
// no arguments.
duk_ret_t RunProtected(duk_context* ctx, void* udata) {
    RunArgs* args = static_cast<RunArgs*>(udata);
    duk_require_stack(ctx, 8);
    duk_push_lstring(ctx, args->source, args->source_size);
    duk_push_string(ctx, "expression");
    // The compiler's message already names the line.
    if (duk_pcompile(ctx, DUK_COMPILE_EVAL) != 0) {
        ThrowPlain(ctx, DUK_ERR_SYNTAX_ERROR, duk_safe_to_string(ctx, -1));
    }
    duk_call(ctx, 0);
    TakeResult(ctx, args);
    return 1;
}

// [error] -> [error, message]: the error as a line of text, with the line
// of the expression it came from when the engine knows it.
duk_ret_t DescribeError(duk_context* ctx, void*) {
    duk_require_stack(ctx, 4);
    const duk_idx_t error = duk_get_top_index(ctx);
    if (!duk_is_error(ctx, error)) {
        duk_push_string(ctx, "threw ");
        duk_dup(ctx, error);
        duk_safe_to_string(ctx, -1);
        duk_concat(ctx, 2);
        return 1;
    }
    if (duk_get_prop_string(ctx, error, KNOTWELL_KEY("plain"))) return 1;
    duk_pop(ctx);
    duk_dup(ctx, error);
    duk_safe_to_string(ctx, -1);
    duk_get_prop_string(ctx, error, "lineNumber");
    if (duk_is_number(ctx, -1) && duk_get_number(ctx, -1) > 0) {
        duk_push_sprintf(ctx, "%s (line %ld)", duk_get_string(ctx, -2), static_cast<long>(duk_get_number(ctx, -1)));
        duk_replace(ctx, -3);
    }
    duk_pop(ctx);
    return 1;
}

// [forget] -> [forget, clean]: runs the environment's clean-up (kLockDown).
duk_ret_t Forget(duk_context* ctx, void*) {
    duk_dup(ctx, 0);
    duk_call(ctx, 0);
    return 1;
}

// The error on top of `ctx` as a line of text, popped; cut to a sane length.
std::string TakeErrorMessage(duk_context* ctx) {
    std::string message = "an error that cannot be described";
    if (duk_check_stack(ctx, 4)) {
        if (duk_safe_call(ctx, &DescribeError, nullptr, 0, 1) == DUK_EXEC_SUCCESS) {
            duk_size_t size = 0;
            const char* text = duk_get_lstring(ctx, -1, &size);
            if (text) {
                message.assign(text, std::min<std::size_t>(size, kMaxErrorText));
                if (size > kMaxErrorText) message += "... (" + std::to_string(size) + " characters in all)";
            }
        }
        duk_pop(ctx);  // the description
    }
    duk_pop(ctx);  // the error
    return message;
}

// The heap stash's array of environments, which keeps their threads alive.
void PushEnvironmentList(duk_context* heap) {
    duk_push_heap_stash(heap);
    if (!duk_get_prop_string(heap, -1, KNOTWELL_KEY("environments"))) {
        duk_pop(heap);
        duk_push_array(heap);
        duk_dup_top(heap);
        duk_put_prop_string(heap, -3, KNOTWELL_KEY("environments"));
    }
    duk_remove(heap, -2);
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// [] -> [thread]: a new thread with a global environment of its own,
// kept alive at index *udata of the heap stash's list.
duk_ret_t NewEnvironment(duk_context* heap, void* udata) {
    PushEnvironmentList(heap);
    duk_push_thread_new_globalenv(heap);
    duk_dup_top(heap);
    duk_put_prop_index(heap, -3, *static_cast<duk_uarridx_t*>(udata));
    duk_remove(heap, -2);
    return 1;
}

// [] -> []: lets the thread at index *udata go.
duk_ret_t DropEnvironment(duk_context* heap, void* udata) {
    PushEnvironmentList(heap);
    duk_push_undefined(heap);
    duk_put_prop_index(heap, -2, *static_cast<duk_uarridx_t*>(udata));
    duk_pop(heap);
    return 0;
}

// Our own set-up and clean-up run outside the evaluation's limits.
class Unlimited {
public:
    explicit Unlimited(HeapBudget& budget) : budget_(budget), was_armed_(budget.armed()) { budget_.Disarm(); }
    ~Unlimited() {
        if (was_armed_) budget_.Resume();
    }
    Unlimited(const Unlimited&) = delete;
    Unlimited& operator=(const Unlimited&) = delete;

private:
    HeapBudget& budget_;
    bool was_armed_;
};

[[noreturn]] void OnFatal(void*, const char* message) {
    // Unreachable while every call is protected; nothing sane is left to do.
    std::fprintf(stderr, "knotwell: the JavaScript engine failed: %s\n", message ? message : "");
    std::abort();
}

}  // namespace

struct ExpressionEngine::Impl {
    struct Frame {
        double time;
        const ExpressionValue* value;
        const ControlReader* read_control;
        const PathReader* read_path;
    };

    ExpressionLanguage language;
    ExpressionLimits limits;
    HeapBudget budget;
    duk_context* heap = nullptr;  // the heap's first thread: set-up only, never an expression
    // One global environment per depth of expressions reading one another,
    // each with its clean-up function at the bottom of its stack; null
    // until needed, and again once an evaluation left it changed.
    std::vector<duk_context*> environments;
    std::vector<Frame> frames;
    std::string control_error;  // read by ReadControlFunction after ReadControl fails
    ExpressionPath path_read;   // what ReadPath read, for PathMethod

    Impl(ExpressionLanguage chosen, ExpressionLimits given);
    ~Impl() { duk_destroy_heap(heap); }

    ExpressionValue Evaluate(std::string_view source, double time, const ExpressionValue& value,
                             const ControlReader& read_control, const PathReader& read_path);
    duk_context* Environment(std::size_t depth);
    void ForgetEvaluation(std::size_t depth);
    std::string Failure(duk_context* ctx);
    bool ReadControl(const ControlQuery& query, ExpressionValue* out) noexcept;
    bool ReadPath(double t) noexcept;

    static Impl* Of(duk_context* ctx);
    static duk_ret_t SetUpEnvironment(duk_context* ctx, void* udata);
    static duk_ret_t TimeGetter(duk_context* ctx);
    static duk_ret_t ValueGetter(duk_context* ctx);
    static duk_ret_t EffectFunction(duk_context* ctx);
    static duk_ret_t ReadControlFunction(duk_context* ctx);
    static duk_ret_t ThisPropertyGetter(duk_context* ctx);
    static duk_ret_t CreatePath(duk_context* ctx);
    static duk_ret_t PathMethod(duk_context* ctx);
    static void PushValue(duk_context* ctx, const ExpressionValue& value);
};

ExpressionEngine::Impl::Impl(ExpressionLanguage chosen, ExpressionLimits given) : language(chosen), limits(given) {
    heap = duk_create_heap(&BudgetAlloc, &BudgetRealloc, &BudgetFree, &budget, &OnFatal);
    if (!heap) throw ExpressionError("the JavaScript engine could not start");
    duk_push_heap_stash(heap);
    duk_push_pointer(heap, this);
    duk_put_prop_string(heap, -2, KNOTWELL_KEY("engine"));
    duk_pop(heap);
}

// [] -> [clean-up]: in a new thread with its own global environment, the
// names expressions use and the lock-down.
duk_ret_t ExpressionEngine::Impl::SetUpEnvironment(duk_context* ctx, void*) {
    duk_push_global_object(ctx);
    duk_push_string(ctx, "time");
    duk_push_c_function(ctx, &TimeGetter, 0);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_push_string(ctx, "value");
    duk_push_c_function(ctx, &ValueGetter, 0);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_push_string(ctx, "thisProperty");
    duk_push_c_function(ctx, &ThisPropertyGetter, 0);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_push_string(ctx, "effect");
    duk_push_c_function(ctx, &EffectFunction, 1);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WEC);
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
    duk_eval_lstring_noresult(ctx, kPointArithmetic, sizeof kPointArithmetic - 1);
    duk_eval_lstring(ctx, kLockDown, sizeof kLockDown - 1);
    return 1;
}

duk_context* ExpressionEngine::Impl::Environment(std::size_t depth) {
    if (environments.size() <= depth) environments.resize(depth + 1, nullptr);
    if (environments[depth]) return environments[depth];
    // A failure here is a broken engine, not a broken expression.
    const Unlimited unlimited(budget);
    duk_uarridx_t index = static_cast<duk_uarridx_t>(depth);
    if (!duk_check_stack(heap, 4) || duk_safe_call(heap, &NewEnvironment, &index, 0, 1) != DUK_EXEC_SUCCESS) {
        throw ExpressionError("the JavaScript engine could not make an environment: " + TakeErrorMessage(heap));
    }
    duk_context* ctx = duk_get_context(heap, -1);
    duk_pop(heap);  // the stash keeps it
    if (duk_safe_call(ctx, &SetUpEnvironment, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        const std::string message = TakeErrorMessage(ctx);
        (void)duk_safe_call(heap, &DropEnvironment, &index, 0, 0);
        throw ExpressionError("the JavaScript engine could not be set up: " + message);
    }
    return environments[depth] = ctx;
}

// After each evaluation: what the expression left in its environment is
// deleted, and an environment it changed for good is dropped, to be made
// afresh for the next.
void ExpressionEngine::Impl::ForgetEvaluation(std::size_t depth) {
    duk_context* ctx = environments[depth];
    const Unlimited unlimited(budget);
    bool clean = false;
    if (duk_check_stack(ctx, 2) && duk_safe_call(ctx, &Forget, nullptr, 0, 1) == DUK_EXEC_SUCCESS) {
        clean = duk_get_boolean(ctx, -1);
    }
    duk_pop(ctx);
    if (!clean) {
        duk_uarridx_t index = static_cast<duk_uarridx_t>(depth);
        (void)duk_safe_call(heap, &DropEnvironment, &index, 0, 0);
        environments[depth] = nullptr;
    }
}

ExpressionEngine::Impl* ExpressionEngine::Impl::Of(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, KNOTWELL_KEY("engine"));
    Impl* impl = static_cast<Impl*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    if (impl->frames.empty()) ThrowPlain(ctx, DUK_ERR_ERROR, "no expression is being evaluated");
    return impl;
}

void ExpressionEngine::Impl::PushValue(duk_context* ctx, const ExpressionValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        duk_push_number(ctx, *number);
        return;
    }
    if (const ExpressionPath* path = std::get_if<ExpressionPath>(&value)) {
        PushPath(ctx, *path, true);
        return;
    }
    const auto& point = std::get<std::array<double, 2>>(value);
    duk_push_array(ctx);
    for (duk_uarridx_t i = 0; i < 2; ++i) {
        duk_push_number(ctx, point[i]);
        duk_put_prop_index(ctx, -2, i);
    }
}

duk_ret_t ExpressionEngine::Impl::TimeGetter(duk_context* ctx) {
    duk_push_number(ctx, Of(ctx)->frames.back().time);
    return 1;
}

duk_ret_t ExpressionEngine::Impl::ValueGetter(duk_context* ctx) {
    PushValue(ctx, *Of(ctx)->frames.back().value);
    return 1;
}

duk_ret_t ExpressionEngine::Impl::CreatePath(duk_context* ctx) {
    const ExpressionPath* own = std::get_if<ExpressionPath>(Of(ctx)->frames.back().value);
    return MakePath(ctx, own == nullptr || own->closed);
}

// The path the expression is on, as `value` gives it.
duk_ret_t ExpressionEngine::Impl::ThisPropertyGetter(duk_context* ctx) {
    const ExpressionValue& value = *Of(ctx)->frames.back().value;
    if (!std::holds_alternative<ExpressionPath>(value)) {
        ThrowPlain(ctx, DUK_ERR_REFERENCE_ERROR, "thisProperty is kept for mask paths only; use value");
    }
    PushValue(ctx, value);
    return 1;
}

// path.points(t), inTangents(t), outTangents(t): new copies of the lists;
// isClosed(). The path the expression is on is read again at another t.
duk_ret_t ExpressionEngine::Impl::PathMethod(duk_context* ctx) {
    const duk_int_t magic = duk_get_current_magic(ctx);
    duk_require_stack(ctx, 6);
    duk_push_this(ctx);
    const duk_idx_t self = duk_get_top_index(ctx);
    if (!IsPath(ctx, self)) ThrowPlain(ctx, DUK_ERR_TYPE_ERROR, "points() and the like are methods of a path");
    Impl* impl = Of(ctx);
    double t = impl->frames.back().time;
    if (magic < 3 && !duk_is_undefined(ctx, 0)) TakeFinite(ctx, 0, "the time t", &t);
    duk_get_prop_string(ctx, self, KNOTWELL_PATH_OWN);
    const bool elsewhen = duk_get_boolean(ctx, -1) && t != impl->frames.back().time;
    duk_pop(ctx);
    if (magic == 3) {
        duk_get_prop_string(ctx, self, KNOTWELL_PATH_CLOSED);
        return 1;
    }
    if (elsewhen) {
        if (!impl->ReadPath(t)) ThrowPlain(ctx, DUK_ERR_ERROR, impl->control_error.c_str());
        const std::vector<ExpressionPoint>* lists[3] = {&impl->path_read.points, &impl->path_read.in_tangents,
                                                        &impl->path_read.out_tangents};
        PushPoints(ctx, *lists[magic]);
        return 1;
    }
    duk_get_prop_string(ctx, self, kPathLists[magic]);
    PushCopyOfPoints(ctx, -1, duk_get_length(ctx, -1));
    return 1;
}

// effect(name): a function of the control, remembering the effect's name.
duk_ret_t ExpressionEngine::Impl::EffectFunction(duk_context* ctx) {
    if (!duk_is_string(ctx, 0)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "effect() takes the effect's name, not %s", Describe(ctx, 0));
    }
    duk_push_c_function(ctx, &ReadControlFunction, 1);
    duk_dup(ctx, 0);
    duk_put_prop_string(ctx, -2, KNOTWELL_KEY("effect"));
    return 1;
}

// effect(name)(control): the control's value, by name or 1-based index.
duk_ret_t ExpressionEngine::Impl::ReadControlFunction(duk_context* ctx) {
    ControlQuery query{};
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, KNOTWELL_KEY("effect"));
    query.effect = duk_get_lstring(ctx, -1, &query.effect_size);
    if (duk_is_string(ctx, 0)) {
        query.name = duk_get_lstring(ctx, 0, &query.name_size);
    } else if (duk_is_number(ctx, 0)) {
        const double index = duk_get_number(ctx, 0);
        if (!(index >= 1 && index <= INT_MAX && index == std::floor(index))) {
            ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "effect(\"%s\")(): a control index is a whole number from 1, not %g",
                        query.effect, index);
        }
        query.index = static_cast<int>(index);
    } else {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "effect(\"%s\")() takes a control's name or index, not %s",
                    query.effect, Describe(ctx, 0));
    }
    Impl* impl = Of(ctx);
    ExpressionValue value;
    if (!impl->ReadControl(query, &value)) ThrowPlain(ctx, DUK_ERR_ERROR, impl->control_error.c_str());
    PushValue(ctx, value);
    return 1;
}

bool ExpressionEngine::Impl::ReadControl(const ControlQuery& query, ExpressionValue* out) noexcept {
    try {
        const std::string_view effect(query.effect, query.effect_size);
        const ControlRef control = query.name ? ControlRef(std::string(query.name, query.name_size))
                                              : ControlRef(query.index);
        std::string error;
        std::optional<ExpressionValue> value = (*frames.back().read_control)(effect, control, &error);
        if (value) {
            *out = *value;
            return true;
        }
        control_error = error.empty() ? "effect(\"" + std::string(effect) + "\") has no such control" : error;
    } catch (const std::exception& e) {
        control_error = e.what();
    } catch (...) {
        control_error = "reading another control failed";
    }
    return false;
}

bool ExpressionEngine::Impl::ReadPath(double t) noexcept {
    try {
        const PathReader& read = *frames.back().read_path;
        std::string error;
        std::optional<ExpressionPath> path = read ? read(t, &error) : std::nullopt;
        if (path) {
            path_read = std::move(*path);
            return true;
        }
        control_error = error.empty() ? "the path cannot be read at another time here" : error;
    } catch (const std::exception& e) {
        control_error = e.what();
    } catch (...) {
        control_error = "reading the path at another time failed";
    }
    return false;
}

// Why the evaluation on `ctx` failed, its error popped. Past a limit the
// limit says it; otherwise the error is described, which may run the thrown
// value's toString, still within the limits.
std::string ExpressionEngine::Impl::Failure(duk_context* ctx) {
    std::string message;
    if (!budget.out_of_time() && !budget.out_of_memory()) {
        message = TakeErrorMessage(ctx);
    } else {
        duk_pop(ctx);
    }
    if (budget.out_of_time()) return "stopped after running longer than " + Seconds(limits.max_seconds) + " s";
    if (budget.out_of_memory()) {
        return "stopped for using over " + std::to_string(limits.max_heap_bytes >> 20) + " MiB of memory";
    }
    return message;
}

ExpressionValue ExpressionEngine::Impl::Evaluate(std::string_view source, double time, const ExpressionValue& value,
                                                 const ControlReader& read_control, const PathReader& read_path) {
    const std::size_t depth = frames.size();
    if (depth >= static_cast<std::size_t>(limits.max_depth)) {
        throw ExpressionError("expressions read one another more than " + std::to_string(limits.max_depth) +
                              " levels deep; do they form a cycle?");
    }
    const bool outermost = depth == 0;
    if (outermost) {
        budget.Arm(std::chrono::duration_cast<HeapBudget::Clock::duration>(
                       std::chrono::duration<double>(limits.max_seconds)),
                   limits.max_heap_bytes);
    }
    struct EndOfEvaluation {
        HeapBudget& budget;
        bool outermost;
        ~EndOfEvaluation() {
            if (outermost) budget.Disarm();
        }
    } end{budget, outermost};

    duk_context* ctx = Environment(depth);
    if (!duk_check_stack(ctx, 4)) throw ExpressionError("the JavaScript engine ran out of stack");
    ExpressionPath path;
    const ValueKind kind = std::holds_alternative<double>(value)          ? ValueKind::kNumber
                           : std::holds_alternative<ExpressionPoint>(value) ? ValueKind::kPoint
                                                                            : ValueKind::kPath;
    RunArgs args{source.data(), source.size(), kind, {0, 0}, &path};
    frames.push_back(Frame{time, &value, &read_control, &read_path});
    const duk_int_t status = duk_safe_call(ctx, &RunProtected, &args, 0, 1);
    frames.pop_back();

    std::string failure;
    if (status == DUK_EXEC_SUCCESS) {
        duk_pop(ctx);
    } else {
        failure = Failure(ctx);
    }
    ForgetEvaluation(depth);
    if (outermost && budget.out_of_memory()) {
        // What the failed evaluation held must not shrink the next one's room.
        const Unlimited unlimited(budget);
        duk_gc(heap, 0);
        duk_gc(heap, 0);
    }
    if (!failure.empty()) throw ExpressionError(failure);
    if (kind == ValueKind::kPath) return path;
    if (kind == ValueKind::kPoint) return ExpressionPoint{args.result[0], args.result[1]};
    return args.result[0];
}

ExpressionEngine::ExpressionEngine(ExpressionLanguage language, ExpressionLimits limits)
    : impl_(std::make_unique<Impl>(language, limits)) {}

ExpressionLanguage ExpressionEngine::language() const { return impl_->language; }

ExpressionEngine::~ExpressionEngine() = default;

ExpressionValue ExpressionEngine::Evaluate(std::string_view source, double time, const ExpressionValue& value,
                                           const ControlReader& read_control, const PathReader& read_path) {
    return impl_->Evaluate(source, time, value, read_control, read_path);
}

}  // namespace knotwell::expressions
