// What the render thread works with: a frame's commands, the input and
// output images, the images of layer parameters, and the checkouts of
// layers and the output.
#include "headless_host/driving/effect_instance.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "headless_host/driving/callbacks.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/driving/rational_scale.h"
#include "headless_host/host.h"
#include "headless_host/pixels/layer_image.h"

namespace knotwell::host {

namespace {

constexpr A_long kDefaultSize = 64;

A_short BitDepthOf(PF_PixelFormat format) {
    switch (format) {
        case PF_PixelFormat_ARGB64:
            return 16;
        case PF_PixelFormat_ARGB128:
            return 32;
        default:
            return 8;
    }
}

// A layer's size in pixels at the render resolution.
A_long Rendered(A_long size, const PF_RationalScale& scale) {
    return std::max<A_long>(1, static_cast<A_long>(std::ceil(size * Ratio(scale))));
}

}  // namespace

RenderedSize RenderedSizeOf(const model::Composition& comp, const model::Layer& layer) {
    return {Rendered(layer.width > 0 ? layer.width : kDefaultSize, comp.downsample_x),
            Rendered(layer.height > 0 ? layer.height : kDefaultSize, comp.downsample_y)};
}

void EffectInstance::SetInput(A_long width, A_long height, PF_PixelFormat format) {
    input_ = std::make_unique<World>(width, height, format);
    output_.reset();
    layer_images_.clear();
}

const model::Layer* EffectInstance::ChosenLayer(PF_ParamIndex index, A_long time) const {
    if (index == 0) return &layer_;
    if (Definition(index).param_type != PF_Param_LAYER) return nullptr;
    const double position = std::get<double>(Stream(index).ValueAt(time));
    const std::deque<model::Layer>& layers = host_.project().composition().layers;
    if (position < 1 || position > static_cast<double>(layers.size())) return nullptr;
    return &layers[static_cast<std::size_t>(position) - 1];
}

World* EffectInstance::LayerImage(PF_ParamIndex index, A_long time) const {
    const model::Layer* layer = ChosenLayer(index, time);
    if (!layer) return nullptr;
    if (layer == &layer_) return input_.get();
    std::unique_ptr<World>& image = layer_images_[layer];
    if (!image) {
        const RenderedSize size = RenderedSizeOf(host_.project().composition(), *layer);
        image = std::make_unique<World>(size.width, size.height, input_->format());
    }
    return image.get();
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
        if (host_.tracing())
            host_.SetOutsidePlace(host_.TracePlace(type_, this, "pre-render record's release function"));
        frame.pre_render_output.delete_pre_render_data_func(frame.pre_render_output.pre_render_data);
        host_.SetOutsidePlace({});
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

PF_Err EffectInstance::CheckoutLayer(PF_ParamIndex index, A_long checkout_id, PF_CheckoutResult* result) {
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
        const model::Layer& layer = *ChosenLayer(index, time);
        std::function<void(PF_EffectWorld&)> paint;
        if (model::HasPixels(layer.pixels)) {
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
                                " MiB) of layer \"" + layer_.name +
                                "\"; a lower resolution (\"downsample\") "
                                "needs less");
        return nullptr;
    }
}

}  // namespace knotwell::host
