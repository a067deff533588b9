#include "headless_host/expressions/sandbox.h"

#include <cstring>

#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/language_level.h"
#include "headless_host/expressions/path_objects.h"
#include "headless_host/expressions/references.h"

namespace knotwell::expressions {

namespace {

// Trusted set-up of a fresh global environment, run before any expression
// sees it. Made before the language level takes built-ins out, it keeps
// what it uses and returns the lock-down, to run after: drop the engine's
// own `Duktape` object (its finalizer hook would let a script run outside
// an evaluation), make every global name fixed and freeze every object
// reachable from them, so that no expression can change what another
// sees, among them our kept prototypes (`kept`) with all they hold. The
// lock-down returns the function that, after an evaluation, deletes the
// globals it made (by `var` or by assigning to an undeclared name) and
// tells whether the environment is as it was; when not (a global
// made fixed, the global object's prototype or extensibility changed), the
// environment is thrown away.
constexpr char kLockDown[] = R"js(
(function (global) {
    'use strict';
    var ownKeys = Reflect.ownKeys, describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty,
        getPrototypeOf = Object.getPrototypeOf, isExtensible = Object.isExtensible,
        isFrozen = Object.isFrozen, freeze = Object.freeze;
    return function (kept) {
        delete global.Duktape;
        var pending = [getPrototypeOf(global), kept];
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
    };
})(this)
)js";

// Arithmetic on points as arrays, component by component (the shorter
// array padded with zeros), and on numbers alike; set up before the
// lock-down fixes them, with only what every language level has.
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
            var out = [];
            for (var i = 0; i < v.length; i++) out.push(op(v[i], k));
            return out;
        };
    }
    global.add = componentwise('add', function (a, b) { return a + b; });
    global.sub = componentwise('sub', function (a, b) { return a - b; });
    global.mul = scaled('mul', function (a, k) { return a * k; });
    global.div = scaled('div', function (a, k) { return a / k; });
})(this)
)js";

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
duk_ret_t LetGo(duk_context* heap, void* udata) {
    PushEnvironmentList(heap);
    duk_push_undefined(heap);
    duk_put_prop_index(heap, -2, *static_cast<duk_uarridx_t*>(udata));
    duk_pop(heap);
    return 0;
}

// [..] -> [..]: the built-in at `path` ("JSON", "Array.prototype.map")
// taken out of the environment, also one fixed for good (Number.EPSILON).
void TakeOut(duk_context* ctx, const char* path) {
    duk_push_global_object(ctx);
    for (const char* dot = std::strchr(path, '.'); dot != nullptr; dot = std::strchr(path, '.')) {
        duk_get_prop_lstring(ctx, -1, path, static_cast<duk_size_t>(dot - path));
        duk_remove(ctx, -2);
        path = dot + 1;
    }
    if (duk_has_prop_string(ctx, -1, path)) {
        duk_push_string(ctx, path);
        duk_def_prop(ctx, -2, DUK_DEFPROP_FORCE | DUK_DEFPROP_SET_CONFIGURABLE);
        duk_del_prop_string(ctx, -1, path);
    }
    duk_pop(ctx);
}

// [] -> [clean-up]: in a new environment, the names expressions use, then
// the built-ins the LanguageLevel *udata takes out, then the lock-down.
duk_ret_t SetUpEnvironment(duk_context* ctx, void* udata) {
    const LanguageLevel& level = *static_cast<const LanguageLevel*>(udata);
    SetUpPaths(ctx);
    SetUpReferences(ctx);
    duk_eval_lstring_noresult(ctx, kPointArithmetic, sizeof kPointArithmetic - 1);
    duk_eval_lstring(ctx, kLockDown, sizeof kLockDown - 1);
    for (const char* path : level.removed) TakeOut(ctx, path);
    PushKeptPrototypes(ctx);
    duk_call(ctx, 1);
    return 1;
}

// [forget] -> [forget, clean]: runs the environment's clean-up (kLockDown).
duk_ret_t Forget(duk_context* ctx, void*) {
    duk_dup(ctx, 0);
    duk_call(ctx, 0);
    return 1;
}

}  // namespace

duk_context* MakeEnvironment(duk_context* heap, duk_uarridx_t index, ExpressionLanguage language, std::string* error) {
    if (!duk_check_stack(heap, 4) || duk_safe_call(heap, &NewEnvironment, &index, 0, 1) != DUK_EXEC_SUCCESS) {
        *error = "the JavaScript engine could not make an environment: " + TakeErrorMessage(heap);
        return nullptr;
    }
    duk_context* ctx = duk_get_context(heap, -1);
    duk_pop(heap);  // the stash keeps it
    // The clean-up stays at the bottom of the environment's stack.
    void* level = const_cast<LanguageLevel*>(&LevelOf(language));
    if (duk_safe_call(ctx, &SetUpEnvironment, level, 0, 1) != DUK_EXEC_SUCCESS) {
        *error = "the JavaScript engine could not be set up: " + TakeErrorMessage(ctx);
        DropEnvironment(heap, index);
        return nullptr;
    }
    return ctx;
}

bool ForgetEvaluation(duk_context* environment) {
    bool clean = false;
    if (duk_check_stack(environment, 2) && duk_safe_call(environment, &Forget, nullptr, 0, 1) == DUK_EXEC_SUCCESS) {
        clean = duk_get_boolean(environment, -1);
    }
    duk_pop(environment);
    return clean;
}

void DropEnvironment(duk_context* heap, duk_uarridx_t index) { (void)duk_safe_call(heap, &LetGo, &index, 0, 0); }

}  // namespace knotwell::expressions
