/*
 * Gives the native functions inside the engine the innermost evaluation's control and own-value
 * readers, and keeps Evaluations in the heap stash for them. Answer catches every C++ exception
 * and reports success as a bool, with the value in `read` or the reason in `error`. As a result,
 * only plain data returns into code that may longjmp.
 */
#include "headless_host/expressions/evaluation_frame.h"

#include <exception>
#include <optional>
#include <utility>

#include "headless_host/expressions/duktape_support.h"

namespace knotwell::expressions {

namespace {

// Calls `read` (which answers with a value or with nothing and a message,
// and may throw) for the Evaluations: true with its answer in `read`, or
// false with `error` set to its message, or to `failed` when it threw
// something else.
template <typename Read>
bool Answer(Evaluations& evaluations, const Read& read, const char* failed) noexcept {
    // `why` starts empty, so the lambdas add a generic reason only when the reader gave none.
    try {
        std::string why;
        std::optional<ExpressionValue> value = read(&why);
        if (value) {
            evaluations.read = std::move(*value);
            return true;
        }
        evaluations.error = std::move(why);
    } catch (const std::exception& e) {
        evaluations.error = e.what();
    } catch (...) {
        evaluations.error = failed;
    }
    return false;
}

}  // namespace

bool Evaluations::ReadControl(const ControlQuery& query) noexcept {
    const ControlReader& reader = frames.back().readers->control;
    return Answer(
        *this,
        [&](std::string* why) -> std::optional<ExpressionValue> {
            const std::string effect(query.effect, query.effect_size);
            if (!reader) {
                *why = "effect(\"" + effect + "\") cannot be read here";
                return std::nullopt;
            }
            // A non-null name selects by name, otherwise by the 1-based index; name_size means the
            // name needs no terminator.
            const ControlRef control = query.name ? ControlRef(std::string(query.name, query.name_size))
                                                  : ControlRef(query.index);
            std::optional<ExpressionValue> value = reader(effect, control, why);
            if (!value && why->empty()) *why = "effect(\"" + effect + "\") has no such control";
            return value;
        },
        "reading another control failed");
}

// The reader is asked at every t, including the frame's own time.
bool Evaluations::ReadOwn(double t) noexcept {
    const EvaluationFrame& frame = frames.back();
    return Answer(
        *this,
        [&](std::string* why) -> std::optional<ExpressionValue> {
            std::optional<ExpressionValue> value = frame.readers->own ? frame.readers->own(t, why) : std::nullopt;
            // A value of a different variant alternative than the evaluated one is refused, so a
            // caller may take `read` as that kind.
            if (value && value->index() != frame.value->index()) {
                *why = "the property's value at another time is of another kind";
                return std::nullopt;
            }
            if (!value && why->empty()) *why = "the property cannot be read at another time here";
            return value;
        },
        "reading the property at another time failed");
}

// The heap stash is shared by all threads of the heap, so every environment finds the same
// Evaluations.
void KeepEvaluations(duk_context* heap, Evaluations* evaluations) {
    duk_push_heap_stash(heap);
    duk_push_pointer(heap, evaluations);
    duk_put_prop_string(heap, -2, KNOTWELL_KEY("evaluations"));
    duk_pop(heap);
}

Evaluations& EvaluationsOf(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, KNOTWELL_KEY("evaluations"));
    Evaluations* evaluations = static_cast<Evaluations*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    // Null when the stash never got a pointer. With no frames, no reader could be chosen; both
    // cases throw a plain error into the expression.
    if (evaluations == nullptr || evaluations->frames.empty()) {
        ThrowPlain(ctx, DUK_ERR_ERROR, "no expression is being evaluated");
    }
    return *evaluations;
}

}  // namespace knotwell::expressions
