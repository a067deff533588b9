/*
 * Owns the composition and sends every change, from the user or from a plug-in through the suites,
 * through NoteChange, whose counter the render loop compares across a pass to tell whether a frame
 * has settled. Effects are applied through their loaded type, which is expected to call back
 * NameNewEffect and Attach. Effect records with no attached instance, shown as set down, are
 * skipped when rendering and when rewriting expressions. A rename goes to InstanceNames first, and
 * expressions are then rewritten only when effect("Old") found that effect. RenderFrame feeds each
 * active effect's output into the next effect's input and repeats passes up to kMaxPasses.
 */
#include "headless_host/evaluation/project.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "headless_host/core/world.h"
#include "headless_host/driving/effect_instance.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/evaluation/expression_binding.h"
#include "headless_host/evaluation/expression_rename.h"
#include "headless_host/host.h"
#include "headless_host/params/param_values.h"
#include "headless_host/pixels/layer_image.h"

namespace knotwell::host {

using model::StreamStatus;
using model::Ticks;

Project::Project(Host& host) : host_(host) {}

Project::~Project() = default;

void Project::UseExpressions(expressions::ExpressionLanguage language) {
    if (expressions_) throw std::logic_error("the project has its expression engine already");
    expressions_ = std::make_unique<ExpressionBinding>(host_, *this, language);
}

void Project::BindExpression(const StreamTarget& target, const std::string& source) {
    // Dereferences the engine without a check, so callers must reach this only after
    // UseExpressions; RenameInExpressions tests TakesExpressions first.
    expressions_->Bind(target, source);
}

PF_Err RenderResult::FirstError() const {
    for (const EffectFrame& effect : effects) {
        if (effect.frame.err() != PF_Err_NONE) return effect.frame.err();
    }
    return PF_Err_NONE;
}

model::Layer& Project::AddLayer(const LayerSettings& settings) {
    model::Layer& layer = comp_.layers.emplace_back();
    // The pointer is recorded so that Contains can recognise layers made here.
    layers_.insert(&layer);
    layer.name = settings.name;
    layer.width = settings.width;
    layer.height = settings.height;
    layer.start = settings.start;
    layer.duration = settings.duration;
    return layer;
}

// With no layers yet, the layer made here takes LayerSettings' defaults: "Layer", 64 by 64, 300
// ticks long.
model::Layer& Project::DefaultLayer() { return comp_.layers.empty() ? AddLayer({}) : comp_.layers.front(); }

bool Project::Contains(const model::Layer* layer) const { return layers_.contains(layer); }

model::Mask& Project::AddMask(model::Layer& layer, const model::MaskOutline& outline, bool roto_bezier) {
    model::Mask& mask = layer.masks.emplace_back();
    // The number is the mask count after this one is added, so the third mask is called "Mask 3".
    mask.name = "Mask " + std::to_string(layer.masks.size());
    mask.roto_bezier = roto_bezier;
    mask.outline.SetValue(0, outline);
    NoteChange();
    return mask;
}

model::Mask& Project::AddMask(model::Layer& layer, const std::map<Ticks, model::MaskOutline>& keys, bool roto_bezier) {
    // The outline is first given an empty static value, and the keys then replace it at the times
    // given.
    model::Mask& mask = AddMask(layer, model::MaskOutline{}, roto_bezier);
    for (const auto& [time, outline] : keys) mask.outline.SetKey(time, outline);
    return mask;
}

EffectInstance& Project::ApplyEffect(model::Layer& layer, std::string_view display_name,
                                     std::string_view instance_name) {
    EffectType* type = host_.TypeNamed(display_name);
    if (!type) throw std::out_of_range("no loaded effect is named \"" + std::string(display_name) + "\"");
    // An empty name means a default name, so it is not checked.
    if (!instance_name.empty()) {
        if (const std::optional<std::string> problem = InstanceNameProblem(instance_name)) {
            throw std::invalid_argument(*problem);
        }
    }
    EffectInstance& instance = type->NewInstance(layer, instance_name);
    NoteChange();
    // The change has already been counted by this point, so a failed setup still counts as a
    // change for the render loop.
    if (const PF_Err failed = type->WithdrawIfSetupFailed(instance)) {
        throw std::runtime_error(std::string(display_name) + ": the effect's setup failed with " +
                                 std::to_string(failed) + host_.RefusalsNote(display_name));
    }
    return instance;
}

EffectInstance* Project::InstanceOf(const model::Effect& effect) const {
    const auto found = instances_.find(&effect);
    return found == instances_.end() ? nullptr : found->second;
}

EffectInstance& Project::Instance(model::Layer& layer, std::size_t effect_index) const {
    EffectInstance* instance = InstanceOf(layer.effects.at(effect_index));
    if (!instance) throw std::out_of_range("effect " + std::to_string(effect_index) + " has been set down");
    return *instance;
}

void Project::RenameInstance(model::Layer& layer, model::Effect& effect, std::string_view name) {
    if (const std::optional<std::string> problem = InstanceNameProblem(name)) throw std::invalid_argument(*problem);
    // Taken before the rename, when it still identifies this effect.
    const std::string old_name = InstanceName(layer, effect);
    // Expressions that name the old name meant this effect only when it
    // was the topmost of that name.
    const bool found_by_old_name = EffectNamed(layer, old_name) == &effect;
    names_.Rename(layer, effect, name);
    // Renaming to the same name leaves every expression as it is.
    if (found_by_old_name && old_name != name) RenameInExpressions(layer, old_name, name);
}

// An expression names an effect of its own layer only: effect("Name") is
// looked up there. A project that takes no expressions holds none to rewrite.
void Project::RenameInExpressions(model::Layer& layer, std::string_view old_name, std::string_view new_name) {
    if (!TakesExpressions()) return;
    const auto rewrite = [&](const StreamTarget& target) {
        model::Stream& stream = *target.stream;
        if (stream.ExpressionSource().empty()) return;
        const std::optional<std::string> renamed = RenameEffectInExpression(stream.ExpressionSource(), old_name,
                                                                            new_name);
        if (!renamed) return;
        // Binding the text again may change whether it is enabled, so the old state is noted here
        // and restored after.
        const bool enabled = stream.HasExpression();
        BindExpression(target, *renamed);
        stream.EnableExpression(enabled);
    };
    for (model::Effect& effect : layer.effects) {
        EffectInstance* instance = InstanceOf(effect);
        if (!instance) continue;
        // Parameters are scanned from index 1 on, and only those of a type that holds a value have
        // a stream to rewrite.
        for (PF_ParamIndex index = 1; index < instance->num_params(); ++index) {
            if (HoldsValue(instance->Definition(index).param_type)) {
                rewrite({&layer, &instance->Stream(index), instance, index});
            }
        }
    }
    // Mask outlines carry expressions too. They belong to no instance, so no parameter index is
    // given.
    for (model::Mask& mask : layer.masks) rewrite({&layer, &mask.outline, nullptr, 0});
}

Ticks Project::LayerTimeNow(const model::Layer& layer) const { return model::LayerTime(layer, current_time_); }

namespace {

// A set that leaves the stream as it was is no change: the plug-ins write
// their controls on every pre-render, and only a real change re-renders.
template <class Set>
StreamStatus Change(const StreamTarget& target, Ticks time, Set&& set, Project& project) {
    model::Stream& stream = *target.stream;
    const model::StreamValue before = stream.ValueAt(time);
    const std::size_t keys = stream.Keys().size();
    const StreamStatus status = set(stream);
    if (status != StreamStatus::kOk) return status;
    // A change counts if the value at `time` differs or a key was added or removed. Setting an
    // existing key to its current value changes neither, so it does not start another pass.
    if (keys != stream.Keys().size() || !model::SameValue(before, stream.ValueAt(time))) {
        project.NoteChange();
        // Only effect parameters have an instance to tell; a mask stream has none.
        if (target.instance) target.instance->ParamChanged(target.index);
    }
    return status;
}

}  // namespace

StreamStatus Project::SetValue(const StreamTarget& target, Ticks time, const model::StreamValue& value) {
    return Change(
        target, time, [&](model::Stream& stream) { return stream.SetValue(time, value); }, *this);
}

StreamStatus Project::SetKey(const StreamTarget& target, Ticks time, const model::StreamValue& value) {
    return Change(
        target, time, [&](model::Stream& stream) { return stream.SetKey(time, value); }, *this);
}

std::function<void(PF_EffectWorld&)> Project::InputSource(const model::Layer& layer, const World* image) const {
    // The chain's image is copied, converted, into the effect's input world.
    if (image) return [image](PF_EffectWorld& into) { CopyConverted(image->effect_world(), into); };
    // A null function means the input is left cleared.
    if (!model::HasPixels(layer.pixels)) return nullptr;
    return [&layer](PF_EffectWorld& into) { PaintLayerPixels(layer.pixels, layer.width, layer.height, into); };
}

RenderedImage Project::LayerImage(const model::Layer& layer, const World* image) const {
    if (image) return ToFrameImage(image->effect_world());
    const RenderedSize size = RenderedSizeOf(comp_, layer);
    World plain(size.width, size.height, PF_PixelFormat_ARGB32);
    // LayerImage is reached with no image only for a layer with pixels, so InputSource returns a
    // function here and the call is valid.
    InputSource(layer, nullptr)(*plain.WithPixels());
    return ToFrameImage(plain.effect_world());
}

RenderResult Project::RenderFrame(model::Layer& layer, Ticks time) {
    RenderResult result;
    result.time = time;
    // The sizes are noted so that the result holds only the messages and info text logged while
    // this frame rendered.
    const std::size_t first_message = host_.messages().size();
    const std::size_t first_info = host_.info_panel().size();
    // The guard resets in_pass_ when the loop ends, including when a render throws, so render_pass
    // reads 0 outside a pass.
    struct PassEnds {
        bool& in_pass;
        ~PassEnds() { in_pass = false; }
    } pass_ends{in_pass_};
    while (!result.settled && result.passes < kMaxPasses) {
        ++result.passes;
        ++passes_;
        in_pass_ = true;
        const long changes_before = changes_;
        // Each effect starts from the image so far: the layer's own pixels,
        // then the output of the last effect that rendered without an
        // error. As in the host, an image lives only as long as the chain
        // needs it: a layer costs the pixels of two renders at a time,
        // however many effects it has. The chain holds its image itself,
        // for an effect may be deleted during the pass.
        std::unique_ptr<World> image;
        std::vector<std::size_t> changed_by;
        // Effects applied during the pass render from the next pass on.
        const std::size_t count = layer.effects.size();
        for (std::size_t i = 0; i < count; ++i) {
            if ((layer.effects[i].flags & AEGP_EffectFlags_ACTIVE) == 0) continue;
            EffectInstance* instance = InstanceOf(layer.effects[i]);
            if (!instance) continue;
            instance->SetInputSource(InputSource(layer, image.get()));
            const long changes_before_effect = changes_;
            const FrameReply frame = instance->Render(time);
            // Effects that changed the project are noted in this pass's list, which is reported
            // only if this turns out to be the last pass.
            if (changes_ != changes_before_effect) changed_by.push_back(i);
            result.effects.push_back({result.passes, i, frame});
            instance->SetInputSource(nullptr);
            // Dropping each input's pixels after its render keeps at most the chain image and the
            // current output alive.
            instance->input().ReleasePixels();
            World* output = instance->output();
            // Only a successful render that produced pixels passes its output on. Otherwise the
            // next effect gets the same image this one received, so a failing effect is skipped
            // over.
            if (frame.rendered && frame.err() == PF_Err_NONE && output && output->effect_world().data) {
                image = instance->TakeOutput();
            } else if (output) {
                output->ReleasePixels();
            }
        }
        if (model::HasPixels(layer.pixels)) result.image = LayerImage(layer, image.get());
        // Traced: an effect sets a control in pass 1, so the counter moves and a second pass runs.
        // In pass 2 it writes the same value, Change counts nothing, and the frame settles with
        // passes at 2.
        result.settled = changes_ == changes_before;
        result.unsettling = result.settled ? std::vector<std::size_t>{} : std::move(changed_by);
    }
    result.messages.assign(host_.messages().begin() + static_cast<std::ptrdiff_t>(first_message),
                           host_.messages().end());
    result.info.assign(host_.info_panel().begin() + static_cast<std::ptrdiff_t>(first_info), host_.info_panel().end());
    return result;
}

std::vector<RenderResult> Project::RenderFrames(model::Layer& layer, Ticks from, Ticks to) {
    // With a step of zero or less the time would never reach `to`.
    if (comp_.time_step <= 0) throw std::invalid_argument("the composition has no frame step");
    std::vector<RenderResult> frames;
    // From 0 to 10 with a step of 4, frames are rendered at 0, 4 and 8.
    for (Ticks time = from; time < to; time += comp_.time_step) frames.push_back(RenderFrame(layer, time));
    return frames;
}

std::vector<RenderResult> Project::RenderAllFrames(model::Layer& layer) {
    return RenderFrames(layer, 0, layer.duration);
}

void Project::RemoveLastEffect(model::Layer& layer) {
    // The name is dropped while the record still exists, because InstanceNames keys it by its
    // address.
    names_.Remove(layer, layer.effects.back());
    layer.effects.pop_back();
}

void Project::Attach(const model::Effect& effect, EffectInstance& instance) { instances_[&effect] = &instance; }

void Project::Detach(const model::Effect& effect) { instances_.erase(&effect); }

}  // namespace knotwell::host
