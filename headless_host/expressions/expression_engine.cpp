#include "headless_host/expressions/expression_engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "duktape.h"
#include "headless_host/expressions/duktape_support.h"
#include "headless_host/expressions/evaluation_context.h"
#include "headless_host/expressions/heap_budget.h"
#include "headless_host/expressions/language_level.h"
#include "headless_host/expressions/path_objects.h"
#include "headless_host/expressions/sandbox.h"

// Each depth of expressions reading one another runs in a global
// environment of its own (sandbox.h). Time and memory are limited per
// evaluation (HeapBudget).
//
// Duktape reports errors by longjmp. Every entry into the engine therefore
// goes through duk_safe_call, and the functions that run inside the engine
// (RunProtected here, the native functions of the other files) hold no C++
// objects with destructors while they call into it: the only C++ work they
// do happens in the reads of Evaluations, which catch everything.

namespace knotwell::expressions {

namespace {

enum class ValueKind {
    kNumber,
    kPoint,
    kPath
};

// What one evaluation asks for and, when it succeeds, gives back.
struct RunArgs {
    const char* source;
    std::size_t source_size;
    ValueKind kind;
    double result[2];
    ExpressionPath* path;  // the result, for kPath
};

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

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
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
    ExpressionLanguage language;
    ExpressionLimits limits;
    HeapBudget budget;
    duk_context* heap = nullptr;  // the heap's first thread: set-up only, never an expression
    // One global environment per depth of expressions reading one another,
    // each with its clean-up function at the bottom of its stack; null
    // until needed, and again once an evaluation left it changed.
    std::vector<duk_context*> environments;
    Evaluations evaluations;

    Impl(ExpressionLanguage chosen, ExpressionLimits given);
    ~Impl() { duk_destroy_heap(heap); }

    ExpressionValue Evaluate(std::string_view source, double time, const ExpressionValue& value,
                             const ExpressionReaders& readers);
    duk_context* Environment(std::size_t depth);
    void Forget(std::size_t depth);
    std::string Failure(duk_context* ctx);
};

ExpressionEngine::Impl::Impl(ExpressionLanguage chosen, ExpressionLimits given) : language(chosen), limits(given) {
    heap = duk_create_heap(&BudgetAlloc, &BudgetRealloc, &BudgetFree, &budget, &OnFatal);
    if (!heap) throw ExpressionError("the JavaScript engine could not start");
    KeepEvaluations(heap, &evaluations);
}

duk_context* ExpressionEngine::Impl::Environment(std::size_t depth) {
    if (environments.size() <= depth) environments.resize(depth + 1, nullptr);
    if (environments[depth]) return environments[depth];
    // A failure here is a broken engine, not a broken expression.
    const Unlimited unlimited(budget);
    std::string error;
    duk_context* made = MakeEnvironment(heap, static_cast<duk_uarridx_t>(depth), language, &error);
    if (!made) throw ExpressionError(error);
    return environments[depth] = made;
}

// After each evaluation: what the expression left in its environment is
// deleted, and an environment it changed for good is dropped, to be made
// afresh for the next.
void ExpressionEngine::Impl::Forget(std::size_t depth) {
    const Unlimited unlimited(budget);
    if (!ForgetEvaluation(environments[depth])) {
        DropEnvironment(heap, static_cast<duk_uarridx_t>(depth));
        environments[depth] = nullptr;
    }
}

// Why the evaluation on `ctx` failed, its error popped. Past a limit the
// limit says it; otherwise the error is described, which may run the thrown
// value's toString, still within the limits. A syntax error says which
// language the engine reads; every failure ends naming the engine where the
// level has it said, once (a failure of an expression this one read
// already does).
std::string ExpressionEngine::Impl::Failure(duk_context* ctx) {
    const LanguageLevel& level = LevelOf(language);
    std::string message;
    bool syntax = false;
    if (!budget.out_of_time() && !budget.out_of_memory()) {
        message = TakeErrorMessage(ctx, &syntax);
    } else {
        duk_pop(ctx);
    }
    if (budget.out_of_time()) {
        message = "stopped after running longer than " + Seconds(limits.max_seconds) + " s";
    } else if (budget.out_of_memory()) {
        message = "stopped for using over " + std::to_string(limits.max_heap_bytes >> 20) + " MiB of memory";
    } else if (syntax) {
        message += level.syntax_note;
    }
    if (!message.ends_with(level.signature)) message += level.signature;
    return message;
}

ExpressionValue ExpressionEngine::Impl::Evaluate(std::string_view source, double time, const ExpressionValue& value,
                                                 const ExpressionReaders& readers) {
    const std::size_t depth = evaluations.frames.size();
    if (depth >= static_cast<std::size_t>(limits.max_depth)) {
        throw ExpressionError("expressions read one another more than " + std::to_string(limits.max_depth) +
                              " levels deep; do they form a cycle?");
    }
    const bool outermost = depth == 0;
    if (outermost) {
        budget.Arm(
            std::chrono::duration_cast<HeapBudget::Clock::duration>(std::chrono::duration<double>(limits.max_seconds)),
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
    const ValueKind kind = std::holds_alternative<double>(value)            ? ValueKind::kNumber
                           : std::holds_alternative<ExpressionPoint>(value) ? ValueKind::kPoint
                                                                            : ValueKind::kPath;
    RunArgs args{source.data(), source.size(), kind, {0, 0}, &path};
    evaluations.frames.push_back(EvaluationContext{time, &value, &readers});
    const duk_int_t status = duk_safe_call(ctx, &RunProtected, &args, 0, 1);
    evaluations.frames.pop_back();

    std::string failure;
    if (status == DUK_EXEC_SUCCESS) {
        duk_pop(ctx);
    } else {
        failure = Failure(ctx);
    }
    Forget(depth);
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
                                           const ExpressionReaders& readers) {
    return impl_->Evaluate(source, time, value, readers);
}

}  // namespace knotwell::expressions
