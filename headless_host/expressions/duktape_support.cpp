/*
 * Helpers shared by the native functions that run inside Duktape. They name value kinds for
 * messages, throw errors that carry a hidden plain text, check and push [x, y] point arrays,
 * attach methods and getters to the object on top of the stack, and keep prototypes in a hidden
 * holder on the global object. ThrowPlain stores its text under the hidden "plain" key.
 * DescribeError, run by TakeErrorMessage under duk_safe_call, reports that text in place of the
 * engine's own rendering. Each function works on the value stack of the given context and reserves
 * room before pushing.
 */
#include "headless_host/expressions/duktape_support.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "headless_host/expressions/path_geometry.h"
#include "headless_host/expressions/path_objects.h"

namespace knotwell::expressions {

namespace {

// An error text goes into one line of a message: a thrown megabyte is cut.
constexpr std::size_t kMaxErrorText = 500;

// [error] -> [error, message]: the error as a line of text, with the line
// of the expression it came from when the engine knows it.
duk_ret_t DescribeError(duk_context* ctx, void*) {
    // Reserves room for the up to three further values pushed below; a failure here throws inside
    // the safe call.
    duk_require_stack(ctx, 4);
    const duk_idx_t error = duk_get_top_index(ctx);
    // A thrown non-error, such as `throw 5`, becomes "threw 5". duk_safe_to_string converts the
    // copy in place, and the concat leaves one string on top, which is the result.
    if (!duk_is_error(ctx, error)) {
        duk_push_string(ctx, "threw ");
        duk_dup(ctx, error);
        duk_safe_to_string(ctx, -1);
        duk_concat(ctx, 2);
        return 1;
    }
    // An error from ThrowPlain carries its text under the hidden key, and that text alone is the
    // result. Otherwise the get pushed undefined, which is popped next.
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

}  // namespace

// Primitives are told by duk_get_type. Every other type (object, buffer, pointer, lightfunc) falls
// through to the checks below and ends at "an object" unless it is an array or a function.
const char* Describe(duk_context* ctx, duk_idx_t at) {
    switch (duk_get_type(ctx, at)) {
        case DUK_TYPE_UNDEFINED:
            return "undefined";
        case DUK_TYPE_NULL:
            return "null";
        case DUK_TYPE_BOOLEAN:
            return "a boolean";
        case DUK_TYPE_NUMBER:
            return "a number";
        case DUK_TYPE_STRING:
            return "a string";
        default:
            break;
    }
    if (duk_is_array(ctx, at)) return "an array";
    if (duk_is_function(ctx, at)) return "a function";
    return "an object";
}

// The error object keeps its usual message, so a catch inside the expression sees an ordinary
// error; the hidden copy of `text` is what DescribeError reports.
void ThrowPlain(duk_context* ctx, duk_errcode_t code, const char* text) {
    duk_push_error_object(ctx, code, "%s", text);
    duk_push_string(ctx, text);
    duk_put_prop_string(ctx, -2, KNOTWELL_KEY("plain"));
    duk_throw_raw(ctx);
    std::abort();  // not reached: duk_throw_raw longjmps, though its declaration does not say so
}

void ThrowPlainf(duk_context* ctx, duk_errcode_t code, const char* format, ...) {
    // A longer text is cut to 511 characters, since vsnprintf always terminates within the buffer.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ThrowPlain(ctx, code, text);
}

// A non-number throws TypeError, e.g. "the time t must be a number, not a string"; NaN or an
// infinity throws RangeError after *out was already written.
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

// Two slots suffice: the new array and one coordinate at a time, stored at indices 0 and 1.
void PushPoint(duk_context* ctx, const ExpressionPoint& point) {
    duk_require_stack(ctx, 2);
    duk_push_array(ctx);
    for (duk_uarridx_t c = 0; c < 2; ++c) {
        duk_push_number(ctx, point[c]);
        duk_put_prop_index(ctx, -2, c);
    }
}

// Each point's array is pushed above the list and moved into it at index i, so the stack grows by
// one value in all.
void PushPoints(duk_context* ctx, const std::vector<ExpressionPoint>& points, bool rounded) {
    duk_require_stack(ctx, 4);
    duk_push_array(ctx);
    for (std::size_t i = 0; i < points.size(); ++i) {
        PushPoint(ctx, rounded
                           ? ExpressionPoint{RoundedToFourDecimals(points[i][0]), RoundedToFourDecimals(points[i][1])}
                           : points[i]);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

// Checks only, leaving the stack as it was. The first bad element or coordinate throws with a name
// such as "points[2][1]", built below.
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
            // 160 bytes hold `what` plus both indices; a longer `what` is cut by snprintf.
            char name[160];
            std::snprintf(name, sizeof name, "%s[%lu][%u]", what, static_cast<unsigned long>(i), c);
            double unused = 0;
            duk_get_prop_index(ctx, -1, c);
            // Called for its check alone; the number it leaves is not kept.
            TakeFinite(ctx, -1, name, &unused);
            duk_pop(ctx);
        }
        duk_pop(ctx);
    }
    return count;
}

// `given` is decided before `at` is made absolute, which is needed because the pushes below shift
// relative indices. Outer and inner arrays are all new. With an empty or non-array value, `count`
// points of [0, 0] are built.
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
            // When copying, the stack is [.., copy, point, source point, coordinate], so the new
            // point is at -3; when filling zeros it is [.., copy, point, 0], at -2.
            duk_put_prop_index(ctx, given ? -3 : -2, c);
        }
        // Drops the source point, leaving the new one on top to go into the copy at index i.
        if (given) duk_pop(ctx);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
}

// Tries double, then ExpressionPath; the remaining alternative is taken as ExpressionPoint.
void PushValue(duk_context* ctx, const ExpressionValue& value) {
    if (const double* number = std::get_if<double>(&value)) {
        duk_push_number(ctx, *number);
    } else if (const ExpressionPath* path = std::get_if<ExpressionPath>(&value)) {
        PushPathValue(ctx, *path);
    } else {
        PushPoint(ctx, std::get<ExpressionPoint>(value));
    }
}

// The function is tagged with `magic` and stored on the object at -2, leaving the stack as it was.
void PutMethod(duk_context* ctx, const char* name, duk_c_function method, duk_idx_t nargs, duk_int_t magic) {
    duk_push_c_function(ctx, method, nargs);
    duk_set_magic(ctx, -1, magic);
    duk_put_prop_string(ctx, -2, name);
}

// Getter only, with no setter, and neither configurable nor enumerable, so an expression can
// neither redefine it nor see it among the object's keys.
void PutGetter(duk_context* ctx, const char* name, duk_c_function getter) {
    duk_push_string(ctx, name);
    duk_push_c_function(ctx, getter, 0);
    duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
}

// The holder is made on first use and stored on the global object under a hidden key, so each
// global environment has its own. duk_remove then drops the global, leaving the holder.
void PushKeptPrototypes(duk_context* ctx) {
    duk_push_global_object(ctx);
    if (!duk_get_prop_string(ctx, -1, KNOTWELL_KEY("prototypes"))) {
        duk_pop(ctx);
        duk_push_object(ctx);
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, KNOTWELL_KEY("prototypes"));
    }
    duk_remove(ctx, -2);
}

// After the push the stack is [.., prototype, holder]; the swap brings the prototype on top to be
// stored under `name`, then the holder is popped.
void KeepPrototype(duk_context* ctx, const char* name) {
    PushKeptPrototypes(ctx);
    duk_swap_top(ctx, -2);
    duk_put_prop_string(ctx, -2, name);
    duk_pop(ctx);
}

// A name never kept gives undefined.
void PushPrototype(duk_context* ctx, const char* name) {
    PushKeptPrototypes(ctx);
    duk_get_prop_string(ctx, -1, name);
    duk_remove(ctx, -2);
}

// *syntax is read before anything else touches the error. Describing runs under duk_safe_call, so
// a throwing toString cannot longjmp out; a failed safe call leaves its own error, which the same
// pop removes. Without room for four values, the fallback text is returned. A 2,000-character
// description becomes its first 500 characters plus "... (2000 characters in all)".
std::string TakeErrorMessage(duk_context* ctx, bool* syntax) {
    if (syntax) *syntax = duk_get_error_code(ctx, -1) == DUK_ERR_SYNTAX_ERROR;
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

}  // namespace knotwell::expressions
