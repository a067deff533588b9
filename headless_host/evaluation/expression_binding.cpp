#include "headless_host/evaluation/expression_binding.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "headless_host/driving/effect_instance.h"
#include "headless_host/evaluation/control_names.h"
#include "headless_host/host.h"

namespace knotwell::host {
namespace {

// What an expression gave in the render pass in progress, per time, with
// the value before it: as in the host, each control's expression runs at
// most once per time in a pass, however often plug-ins and other
// expressions read the control. Its first failure is kept for good: the
// step ends with it, and reads until then fail at once.
struct Memo {
    long pass = 0;
    std::map<model::Ticks, std::pair<model::StreamValue, model::StreamValue>> values;
    std::optional<expressions::ExpressionError> failure;
};

}  // namespace

ExpressionBinding::ExpressionBinding(Host& host, Project& project, expressions::ExpressionLanguage language)
    : host_(host), project_(project), engine_(std::make_shared<expressions::ExpressionEngine>(language)) {}

// Keeps `stream` on the list of streams being evaluated while `expression`
// runs, so that a cycle is reported as one, and remembers what it gave.
model::Expression ExpressionBinding::Tracked(const model::Stream& stream, model::Expression expression) {
    return [this, &stream, expression = std::move(expression), memo = std::make_shared<Memo>()](
               model::Ticks time, const model::StreamValue& value) {
        // The failure kept from this pass, thrown again to each reader.
        if (memo->failure) throw *memo->failure;  // NOLINT(misc-throw-by-value-catch-by-reference)
        const long pass = project_.render_pass();
        if (pass != memo->pass) {
            memo->values.clear();
            memo->pass = pass;
        }
        if (pass != 0) {
            const auto found = memo->values.find(time);
            if (found != memo->values.end() && model::SameValue(found->second.first, value)) {
                return found->second.second;
            }
        }
        evaluating_.push_back(&stream);
        struct Pop {
            std::vector<const model::Stream*>& evaluating;
            ~Pop() { evaluating.pop_back(); }
        } pop{evaluating_};
        try {
            model::StreamValue result = expression(time, value);
            if (pass != 0) memo->values.insert_or_assign(time, std::pair(value, result));
            return result;
        } catch (const expressions::ExpressionError& failed) {
            memo->failure = failed;
            throw;
        }
    };
}

// Reads effect(name)(control) for an expression on a stream of `layer`:
// names are looked up when the expression runs, so instances the maker
// applies later can be read too. Reads mask(name or 1-based
// index).maskPath: the mask's path after its own expression; of equal
// names, the first.
expressions::StreamReaders ExpressionBinding::ReadersOf(model::Layer& layer) {
    expressions::StreamControlReader control = [this, &layer](model::Ticks time, std::string_view effect_name,
                                                              const model::ControlRef& control,
                                                              std::string* error) -> std::optional<model::StreamValue> {
        const model::Effect* effect = project_.EffectNamed(layer, effect_name);
        EffectInstance* other = effect ? project_.InstanceOf(*effect) : nullptr;
        if (other == nullptr) {
            *error = "no effect on layer \"" + layer.name + "\" is named \"" + std::string(effect_name) + "\"";
            return std::nullopt;
        }
        const std::optional<PF_ParamIndex> found = FindControl(*other, control, error);
        if (!found) return std::nullopt;
        const model::Stream& read = other->Stream(*found);
        if (std::find(evaluating_.begin(), evaluating_.end(), &read) != evaluating_.end()) {
            *error = "effect(\"" + std::string(effect_name) + "\")(\"" + ControlLabel(*other, *found) +
                     "\") is itself waiting for this expression: the expressions read one another in a cycle";
            return std::nullopt;
        }
        return read.ValueAfterExpressionAt(time);
    };
    expressions::StreamMaskReader mask = [this, &layer](model::Ticks time, const expressions::MaskRef& ref,
                                                        std::string* error) -> std::optional<model::MaskOutline> {
        const std::string* name = std::get_if<std::string>(&ref);
        const int* index = std::get_if<int>(&ref);
        auto found = layer.masks.end();
        if (name) {
            found = std::find_if(layer.masks.begin(), layer.masks.end(),
                                 [&](const model::Mask& mask) { return mask.name == *name; });
        } else if (static_cast<std::size_t>(*index) <= layer.masks.size()) {
            found = layer.masks.begin() + (*index - 1);
        }
        if (found == layer.masks.end()) {
            *error = name ? "no mask on layer \"" + layer.name + "\" is named \"" + *name + "\""
                          : "layer \"" + layer.name + "\" has no mask " + std::to_string(*index);
            return std::nullopt;
        }
        const model::Stream& read = found->outline;
        if (std::find(evaluating_.begin(), evaluating_.end(), &read) != evaluating_.end()) {
            *error = "mask(" + (name ? "\"" + *name + "\"" : std::to_string(*index)) +
                     ") is itself waiting for this expression: the expressions read one another in a cycle";
            return std::nullopt;
        }
        return std::get<model::MaskOutline>(read.ValueAfterExpressionAt(time));
    };
    return {std::move(control), std::move(mask)};
}

expressions::ExpressionTiming ExpressionBinding::TimingOf(const model::Layer& layer) const {
    return {project_.composition().time_scale, layer.start};
}

namespace {

// "at 0.75 s (frame 18)": when an expression failed, in the composition
// seconds it saw as `time` and the layer frame a user renders.
std::string At(const expressions::ExpressionTiming& timing, model::Ticks step, model::Ticks time) {
    std::ostringstream text;
    text << "at " << expressions::CompositionSeconds(timing, time) << " s";
    if (step > 0 && time % step == 0) text << " (frame " << time / step << ")";
    return text.str();
}

}  // namespace

void ExpressionBinding::BindControl(EffectInstance& instance, PF_ParamIndex index, const std::string& source) {
    if (source.empty()) {
        instance.SetExpression(index, {});
        return;
    }
    model::Layer& layer = instance.layer();
    model::Expression expression = expressions::MakeStreamExpression(engine_, source, TimingOf(layer),
                                                                     instance.Stream(index), ReadersOf(layer), "");
    // A failure names the instance as it is named when it fails, which a
    // rename may have changed since. A result the plug-in would get held
    // at the edge of its range is an error of the expression, as a result
    // of the wrong shape is.
    model::Expression checked = [this, &layer, &effect = instance.effect(), def = instance.Definition(index),
                                 control = ControlLabel(instance, index), timing = TimingOf(layer),
                                 expression = std::move(expression)](model::Ticks time,
                                                                     const model::StreamValue& value) {
        try {
            model::StreamValue result = expression(time, value);
            if (const std::optional<std::string> problem = FixedRangeProblem(def, result, project_.composition())) {
                throw expressions::ExpressionError(*problem);
            }
            return result;
        } catch (const expressions::ExpressionError& failed) {
            throw expressions::ExpressionError(
                "layer \"" + layer.name + "\", effect \"" + project_.InstanceName(layer, effect) + "\", control \"" +
                control + "\", " + At(timing, project_.composition().time_step, time) + ": " + failed.what());
        }
    };
    instance.SetExpression(index, Tracked(instance.Stream(index), std::move(checked)), source);
}

void ExpressionBinding::BindMask(model::Layer& layer, model::Mask& mask, const std::string& source) {
    model::Stream& stream = mask.outline;
    project_.NoteChange();
    if (source.empty()) {
        stream.SetExpression({});
        return;
    }
    const expressions::ExpressionTiming timing = TimingOf(layer);
    model::Expression tracked = Tracked(
        stream, expressions::MakeStreamExpression(engine_, source, timing, stream, ReadersOf(layer), ""));
    const std::string where = "layer \"" + layer.name + "\", mask \"" + mask.name + "\"";
    stream.SetExpression(
        [this, where, timing, tracked = std::move(tracked)](model::Ticks time, const model::StreamValue& value) {
            try {
                return tracked(time, value);
            } catch (const expressions::ExpressionError& failed) {
                host_.RecordExpressionError(where + ", " + At(timing, project_.composition().time_step, time) + ": " +
                                            failed.what());
                return value;
            }
        },
        source);
}

void ExpressionBinding::Bind(const StreamTarget& target, const std::string& source) {
    if (target.instance != nullptr) return BindControl(*target.instance, target.index, source);
    for (model::Mask& mask : target.layer->masks) {
        if (&mask.outline == target.stream) return BindMask(*target.layer, mask, source);
    }
    throw std::runtime_error("the stream is neither a control nor a mask's path");
}

}  // namespace knotwell::host
