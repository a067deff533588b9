#include "headless_host/driving/effect_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "headless_host/driving/callbacks.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/expression_guard.h"
#include "headless_host/pixels/layer_image.h"
#include "headless_host/host.h"

namespace knotwell::host {

namespace {

constexpr A_long kDefaultSize = 64;
// PF_State as this host fills it: a tag, the instance, the change count
// and a check word, so that a foreign or damaged record is recognised.
constexpr A_long kStateTag = 0x4B575354;  // "KWST"
constexpr A_long kStateCheck = 0x5A5A5A5A;

A_short BitDepthOf(PF_PixelFormat format) {
    switch (format) {
        case PF_PixelFormat_ARGB64: return 16;
        case PF_PixelFormat_ARGB128: return 32;
        default: return 8;
    }
}

double Ratio(const PF_RationalScale& scale) {
    return scale.den == 0 ? 1.0 : static_cast<double>(scale.num) / static_cast<double>(scale.den);
}

// A layer's size in pixels at the render resolution.
A_long Rendered(A_long size, const PF_RationalScale& scale) {
    return std::max<A_long>(1, static_cast<A_long>(std::ceil(size * Ratio(scale))));
}

// A layer's position in the composition, from 1 (0: not in it).
double PositionOf(const project::Composition& comp, const project::Layer& layer) {
    const std::size_t index = project::LayerIndex(comp, layer);
    return index < comp.layers.size() ? static_cast<double>(index + 1) : 0.0;
}

// Whether a parameter counts for a selector of the parameters as a whole;
// PF_ParamIndex_NONE names none of them.
bool CountsFor(PF_ParamIndex selector, const PF_ParamDef& def) {
    switch (selector) {
        case PF_ParamIndex_CHECK_ALL: return true;
        case PF_ParamIndex_CHECK_ALL_EXCEPT_LAYER_PARAMS: return def.param_type != PF_Param_LAYER;
        case PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE:
            return (def.flags & PF_ParamFlag_EXCLUDE_FROM_HAVE_INPUTS_CHANGED) == 0;
        default: return false;
    }
}

// The composition's depth, or the most the effect declared it handles:
// 16 bits with PF_OutFlag_DEEP_COLOR_AWARE, float with
// PF_OutFlag2_FLOAT_COLOR_AWARE, else 8.
PF_PixelFormat FormatFor(int bit_depth, const PF_OutData& declared) {
    if (bit_depth >= 32 && (declared.out_flags2 & PF_OutFlag2_FLOAT_COLOR_AWARE) != 0) return PF_PixelFormat_ARGB128;
    if (bit_depth >= 16 && (declared.out_flags & PF_OutFlag_DEEP_COLOR_AWARE) != 0) return PF_PixelFormat_ARGB64;
    return PF_PixelFormat_ARGB32;
}

}  // namespace

RenderedSize RenderedSizeOf(const project::Composition& comp, const project::Layer& layer) {
    return {Rendered(layer.width > 0 ? layer.width : kDefaultSize, comp.downsample_x),
            Rendered(layer.height > 0 ? layer.height : kDefaultSize, comp.downsample_y)};
}

EffectInstance::EffectInstance(Host& host, EffectType& type, A_long serial, project::Layer& layer,
                               project::Effect& effect)
    : host_(host), type_(type), serial_(serial), layer_(layer), effect_(effect) {
    const project::Composition& comp = host_.project().composition();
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
    const project::Composition& comp = project.composition();
    return {project.LayerTimeNow(layer_), comp.time_step, layer_.duration, comp.time_scale,
            comp.downsample_x, comp.downsample_y};
}

const PF_ParamDef& EffectInstance::Definition(PF_ParamIndex index) const {
    return params_.at(static_cast<std::size_t>(index));
}

PF_ParamDef EffectInstance::ParamAt(PF_ParamIndex index, A_long time) const {
    PF_ParamDef def = Definition(index);
    if (index == 0) {
        def.u.ld = input_->effect_world();
        return def;
    }
    const project::StreamValue value = Stream(index).ValueAfterExpressionAt(time);
    if (def.param_type == PF_Param_LAYER) {
        const World* image = LayerImage(index, time);
        def.u.ld = image ? image->effect_world() : PF_LayerDef{};
    } else {
        const InDataSettings now = settings();
        StoreValue(value, Ratio(now.downsample_x), Ratio(now.downsample_y), def);
    }
    return def;
}

project::Stream& EffectInstance::Stream(PF_ParamIndex index) {
    return const_cast<project::Stream&>(std::as_const(*this).Stream(index));
}

const project::Stream& EffectInstance::Stream(PF_ParamIndex index) const {
    if (index < 1 || index >= num_params()) {
        throw std::out_of_range(type_.display_name() + " has no parameter " + std::to_string(index));
    }
    return effect_.params[static_cast<std::size_t>(index - 1)].stream;
}

StreamTarget EffectInstance::Target(PF_ParamIndex index) {
    return {&layer_, &Stream(index), this, index};
}

project::StreamValue EffectInstance::Control(PF_ParamIndex index, A_long time) const {
    return Stream(index).ValueAt(time);
}

void EffectInstance::SetNumber(PF_ParamIndex index, double number) {
    Project& project = host_.project();
    if (project.SetValue(Target(index), project.LayerTimeNow(layer_), number) != project::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " holds no single number");
    }
}

std::vector<Reply> EffectInstance::UserChange(PF_ParamIndex index, const project::StreamValue& value) {
    Project& project = host_.project();
    if (project.SetValue(Target(index), project.LayerTimeNow(layer_), value) != project::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " refuses the value");
    }
    return {UserChangedParam(), UpdateParamsUi()};
}

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, double number) {
    return UserChange(index, number);
}

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, double x, double y) {
    return UserChange(index, AEGP_TwoDVal{x, y});
}

std::vector<Reply> EffectInstance::SetControl(PF_ParamIndex index, const project::StreamValue& value) {
    return UserChange(index, value);
}

void EffectInstance::SetKeyframe(PF_ParamIndex index, A_long time, const project::StreamValue& value) {
    if (host_.project().SetKey(Target(index), time, value) != project::StreamStatus::kOk) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " refuses a key");
    }
}

void EffectInstance::SetExpression(PF_ParamIndex index, project::Expression expression, std::string source) {
    Stream(index).SetExpression(std::move(expression), std::move(source));
    ParamChanged(index);
    host_.project().NoteChange();
}

void EffectInstance::ParamChanged(PF_ParamIndex index) {
    changed_at_.at(static_cast<std::size_t>(index)) = ++changes_;
}

void EffectInstance::SetInput(A_long width, A_long height, PF_PixelFormat format) {
    input_ = std::make_unique<World>(width, height, format);
    output_.reset();
    layer_images_.clear();
}

const project::Layer* EffectInstance::ChosenLayer(PF_ParamIndex index, A_long time) const {
    if (index == 0) return &layer_;
    if (Definition(index).param_type != PF_Param_LAYER) return nullptr;
    const double position = std::get<double>(Stream(index).ValueAt(time));
    const std::deque<project::Layer>& layers = host_.project().composition().layers;
    if (position < 1 || position > static_cast<double>(layers.size())) return nullptr;
    return &layers[static_cast<std::size_t>(position) - 1];
}

World* EffectInstance::LayerImage(PF_ParamIndex index, A_long time) const {
    const project::Layer* layer = ChosenLayer(index, time);
    if (!layer) return nullptr;
    if (layer == &layer_) return input_.get();
    std::unique_ptr<World>& image = layer_images_[layer];
    if (!image) {
        const RenderedSize size = RenderedSizeOf(host_.project().composition(), *layer);
        image = std::make_unique<World>(size.width, size.height, input_->format());
    }
    return image.get();
}

PF_ParamDef& EffectInstance::ArbitraryDefinition(PF_ParamIndex index) {
    if (index < 1 || index >= num_params() ||
        params_[static_cast<std::size_t>(index)].param_type != PF_Param_ARBITRARY_DATA) {
        throw std::invalid_argument("parameter " + std::to_string(index) + " holds no arbitrary data");
    }
    return params_[static_cast<std::size_t>(index)];
}

bool EffectInstance::SetArbitrary(PF_ParamIndex index, const FlatBytes& bytes) {
    PF_ParamDef& def = ArbitraryDefinition(index);
    PF_ArbitraryH made = nullptr;
    if (ArbUnflatten(*this, def, bytes, &made) != PF_Err_NONE) {
        throw std::invalid_argument("the effect refuses the bytes of parameter " + std::to_string(index));
    }
    const std::optional<PF_ArbCompareResult> compared = ArbCompare(*this, def, def.u.arb_d.value, made);
    const bool changed = compared != PF_ArbCompare_EQUAL;
    // The value the host keeps is the one that stays; the other is let go.
    if (changed) std::swap(def.u.arb_d.value, made);
    ArbDispose(*this, def, made);
    if (changed) {
        ParamChanged(index);
        host_.project().NoteChange();
    }
    return changed;
}

std::optional<FlatBytes> EffectInstance::FlatArbitrary(PF_ParamIndex index) {
    const PF_ParamDef& def = ArbitraryDefinition(index);
    return ArbFlatten(*this, def, def.u.arb_d.value);
}

std::optional<std::string> EffectInstance::PrintArbitrary(PF_ParamIndex index) {
    const PF_ParamDef& def = ArbitraryDefinition(index);
    return ArbPrint(*this, def, def.u.arb_d.value);
}

Reply EffectInstance::SequenceFlatten() {
    const Reply reply = Send(PF_Cmd_SEQUENCE_FLATTEN);
    flat_arbitrary_.clear();
    for (PF_ParamIndex index = 1; index < num_params(); ++index) {
        if (params_[static_cast<std::size_t>(index)].param_type != PF_Param_ARBITRARY_DATA) continue;
        if (std::optional<FlatBytes> bytes = FlatArbitrary(index)) flat_arbitrary_[index] = std::move(*bytes);
    }
    return reply;
}

Reply EffectInstance::SequenceResetup() {
    const Reply reply = Send(PF_Cmd_SEQUENCE_RESETUP);
    for (const auto& [index, bytes] : flat_arbitrary_) {
        PF_ParamDef& def = params_[static_cast<std::size_t>(index)];
        PF_ArbitraryH made = nullptr;
        if (ArbUnflatten(*this, def, bytes, &made) != PF_Err_NONE) continue;
        std::swap(def.u.arb_d.value, made);
        ArbDispose(*this, def, made);
    }
    flat_arbitrary_.clear();
    return reply;
}

void EffectInstance::DisposeArbitraryValues() {
    for (PF_ParamDef& def : params_) {
        if (def.param_type != PF_Param_ARBITRARY_DATA) continue;
        for (PF_ArbitraryH* handle : {&def.u.arb_d.value, &def.u.arb_d.dephault}) {
            if (*handle) ArbDispose(*this, def, *handle);
            *handle = nullptr;
        }
    }
}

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

Reply EffectInstance::Send(PF_Cmd cmd, void* extra) { return type_.Send(cmd, extra, this); }

void EffectInstance::SetUp() {
    setup_replies_.push_back(Send(PF_Cmd_PARAMS_SETUP));
    setup_replies_.push_back(Send(PF_Cmd_SEQUENCE_SETUP));
}

World& EffectInstance::OutputWorld() {
    const PF_EffectWorld& in = input_->effect_world();
    if (!output_) output_ = std::make_unique<World>(in.width, in.height, input_->format());
    return *output_;
}

std::unique_ptr<World> EffectInstance::TakeOutput() {
    std::unique_ptr<World> taken = std::move(output_);
    OutputWorld();
    return taken;
}

FrameReply EffectInstance::Render(A_long time) {
    host_.project().SetCurrentTime(layer_.start + time);
    layer_checkouts_.clear();
    return type_.renders_smart() ? RenderSmart() : RenderClassic();
}

FrameReply EffectInstance::RenderSmart() {
    const PF_EffectWorld& in = input_->effect_world();
    FrameReply frame;
    PF_PreRenderInput pre_input{};
    pre_input.output_request.rect = {0, 0, in.width, in.height};
    pre_input.output_request.channel_mask = 0xF;
    pre_input.bitdepth = BitDepthOf(input_->format());
    PF_PreRenderExtra pre_extra{&pre_input, &frame.pre_render_output, &PreRenderCallbacks()};
    frame.pre_render = Send(PF_Cmd_SMART_PRE_RENDER, &pre_extra);

    if (frame.pre_render.err == PF_Err_NONE) {
        PF_SmartRenderInput input{.output_request = pre_input.output_request,
                                  .bitdepth = pre_input.bitdepth,
                                  .pre_render_data = frame.pre_render_output.pre_render_data,
                                  .gpu_data = nullptr,
                                  .what_gpu = PF_GPU_Framework_NONE,
                                  .device_index = 0};
        PF_SmartRenderExtra extra{&input, &SmartRenderCallbacks()};
        frame.render = Send(PF_Cmd_SMART_RENDER, &extra);
        frame.rendered = true;
    }
    if (frame.pre_render_output.delete_pre_render_data_func) {
        frame.pre_render_output.delete_pre_render_data_func(frame.pre_render_output.pre_render_data);
    }
    return frame;
}

// The frame setup's reply stands where a smart effect's pre-render does.
FrameReply EffectInstance::RenderClassic() {
    FrameReply frame;
    frame.pre_render = Send(PF_Cmd_FRAME_SETUP);
    if (frame.pre_render.err != PF_Err_NONE) return frame;
    // Both images with their pixels before the command, as the host has them.
    if (!InputPixels() || !PixelsOf(OutputWorld()) || !LayerParamPixels()) {
        frame.render.err = PF_Err_OUT_OF_MEMORY;
    } else {
        frame.render = Send(PF_Cmd_RENDER);
        frame.rendered = true;
    }
    Send(PF_Cmd_FRAME_SETDOWN);
    return frame;
}

bool EffectInstance::InCommand(PF_Cmd cmd) const {
    const Command* command = host_.CurrentCommand();
    return command && command->instance == this && command->cmd == cmd;
}

PF_Err EffectInstance::AddParam(PF_ParamIndex index, const PF_ParamDef& def) {
    if (!InCommand(PF_Cmd_PARAMS_SETUP)) return PF_Err_INVALID_CALLBACK;
    if ((index != -1 && index != num_params()) || num_params() >= PF_MAX_EFFECT_PARAMS) {
        return PF_Err_INVALID_INDEX;
    }
    const std::optional<project::StreamValue> value =
        DeclaredValue(def, PositionOf(host_.project().composition(), layer_));
    if (!value) {
        host_.RecordRefusal("parameter " + std::to_string(num_params()) + " \"" +
                            std::string(def.name, strnlen(def.name, sizeof def.name)) + "\" of type " +
                            ParamTypeName(def.param_type));
        return PF_Err_UNRECOGNIZED_PARAM_TYPE;
    }
    PF_ParamDef copy = def;
    // The texts may live on the plug-in's stack: keep our own copies.
    if (copy.param_type == PF_Param_POPUP && copy.u.pd.u.namesptr) {
        copy.u.pd.u.namesptr = texts_.emplace_back(copy.u.pd.u.namesptr).c_str();
    } else if (copy.param_type == PF_Param_CHECKBOX && copy.u.bd.u.nameptr) {
        copy.u.bd.u.nameptr = texts_.emplace_back(copy.u.bd.u.nameptr).c_str();
    } else if (copy.param_type == PF_Param_ARBITRARY_DATA) {
        if (const PF_Err err = AddArbitrary(copy)) return err;
    }
    params_.push_back(copy);
    const std::string name(def.name, strnlen(def.name, sizeof def.name));
    ui_.push_back({name, def.ui_flags, false});
    changed_at_.push_back(0);
    effect_.params.push_back({name, project::Stream(*value, CanVaryInTime(def))});
    return PF_Err_NONE;
}

// The host keeps the default the plug-in declared (its new function makes
// one when it declared none) and a copy of it as the value.
PF_Err EffectInstance::AddArbitrary(PF_ParamDef& def) {
    PF_ArbitraryDef& arb = def.u.arb_d;
    if (!arb.dephault) {
        if (const PF_Err err = ArbNew(*this, def, &arb.dephault)) return err;
    }
    const PF_Err err = ArbCopy(*this, def, arb.dephault, &arb.value);
    if (err != PF_Err_NONE) {
        ArbDispose(*this, def, arb.dephault);
        arb.dephault = nullptr;
    }
    return err;
}

void EffectInstance::CheckParamCount(A_long declared_by_plugin) {
    if (declared_by_plugin != num_params()) {
        host_.ledger().RecordFault("PARAMS_SETUP: num_params " + std::to_string(declared_by_plugin) +
                                   " but " + std::to_string(num_params()) +
                                   " parameters added (with the input layer)");
    }
}

PF_Err EffectInstance::CheckoutParam(PF_ParamIndex index, A_long time, PF_ParamDef* param) {
    if (!param) return PF_Err_BAD_CALLBACK_PARAM;
    if (index < 0 || index >= num_params()) return PF_Err_INVALID_INDEX;
    const PF_Err err = GuardExpression(host_, [&] { *param = ParamAt(index, time); });
    if (err != PF_Err_NONE) return err;
    if (param->param_type == PF_Param_ARBITRARY_DATA) {
        return ArbCopy(*this, *param, Definition(index).u.arb_d.value, &param->u.arb_d.value);
    }
    if (param->param_type != PF_Param_LAYER) return PF_Err_NONE;
    PF_EffectWorld* pixels = nullptr;
    if (const PF_Err pixels_err = LayerPixels(index, time, &pixels)) return pixels_err;
    if (pixels) param->u.ld = *pixels;
    return PF_Err_NONE;
}

void EffectInstance::CheckinParam(const PF_ParamDef& param) {
    if (param.param_type == PF_Param_ARBITRARY_DATA && param.u.arb_d.value) {
        ArbDispose(*this, param, param.u.arb_d.value);
    }
}

bool EffectInstance::LayerParamPixels() {
    for (PF_ParamIndex index = 1; index < num_params(); ++index) {
        PF_EffectWorld* pixels = nullptr;
        if (params_[static_cast<std::size_t>(index)].param_type == PF_Param_LAYER &&
            LayerPixels(index, settings().current_time, &pixels) != PF_Err_NONE) {
            return false;
        }
    }
    return true;
}

PF_Err EffectInstance::UpdateParamUi(PF_ParamIndex index, const PF_ParamDef& def) {
    if (index < 0 || index >= num_params()) return PF_Err_INVALID_INDEX;
    if (def.param_type != params_[static_cast<std::size_t>(index)].param_type) {
        host_.ledger().RecordFault("PF_UpdateParamUI: parameter " + std::to_string(index) +
                                   " given with type " + std::to_string(def.param_type) +
                                   ", declared " +
                                   std::to_string(params_[static_cast<std::size_t>(index)].param_type));
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    ParamUi& shown = ui(index);
    shown.name.assign(def.name, strnlen(def.name, sizeof def.name));
    shown.ui_flags = def.ui_flags;
    return PF_Err_NONE;
}

PF_State EffectInstance::CurrentState() const {
    return PF_State{{kStateTag, serial_, changes_, kStateTag ^ serial_ ^ changes_ ^ kStateCheck}};
}

PF_Err EffectInstance::HasChangedSince(const PF_State& state, PF_ParamIndex index,
                                       PF_Boolean* changed) const {
    const A_long* word = state.reserved;
    if (!changed) return PF_Err_BAD_CALLBACK_PARAM;
    // A cleared record stands for "no state taken yet": everything changed.
    if (word[0] == 0 && word[1] == 0 && word[2] == 0 && word[3] == 0) {
        *changed = true;
        return PF_Err_NONE;
    }
    if (word[0] != kStateTag || word[1] != serial_ || word[2] > changes_ ||
        word[3] != (word[0] ^ word[1] ^ word[2] ^ kStateCheck)) {
        host_.ledger().RecordFault("PF_HasParamChanged: the PF_State was not made by "
                                   "PF_GetCurrentState for this instance");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    const auto changed_since = [&](PF_ParamIndex i) { return changed_at_[static_cast<std::size_t>(i)] > word[2]; };
    if (index >= 0 && index < num_params()) {
        *changed = changed_since(index);
        return PF_Err_NONE;
    }
    if (index < PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE || index > PF_ParamIndex_NONE) return PF_Err_INVALID_INDEX;
    *changed = false;
    for (PF_ParamIndex i = 0; i < num_params() && !*changed; ++i) {
        *changed = CountsFor(index, params_[static_cast<std::size_t>(i)]) && changed_since(i);
    }
    return PF_Err_NONE;
}

PF_Err EffectInstance::CheckoutLayer(PF_ParamIndex index, A_long checkout_id,
                                     PF_CheckoutResult* result) {
    if (!InCommand(PF_Cmd_SMART_PRE_RENDER) || !result) return PF_Err_BAD_CALLBACK_PARAM;
    if (index < 0 || index >= num_params() || Definition(index).param_type != PF_Param_LAYER) {
        return PF_Err_INVALID_INDEX;
    }
    layer_checkouts_[checkout_id] = index;
    // A layer parameter set to none checks out empty.
    const World* image = LayerImage(index, settings().current_time);
    const PF_EffectWorld in = image ? image->effect_world() : PF_EffectWorld{};
    *result = {};
    result->result_rect = {0, 0, in.width, in.height};
    result->max_result_rect = result->result_rect;
    result->par = {1, 1};
    result->ref_width = in.width;
    result->ref_height = in.height;
    return PF_Err_NONE;
}

PF_Err EffectInstance::CheckoutLayerPixels(A_long checkout_id, PF_EffectWorld** pixels) {
    const auto checkout = layer_checkouts_.find(checkout_id);
    if (!InCommand(PF_Cmd_SMART_RENDER) || !pixels || checkout == layer_checkouts_.end()) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return LayerPixels(checkout->second, settings().current_time, pixels);
}

PF_Err EffectInstance::CheckoutOutput(PF_EffectWorld** output) {
    if (!InCommand(PF_Cmd_SMART_RENDER) || !output) return PF_Err_BAD_CALLBACK_PARAM;
    *output = PixelsOf(OutputWorld());
    return *output ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
}

PF_Err EffectInstance::LayerPixels(PF_ParamIndex index, A_long time, PF_EffectWorld** pixels) {
    World* image = LayerImage(index, time);
    if (!image) {
        *pixels = nullptr;
        return PF_Err_NONE;
    }
    if (image == input_.get()) {
        *pixels = InputPixels();
    } else {
        const project::Layer& layer = *ChosenLayer(index, time);
        std::function<void(PF_EffectWorld&)> paint;
        if (project::HasPixels(layer.pixels)) {
            paint = [&layer](PF_EffectWorld& made) { PaintLayerPixels(layer.pixels, layer.width, layer.height, made); };
        }
        *pixels = PixelsPainted(*image, paint);
    }
    return *pixels ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
}

PF_EffectWorld* EffectInstance::InputPixels() { return PixelsPainted(*input_, input_source_); }

PF_EffectWorld* EffectInstance::PixelsPainted(World& world, const std::function<void(PF_EffectWorld&)>& paint) {
    const bool made = world.effect_world().data != nullptr;
    PF_EffectWorld* pixels = PixelsOf(world);
    if (pixels && !made && paint) paint(*pixels);
    return pixels;
}

PF_EffectWorld* EffectInstance::PixelsOf(World& world) {
    try {
        return world.WithPixels();
    } catch (const std::bad_alloc&) {
        const PF_EffectWorld& w = world.effect_world();
        host_.RecordHostFailure("out of memory for an image of " + std::to_string(w.width) + " x " +
                                std::to_string(w.height) + " pixels (" + std::to_string(world.PixelBytes() >> 20) +
                                " MiB) of layer \"" + layer_.name + "\"; a lower resolution (\"downsample\") "
                                "needs less");
        return nullptr;
    }
}

}  // namespace knotwell::host
