#include "headless_host/cli/expression_binding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "headless_host/application/controls.h"
#include "headless_host/expressions/stream_expression.h"

namespace knotwell::cli {
namespace {

using application::ControlLabel;
using application::FindControl;
using application::FixedRangeProblem;

// What an expression gave in the render pass in progress, per time, with
// the value before it: as in the host, each control's expression runs at
// most once per time in a pass, however often plug-ins and other
// expressions read the control. Its first failure is kept for good: the
// step ends with it, and reads until then fail at once.
struct Memo {
    long pass = 0;
    std::map<project::Ticks, std::pair<project::StreamValue, project::StreamValue>> values;
    std::optional<expressions::ExpressionError> failure;
};

// Keeps `stream` on the list of streams being evaluated while `expression`
// runs, so that a cycle is reported as one, and remembers what it gave.
project::Expression Tracked(application::RunExpressions& state, const project::Stream& stream,
                            project::Expression expression) {
    return [&state, &stream, expression = std::move(expression), memo = std::make_shared<Memo>()](
               project::Ticks time, const project::StreamValue& value) {
        if (memo->failure) throw *memo->failure;
        const long pass = state.project.render_pass();
        if (pass != memo->pass) {
            memo->values.clear();
            memo->pass = pass;
        }
        if (pass != 0) {
            const auto found = memo->values.find(time);
            if (found != memo->values.end() && project::SameValue(found->second.first, value)) {
                return found->second.second;
            }
        }
        state.evaluating.push_back(&stream);
        struct Pop {
            std::vector<const project::Stream*>& evaluating;
            ~Pop() { evaluating.pop_back(); }
        } pop{state.evaluating};
        try {
            project::StreamValue result = expression(time, value);
            if (pass != 0) memo->values.insert_or_assign(time, std::pair(value, result));
            return result;
        } catch (const expressions::ExpressionError& failed) {
            memo->failure = failed;
            throw;
        }
    };
}

// Reads effect(name)(control) for an expression on a stream of `layer`.
// Names are looked up when the expression runs: instances the maker
// applies later can be read too.
expressions::StreamControlReader ReaderOf(application::RunExpressions& state, project::Layer& layer) {
    return [&state, &layer](project::Ticks time, std::string_view effect_name, const project::ControlRef& control,
                            std::string* error) -> std::optional<project::StreamValue> {
        const project::Effect* effect = state.project.EffectNamed(layer, effect_name);
        host::EffectInstance* other = effect ? state.project.InstanceOf(*effect) : nullptr;
        if (other == nullptr) {
            *error = "no effect on layer \"" + layer.name + "\" is named \"" + std::string(effect_name) + "\"";
            return std::nullopt;
        }
        const std::optional<PF_ParamIndex> found = FindControl(*other, control, error);
        if (!found) return std::nullopt;
        const project::Stream& read = other->Stream(*found);
        if (std::find(state.evaluating.begin(), state.evaluating.end(), &read) != state.evaluating.end()) {
            *error = "effect(\"" + std::string(effect_name) + "\")(\"" + ControlLabel(*other, *found) +
                     "\") is itself waiting for this expression: the expressions read one another in a cycle";
            return std::nullopt;
        }
        return read.ValueAfterExpressionAt(time);
    };
}

// Reads mask(name or 1-based index).maskPath for an expression on a
// stream of `layer`: the mask's path after its own expression; of equal
// names, the first.
expressions::StreamMaskReader MaskReaderOf(application::RunExpressions& state, project::Layer& layer) {
    return [&state, &layer](project::Ticks time, const expressions::MaskRef& ref,
                            std::string* error) -> std::optional<project::MaskOutline> {
        const std::string* name = std::get_if<std::string>(&ref);
        const int* index = std::get_if<int>(&ref);
        auto found = layer.masks.end();
        if (name) {
            found = std::find_if(layer.masks.begin(), layer.masks.end(),
                                 [&](const project::Mask& mask) { return mask.name == *name; });
        } else if (static_cast<std::size_t>(*index) <= layer.masks.size()) {
            found = layer.masks.begin() + (*index - 1);
        }
        if (found == layer.masks.end()) {
            *error = name ? "no mask on layer \"" + layer.name + "\" is named \"" + *name + "\""
                          : "layer \"" + layer.name + "\" has no mask " + std::to_string(*index);
            return std::nullopt;
        }
        const project::Stream& read = found->outline;
        if (std::find(state.evaluating.begin(), state.evaluating.end(), &read) != state.evaluating.end()) {
            *error = "mask(" + (name ? "\"" + *name + "\"" : std::to_string(*index)) +
                     ") is itself waiting for this expression: the expressions read one another in a cycle";
            return std::nullopt;
        }
        return std::get<project::MaskOutline>(read.ValueAfterExpressionAt(time));
    };
}

expressions::ExpressionTiming TimingOf(const application::RunExpressions& state, const project::Layer& layer) {
    return {state.project.composition().time_scale, layer.start};
}

std::string Seconds(const expressions::ExpressionTiming& timing, project::Ticks time) {
    std::ostringstream text;
    text << expressions::CompositionSeconds(timing, time);
    return text.str();
}

}  // namespace

void BindExpression(application::RunExpressions& state, host::EffectInstance& instance, PF_ParamIndex index,
                    const std::string& source) {
    if (source.empty()) {
        instance.SetExpression(index, {});
        return;
    }
    project::Layer& layer = instance.layer();
    project::Expression expression = expressions::MakeStreamExpression(
        state.engine, source, TimingOf(state, layer), instance.Stream(index),
        {ReaderOf(state, layer), MaskReaderOf(state, layer)}, "");
    // A failure names the instance as it is named when it fails, which a
    // rename may have changed since. A result the plug-in would get held
    // at the edge of its range is an error of the expression, as a result
    // of the wrong shape is.
    project::Expression checked = [&state, &layer, &effect = instance.effect(), def = instance.Definition(index),
                                   control = ControlLabel(instance, index), expression = std::move(expression)](
                                      project::Ticks time, const project::StreamValue& value) {
        try {
            project::StreamValue result = expression(time, value);
            if (const std::optional<std::string> problem = FixedRangeProblem(def, result,
                                                                             state.project.composition())) {
                throw expressions::ExpressionError(*problem);
            }
            return result;
        } catch (const expressions::ExpressionError& failed) {
            throw expressions::ExpressionError("layer \"" + layer.name + "\", effect \"" +
                                               state.project.InstanceName(layer, effect) + "\", control \"" + control +
                                               "\": " + failed.what());
        }
    };
    instance.SetExpression(index, Tracked(state, instance.Stream(index), std::move(checked)), source);
}

void BindMaskExpression(application::RunExpressions& state, project::Layer& layer, project::Mask& mask,
                        const std::string& source) {
    project::Stream& stream = mask.outline;
    state.project.NoteChange();
    if (source.empty()) {
        stream.SetExpression({});
        return;
    }
    const expressions::ExpressionTiming timing = TimingOf(state, layer);
    project::Expression tracked = Tracked(
        state, stream,
        expressions::MakeStreamExpression(state.engine, source, timing, stream,
                                          {ReaderOf(state, layer), MaskReaderOf(state, layer)}, ""));
    const std::string where = "layer \"" + layer.name + "\", mask \"" + mask.name + "\"";
    stream.SetExpression(
        [&state, where, timing, tracked = std::move(tracked)](project::Ticks time, const project::StreamValue& value) {
            try {
                return tracked(time, value);
            } catch (const expressions::ExpressionError& failed) {
                state.host.RecordExpressionError(where + ", at " + Seconds(timing, time) + " s: " + failed.what());
                return value;
            }
        },
        source);
}

void BindStreamExpression(application::RunExpressions& state, const host::StreamTarget& target,
                          const std::string& source) {
    if (target.instance != nullptr) return BindExpression(state, *target.instance, target.index, source);
    for (project::Mask& mask : target.layer->masks) {
        if (&mask.outline == target.stream) return BindMaskExpression(state, *target.layer, mask, source);
    }
    throw std::runtime_error("the stream is neither a control nor a mask's path");
}

}  // namespace knotwell::cli
