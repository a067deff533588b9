#include "headless_host/expressions/references.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/evaluation_context.h"
#include "headless_host/expressions/path_objects.h"

namespace knotwell::expressions {

namespace {

// Marks a control's thisProperty.
#define KNOTWELL_CONTROL_PROPERTY KNOTWELL_KEY("control.property")

// The control or mask the argument at `at` names, by name or 1-based
// index, for `call` (such as `mask()`) that takes a `what`'s.
NameOrIndex TakeNameOrIndex(duk_context* ctx, duk_idx_t at, const char* call, const char* what) {
    NameOrIndex given{};
    if (duk_is_string(ctx, at)) {
        given.name = duk_get_lstring(ctx, at, &given.name_size);
    } else if (duk_is_number(ctx, at)) {
        const double index = duk_get_number(ctx, at);
        if (!(index >= 1 && index <= INT_MAX && index == std::floor(index))) {
            ThrowPlainf(ctx, DUK_ERR_RANGE_ERROR, "%s: a %s index is a whole number from 1, not %g", call, what, index);
        }
        given.index = static_cast<int>(index);
    } else {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s takes a %s's name or index, not %s", call, what, Describe(ctx, at));
    }
    return given;
}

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
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, KNOTWELL_KEY("effect"));
    duk_size_t effect_size = 0;
    const char* effect = duk_get_lstring(ctx, -1, &effect_size);
    char call[160];
    std::snprintf(call, sizeof call, "effect(\"%s\")()", effect);
    const NameOrIndex control = TakeNameOrIndex(ctx, 0, call, "control");
    Evaluations& evaluations = EvaluationsOf(ctx);
    const ExpressionValue* value = evaluations.ReadControl(effect, effect_size, control);
    if (!value) ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
    PushValue(ctx, *value);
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

// mask(name or index): the layer's mask, read once now so that a mask that
// cannot be read fails here; its maskPath a path property.
duk_ret_t MaskFunction(duk_context* ctx) {
    const NameOrIndex mask = TakeNameOrIndex(ctx, 0, "mask()", "mask");
    Evaluations& evaluations = EvaluationsOf(ctx);
    if (!evaluations.MaskPathAt(mask, evaluations.frames.back().time)) {
        ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
    }
    duk_push_object(ctx);
    PushPathProperty(ctx, 0);
    duk_put_prop_string(ctx, -2, "maskPath");
    return 1;
}

// [..] -> [.., this]: the control property a method is called on.
void PushControlThis(duk_context* ctx, const char* what) {
    duk_push_this(ctx);
    if (!duk_is_object(ctx, -1) || !duk_has_prop_string(ctx, -1, KNOTWELL_CONTROL_PROPERTY)) {
        ThrowPlainf(ctx, DUK_ERR_TYPE_ERROR, "%s belongs to thisProperty", what);
    }
}

duk_ret_t ControlValue(duk_context* ctx) {
    PushControlThis(ctx, "value");
    PushValue(ctx, *EvaluationsOf(ctx).frames.back().value);
    return 1;
}

duk_ret_t ControlValueAtTime(duk_context* ctx) {
    PushControlThis(ctx, "valueAtTime()");
    Evaluations& evaluations = EvaluationsOf(ctx);
    const ExpressionValue* value = evaluations.OwnValueAt(TimeArgument(ctx, 0, evaluations));
    if (!value) ThrowPlain(ctx, DUK_ERR_ERROR, evaluations.error.c_str());
    PushValue(ctx, *value);
    return 1;
}

// The property the expression is on.
duk_ret_t ThisPropertyGetter(duk_context* ctx) {
    if (std::holds_alternative<ExpressionPath>(*EvaluationsOf(ctx).frames.back().value)) {
        PushPathProperty(ctx, DUK_INVALID_INDEX);
        return 1;
    }
    duk_push_object(ctx);
    PushPrototype(ctx, "controlProperty");
    duk_set_prototype(ctx, -2);
    duk_push_true(ctx);
    duk_put_prop_string(ctx, -2, KNOTWELL_CONTROL_PROPERTY);
    return 1;
}

// [.., object] -> [.., object]: effect() and mask() as its methods.
void PutLayerMethods(duk_context* ctx) {
    PutMethod(ctx, "effect", &EffectFunction, 1);
    PutMethod(ctx, "mask", &MaskFunction, 1);
}

}  // namespace

void SetUpReferences(duk_context* ctx) {
    duk_push_object(ctx);
    PutGetter(ctx, "value", &ControlValue);
    PutMethod(ctx, "valueAtTime", &ControlValueAtTime, 1);
    KeepPrototype(ctx, "controlProperty");

    duk_push_global_object(ctx);
    PutGetter(ctx, "time", &TimeGetter);
    PutGetter(ctx, "value", &ValueGetter);
    PutGetter(ctx, "thisProperty", &ThisPropertyGetter);
    PutLayerMethods(ctx);
    duk_push_object(ctx);
    PutLayerMethods(ctx);
    duk_put_prop_string(ctx, -2, "thisLayer");
    duk_pop(ctx);
}

}  // namespace knotwell::expressions
