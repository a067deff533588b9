#include "headless_host/expressions/evaluation_frame.h"

#include <exception>
#include <optional>
#include <utility>

#include "headless_host/expressions/duktape_support.h"

namespace knotwell::expressions {

bool Evaluations::ReadControl(const ControlQuery& query) noexcept {
    try {
        const std::string_view effect(query.effect, query.effect_size);
        const ControlRef control = query.name ? ControlRef(std::string(query.name, query.name_size))
                                              : ControlRef(query.index);
        std::string why;
        std::optional<ExpressionValue> value = (*frames.back().read_control)(effect, control, &why);
        if (value) {
            control_read = std::move(*value);
            return true;
        }
        error = why.empty() ? "effect(\"" + std::string(effect) + "\") has no such control" : why;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "reading another control failed";
    }
    return false;
}

bool Evaluations::ReadPath(double t) noexcept {
    try {
        const PathReader& read = *frames.back().read_path;
        std::string why;
        std::optional<ExpressionPath> path = read ? read(t, &why) : std::nullopt;
        if (path) {
            path_read = std::move(*path);
            return true;
        }
        error = why.empty() ? "the path cannot be read at another time here" : why;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "reading the path at another time failed";
    }
    return false;
}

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
    if (evaluations == nullptr || evaluations->frames.empty()) {
        ThrowPlain(ctx, DUK_ERR_ERROR, "no expression is being evaluated");
    }
    return *evaluations;
}

}  // namespace knotwell::expressions
