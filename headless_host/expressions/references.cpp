#include "headless_host/expressions/references.h"

#include <climits>
#include <cmath>

#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/evaluation_frame.h"

namespace knotwell::expressions {

namespace {

duk_ret_t TimeGetter(duk_context* ctx) {
    duk_push_number(ctx, EvaluationsOf(ctx).frames.back().time);
    return 1;
}

duk_ret_t ValueGetter(duk_context* ctx) {
    PushValue(ctx, *EvaluationsOf(ctx).frames.back().value);
    return 1;
}

// effect(name)(control): the control's value, by name or 1-based index.
duk_ret_t ReadControlFunction(duk_context* ctx) {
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
    Evaluations& evaluations = EvaluationsOf(ctx);
    if (!evaluations.ReadControl(query)) ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
    PushValue(ctx, evaluations.read);
    return 1;
}

// effect(name): a function of the control, remembering the effect's name.
duk_ret_t EffectFunction(duk_context* ctx) {
    if (!duk_is_string(ctx, 0)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "effect() takes the effect's name, not %s", Describe(ctx, 0));
    }
    duk_push_c_function(ctx, &ReadControlFunction, 1);
    duk_dup(ctx, 0);
    duk_put_prop_string(ctx, -2, KNOTWELL_KEY("effect"));
    return 1;
}

// The path the expression is on, as `value` gives it.
duk_ret_t ThisPropertyGetter(duk_context* ctx) {
    const ExpressionValue& value = *EvaluationsOf(ctx).frames.back().value;
    if (!std::holds_alternative<ExpressionPath>(value)) {
        ThrowPlain(ctx, DUK_ERR_REFERENCE_ERROR, "thisProperty is kept for mask paths only; use value");
    }
    PushValue(ctx, value);
    return 1;
}

}  // namespace

void SetUpReferences(duk_context* ctx) {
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
    duk_pop(ctx);
}

}  // namespace knotwell::expressions
