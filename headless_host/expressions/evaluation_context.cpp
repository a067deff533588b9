/*
 * Reads the innermost evaluation's readers for the native functions inside the engine, and keeps
 * Evaluations where those functions find it. Every read goes through Answer. Answer turns a value,
 * a missing value with its reason, or any C++ exception into either a pointer to `read` or null
 * with `error` set, so no exception crosses into the engine. KeepEvaluations must run on the heap
 * before EvaluationsOf can find anything. Each read uses frames.back(), so a frame must have been
 * pushed.
 */
#include "headless_host/expressions/evaluation_context.h"

#include <exception>
#include <optional>
#include <utility>

#include "headless_host/expressions/duktape_support.h"

namespace knotwell::expressions {

namespace {

// Calls `read` (which answers with a value or with nothing and a message,
// and may throw) for the Evaluations: its answer, kept in `read`, or null
// with `error` set to its message, or to `failed` when it threw something
// else.
template <typename Read>
const ExpressionValue* Answer(Evaluations& evaluations, const Read& read, const char* failed) noexcept {
    // `why` starts empty, so the lambdas can tell whether a reader gave its own reason. The
    // returned pointer points into `read`, so the next read overwrites what it shows.
    try {
        std::string why;
        std::optional<ExpressionValue> value = read(&why);
        if (value) {
            evaluations.read = std::move(*value);
            return &evaluations.read;
        }
        evaluations.error = std::move(why);
    } catch (const std::exception& e) {
        evaluations.error = e.what();
    } catch (...) {
        evaluations.error = failed;
    }
    return nullptr;
}

// A model::ControlRef or a MaskRef, which have the same shape.
std::variant<int, std::string> RefOf(const NameOrIndex& given) {
    // A non-null name wins over the index; name_size means the name needs no terminator.
    if (given.name) return std::string(given.name, given.name_size);
    return given.index;
}

}  // namespace

const ExpressionValue* Evaluations::ReadControl(const char* effect_name, std::size_t effect_size,
                                                const NameOrIndex& control) noexcept {
    // Bound before the lambda runs, so frames must not be empty; EvaluationsOf throws before that
    // can happen when it is used to get here.
    const ControlReader& reader = frames.back().readers->control;
    return Answer(
        *this,
        [&](std::string* why) -> std::optional<ExpressionValue> {
            const std::string effect(effect_name, effect_size);
            if (!reader) {
                *why = "effect(\"" + effect + "\") cannot be read here";
                return std::nullopt;
            }
            std::optional<ExpressionValue> value = reader(effect, RefOf(control), why);
            // A reader that gives nothing without a reason gets a generic one, e.g. effect("Blur")
            // has no such control.
            if (!value && why->empty()) *why = "effect(\"" + effect + "\") has no such control";
            return value;
        },
        "reading another control failed");
}

const ExpressionValue* Evaluations::OwnValueAt(double t) noexcept {
    const EvaluationContext& frame = frames.back();
    // At the evaluation's own time, the value passed in is answered directly, without a reader and
    // without touching `read` or `error`.
    if (t == frame.time) return frame.value;
    return Answer(
        *this,
        [&](std::string* why) -> std::optional<ExpressionValue> {
            std::optional<ExpressionValue> value = frame.readers->own ? frame.readers->own(t, why) : std::nullopt;
            // Compared by variant index, so a reader giving a point where a number is evaluated is
            // refused.
            if (value && value->index() != frame.value->index()) {
                *why = "the property's value at another time is of another kind";
                return std::nullopt;
            }
            if (!value && why->empty()) *why = "the property cannot be read at another time here";
            return value;
        },
        "reading the property at another time failed");
}

const ExpressionPath* Evaluations::MaskPathAt(const NameOrIndex& mask, double t) noexcept {
    const MaskReader& reader = frames.back().readers->mask;
    const ExpressionValue* path = Answer(
        *this,
        [&](std::string* why) -> std::optional<ExpressionValue> {
            if (!reader) {
                *why = "no mask can be read here";
                return std::nullopt;
            }
            std::optional<ExpressionPath> read_path = reader(RefOf(mask), t, why);
            if (!read_path) {
                if (why->empty()) *why = "the mask cannot be read";
                return std::nullopt;
            }
            return ExpressionValue(std::move(*read_path));
        },
        "reading a mask failed");
    // The lambda only ever stores a path, so get_if yields it whenever Answer succeeded.
    return path ? std::get_if<ExpressionPath>(path) : nullptr;
}

// The pointer sits in the heap stash, which all threads of the heap share, so every environment
// finds the same Evaluations.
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
    // A heap never given a pointer yields null here. Both this and an empty frame list throw a
    // plain error into the expression.
    if (evaluations == nullptr || evaluations->frames.empty()) {
        ThrowPlain(ctx, DUK_ERR_ERROR, "no expression is being evaluated");
    }
    return *evaluations;
}

// When the argument is left out (undefined), t is the innermost frame's time; otherwise TakeFinite
// throws, naming "the time t", unless it is a finite number.
double TimeArgument(duk_context* ctx, duk_idx_t at, const Evaluations& evaluations) {
    double t = evaluations.frames.back().time;
    if (!duk_is_undefined(ctx, at)) TakeFinite(ctx, at, "the time t", &t);
    return t;
}

}  // namespace knotwell::expressions
