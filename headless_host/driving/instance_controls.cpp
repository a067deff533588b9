// The controls of an instance and their values, as the user works them on
// the UI thread: read at a time, set as a user does, keyed, driven by
// expressions; and the parameter array each command is handed.
#include "headless_host/driving/effect_instance.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/rational_scale.h"
#include "headless_host/host.h"

namespace knotwell::host {

const PF_ParamDef& EffectInstance::Definition(PF_ParamIndex index) const {
    return params_.at(static_cast<std::size_t>(index));
}

PF_ParamDef EffectInstance::ParamAt(PF_ParamIndex index, A_long time) const {
    PF_ParamDef def = Definition(index);
    if (index == 0) {
        def.u.ld = input_->effect_world();
        return def;
    }
    const model::StreamValue value = Stream(index).ValueAfterExpressionAt(time);
    if (def.param_type == PF_Param_LAYER) {
        const World* image = LayerImage(index, time);
        def.u.ld = image ? image->effect_world() : PF_LayerDef{};
    } else {
        const InDataSettings now = settings();
        StoreValue(value, Ratio(now.downsample_x), Ratio(now.downsample_y), def);
    }
    return def;
}

model::Stream& EffectInstance::Stream(PF_ParamIndex index) {
    return const_cast<model::Stream&>(std::as_const(*this).Stream(index));
}

const model::Stream& EffectInstance::Stream(PF_ParamIndex index) const {
    if (index < 1 || index >= num_params()) {
        throw std::out_of_range(type_.display_name() + " has no parameter " + std::to_string(index));
    }
    return effect_.params[static_cast<std::size_t>(index - 1)].stream;
}

StreamTarget EffectInstance::Target(PF_ParamIndex index) { return {&layer_, &Stream(index), this, index}; }

model::StreamValue EffectInstance::Control(PF_ParamIndex index, A_long time) const {
    return Stream(index).ValueAt(time);
}

void EffectInstance::SetNumber(PF_ParamIndex index, double number) {
    Project& project = host_.project();
    if (project.SetValue(Target(index), project.LayerTimeNow(layer_), number) != model::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " holds no single number");
    }
}

std::vector<Reply> EffectInstance::UserChange(PF_ParamIndex index, const model::StreamValue& value) {
    Project& project = host_.project();
    if (project.SetValue(Target(index), project.LayerTimeNow(layer_), value) != model::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " refuses the value");
    }
    return TellUserChanged(index);
}

Reply EffectInstance::UserChangedParam(PF_ParamIndex index) {
    PF_UserChangedParamExtra extra{index};
    return Send(PF_Cmd_USER_CHANGED_PARAM, &extra);
}

std::vector<Reply> EffectInstance::TellUserChanged(PF_ParamIndex index) {
    std::vector<Reply> replies;
    if ((Definition(index).flags & PF_ParamFlag_SUPERVISE) != 0) replies.push_back(UserChangedParam(index));
    if ((type_.setup_out().out_flags & PF_OutFlag_SEND_UPDATE_PARAMS_UI) != 0) replies.push_back(UpdateParamsUi());
    return replies;
}

void EffectInstance::TakeChangedValues(PF_Cmd cmd, const std::vector<PF_ParamDef>& handed,
                                       const std::vector<PF_ParamDef>& returned) {
    const InDataSettings now = settings();
    const double scale_x = Ratio(now.downsample_x), scale_y = Ratio(now.downsample_y);
    for (std::size_t i = 1; i < handed.size() && i < returned.size(); ++i) {
        const std::optional<model::StreamValue> before = ValueIn(handed[i], scale_x, scale_y);
        const std::optional<model::StreamValue> after = ValueIn(returned[i], scale_x, scale_y);
        if (!before || !after || model::SameValue(*before, *after)) continue;
        const auto index = static_cast<PF_ParamIndex>(i);
        const bool flagged = (returned[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE) != 0;
        if (cmd == PF_Cmd_USER_CHANGED_PARAM && flagged &&
            host_.project().SetValue(Target(index), now.current_time, *after) == model::StreamStatus::kOk) {
            continue;
        }
        host_.RecordRefusal("parameter " + std::to_string(index) + " \"" + ui(index).name +
                            "\" changed in the parameter array, not taken: a value is taken only in "
                            "PF_Cmd_USER_CHANGED_PARAM with PF_ChangeFlag_CHANGED_VALUE");
    }
}

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, double number) { return UserChange(index, number); }

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, double x, double y) {
    return UserChange(index, AEGP_TwoDVal{x, y});
}

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, const model::StreamValue& value) {
    return UserChange(index, value);
}

void EffectInstance::SetKeyframe(PF_ParamIndex index, A_long time, const model::StreamValue& value) {
    if (host_.project().SetKey(Target(index), time, value) != model::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " refuses a key");
    }
}

void EffectInstance::SetExpression(PF_ParamIndex index, model::Expression expression, std::string source) {
    Stream(index).SetExpression(std::move(expression), std::move(source));
    ParamChanged(index);
    host_.project().NoteChange();
}

void EffectInstance::ParamChanged(PF_ParamIndex index) { changed_at_.at(static_cast<std::size_t>(index)) = ++changes_; }

std::vector<PF_ParamDef> EffectInstance::ParamValues() const {
    const A_long now = settings().current_time;
    std::vector<PF_ParamDef> values;
    for (A_long index = 0; index < num_params(); ++index) {
        try {
            values.push_back(ParamAt(index, now));
        } catch (const std::exception& failed) {
            // As After Effects does with a broken expression: the value
            // before it, and the error kept for the user.
            host_.RecordExpressionError(failed.what());
            PF_ParamDef def = Definition(index);
            StoreValue(Control(index, now), Ratio(settings().downsample_x), Ratio(settings().downsample_y), def);
            values.push_back(def);
        }
    }
    return values;
}

}  // namespace knotwell::host
