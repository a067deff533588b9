// An instance's life: made on its layer, the records of every command it
// is sent, and which command is in progress.
#include "headless_host/driving/effect_instance.h"

#include <algorithm>

#include "headless_host/driving/effect_type.h"
#include "headless_host/host.h"

namespace knotwell::host {

namespace {

// The composition's depth, or the most the effect declared it handles:
// 16 bits with PF_OutFlag_DEEP_COLOR_AWARE, float with
// PF_OutFlag2_FLOAT_COLOR_AWARE and smart rendering, else 8.
PF_PixelFormat FormatFor(int bit_depth, const PF_OutData& declared) {
    if (bit_depth >= 32 && (declared.out_flags2 & PF_OutFlag2_FLOAT_COLOR_AWARE) != 0 &&
        (declared.out_flags2 & PF_OutFlag2_SUPPORTS_SMART_RENDER) != 0) {
        return PF_PixelFormat_ARGB128;
    }
    if (bit_depth >= 16 && (declared.out_flags & PF_OutFlag_DEEP_COLOR_AWARE) != 0) return PF_PixelFormat_ARGB64;
    return PF_PixelFormat_ARGB32;
}

}  // namespace

EffectInstance::EffectInstance(Host& host, EffectType& type, A_long serial, model::Layer& layer, model::Effect& effect)
    : host_(host), type_(type), serial_(serial), layer_(layer), effect_(effect) {
    const model::Composition& comp = host_.project().composition();
    const RenderedSize size = RenderedSizeOf(comp, layer);
    SetInput(size.width, size.height, FormatFor(comp.bit_depth, type_.setup_out()));
    PF_ParamDef input{};
    input.param_type = PF_Param_LAYER;
    params_.push_back(input);
    ui_.push_back({});
    changed_at_.push_back(0);
    host_.AddInstance(*this);
    host_.project().Attach(effect_, *this);
}

EffectInstance::~EffectInstance() {
    host_.project().Detach(effect_);
    host_.RemoveInstance(*this);
}

InDataSettings EffectInstance::settings() const {
    const Project& project = host_.project();
    const model::Composition& comp = project.composition();
    return {project.LayerTimeNow(layer_),
            comp.time_step,
            layer_.duration,
            comp.time_scale,
            comp.downsample_x,
            comp.downsample_y};
}

Reply EffectInstance::Send(PF_Cmd cmd, void* extra, PF_InFlags in_flags) {
    return type_.Send(cmd, extra, this, in_flags);
}

void EffectInstance::SetUp() {
    setup_replies_.push_back(Send(PF_Cmd_PARAMS_SETUP));
    setup_replies_.push_back(Send(PF_Cmd_SEQUENCE_SETUP));
}

bool EffectInstance::InCommand(PF_Cmd cmd) const {
    const Command* command = host_.CurrentCommand();
    return command && command->instance == this && command->cmd == cmd;
}

}  // namespace knotwell::host
