// Project: the composition the headless host keeps, and what a user does
// with it: layers and masks are built, effects applied by display name,
// controls changed and frames rendered. The AEGP suites reach the same
// project through the host, so a change a plug-in makes from its
// pre-render is seen by the next render.
//
//   Host host;
//   host.Load(knotwell_path);
//   Project& project = host.project();
//   model::Layer& layer = project.AddLayer({.name = "Solid", .duration = 10});
//   project.AddMask(layer, square);
//   EffectInstance& fx = project.ApplyEffect(layer, "Knotwell");
//   fx.SetControl(1, 0);  // the user picks mask 0
//   RenderResult frame = project.RenderFrame(layer, 0);
//   EXPECT_TRUE(frame.settled);
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "frame/host/pf_effect.h"
#include "headless_host/driving/reply.h"
#include "headless_host/evaluation/instance_names.h"
#include "headless_host/expressions/expression_language.h"
#include "headless_host/model/composition.h"
#include "headless_host/pixels/layer_image.h"

namespace knotwell::host {

class EffectInstance;
class EffectType;
class ExpressionBinding;
class Host;
struct Message;
struct InfoText;

struct LayerSettings {
    std::string name = "Layer";
    A_long width = 64;
    A_long height = 64;
    model::Ticks start = 0;       // composition time of layer time 0
    model::Ticks duration = 300;  // in layer time
};

// A stream as the suites and the user address it: on its layer, and for an
// effect parameter, its instance and index (0 for a mask stream).
struct StreamTarget {
    model::Layer* layer = nullptr;
    model::Stream* stream = nullptr;
    EffectInstance* instance = nullptr;
    PF_ParamIndex index = 0;
};

// One effect's frame within a pass of the render loop.
struct EffectFrame {
    int pass = 0;
    std::size_t effect_index = 0;  // in the layer's effect order
    FrameReply frame;
};

struct RenderResult {
    model::Ticks time = 0;  // layer time
    int passes = 0;
    // False when the project still changed in the last allowed pass.
    bool settled = false;
    // The effects (in layer order) that changed it in that last pass, when
    // the frame did not settle.
    std::vector<std::size_t> unsettling;
    std::vector<EffectFrame> effects;
    std::vector<Message> messages;
    std::vector<InfoText> info;
    // The layer's image after its effects in the last pass, for a layer
    // with pixels of its own.
    std::optional<RenderedImage> image;

    // The first error of any pre-render or render, else PF_Err_NONE.
    PF_Err FirstError() const;
};

class Project {
public:
    // Passes of one frame's render loop before it counts as unsettled.
    static constexpr int kMaxPasses = 10;

    explicit Project(Host& host);
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    model::Composition& composition() { return comp_; }
    const model::Composition& composition() const { return comp_; }

    model::Layer& AddLayer(const LayerSettings& settings);
    // The first layer, made with the default settings when there is none:
    // where instances made without a layer live.
    model::Layer& DefaultLayer();
    bool Contains(const model::Layer* layer) const;

    model::Mask& AddMask(model::Layer& layer, const model::MaskOutline& outline, bool roto_bezier = false);
    // A mask whose outline has a key at each of the layer times given.
    model::Mask& AddMask(model::Layer& layer, const std::map<model::Ticks, model::MaskOutline>& keys,
                         bool roto_bezier = false);

    // Applies the loaded effect with that display name (std::out_of_range
    // when none is loaded) after the layer's other effects: PARAMS_SETUP
    // and SEQUENCE_SETUP, as the host does. It is named `instance_name`
    // (a saved project's name; std::invalid_argument when the panel would
    // not take it), else by default. When a setup fails the effect is not
    // applied: std::runtime_error with its error.
    EffectInstance& ApplyEffect(model::Layer& layer, std::string_view display_name,
                                std::string_view instance_name = {});
    // The instance behind an effect record, null when it has been set down.
    EffectInstance* InstanceOf(const model::Effect& effect) const;
    EffectInstance& Instance(model::Layer& layer, std::size_t effect_index) const;

    // The time indicator, in composition time; commands see it in the
    // layer time of their instance.
    model::Ticks current_time() const { return current_time_; }
    void SetCurrentTime(model::Ticks comp_time) { current_time_ = comp_time; }
    model::Ticks LayerTimeNow(const model::Layer& layer) const;

    // Sets a value as the host does at `time` (a key there on a keyframed
    // stream, else the static value), or adds a key. A real change counts
    // for the render loop and for the instance's parameter state.
    model::StreamStatus SetValue(const StreamTarget& target, model::Ticks time, const model::StreamValue& value);
    model::StreamStatus SetKey(const StreamTarget& target, model::Ticks time, const model::StreamValue& value);
    // From here on the project takes expressions, in `language`, from the
    // user and through the AEGP stream suite; before, it takes none there.
    // Once only: the expressions bound refer to the engine
    // (std::logic_error the second time).
    void UseExpressions(expressions::ExpressionLanguage language);
    bool TakesExpressions() const { return expressions_ != nullptr; }
    // Only while it takes expressions.
    ExpressionBinding& expressions() { return *expressions_; }
    // Puts an expression's text on a stream, as the user types it (an
    // empty text removes it); std::runtime_error, with the reason, for a
    // text it cannot put there.
    void BindExpression(const StreamTarget& target, const std::string& source);

    // An instance's name as the Effect Controls panel shows it, which is
    // the name of the effect's group of streams (instance_names.h).
    const std::string& InstanceName(const model::Layer& layer, const model::Effect& effect) const {
        return names_.Of(layer, effect);
    }
    // The topmost effect of the layer with that name, as effect("Name")
    // finds it; null when none has it.
    model::Effect* EffectNamed(const model::Layer& layer, std::string_view name) const {
        return names_.Find(layer, name);
    }
    // Renames the instance as the user does in the panel (std::invalid_argument
    // when the panel would not take the name); the effect is told nothing.
    // Where effect("Old") found it, every expression of its layer that
    // names it so, in double quotes, is rewritten to the new name and bound
    // again, enabled as it was (expression_rename.h).
    void RenameInstance(model::Layer& layer, model::Effect& effect, std::string_view name);

    // Anything that makes the host render a frame again.
    void NoteChange() { ++changes_; }
    long changes() const { return changes_; }
    // The pass of the render loop in progress, numbered from 1 over the
    // project's life, or 0 between passes: what the host computes for a
    // pass, such as the controls' values after their expressions, holds
    // for the whole pass.
    long render_pass() const { return in_pass_ ? passes_ : 0; }

    // Every active effect of the layer, in layer order, gets SMART_PRE_RENDER
    // and SMART_RENDER at layer time `time`; the frame is rendered again
    // while a pass changed the project, up to kMaxPasses passes.
    RenderResult RenderFrame(model::Layer& layer, model::Ticks time);
    // Frames from `from` up to, not including, `to`, one per time_step.
    std::vector<RenderResult> RenderFrames(model::Layer& layer, model::Ticks from, model::Ticks to);
    std::vector<RenderResult> RenderAllFrames(model::Layer& layer);

    // --- For the effect types and instances. ---
    // An effect record has just come to the end of its layer.
    void NameNewEffect(const model::Layer& layer, model::Effect& effect, std::string_view given) {
        names_.Add(layer, effect, given);
    }
    // The last effect record of the layer leaves it (its setup failed).
    void RemoveLastEffect(model::Layer& layer);
    void Attach(const model::Effect& effect, EffectInstance& instance);
    void Detach(const model::Effect& effect);

private:
    void RenameInExpressions(model::Layer& layer, std::string_view old_name, std::string_view new_name);
    // What an effect's input shows: `image`, the chain's image so far, or
    // with none the layer's own pixels (null: cleared).
    std::function<void(PF_EffectWorld&)> InputSource(const model::Layer& layer, const World* image) const;
    RenderedImage LayerImage(const model::Layer& layer, const World* image) const;

    Host& host_;
    // Before the composition, whose streams' expressions refer to it.
    std::unique_ptr<ExpressionBinding> expressions_;
    model::Composition comp_;
    model::Ticks current_time_ = 0;
    long changes_ = 0;
    long passes_ = 0;
    bool in_pass_ = false;
    // The composition's layers, which AddLayer alone makes, for Contains.
    std::unordered_set<const model::Layer*> layers_;
    std::map<const model::Effect*, EffectInstance*> instances_;
    InstanceNames names_;
};

}  // namespace knotwell::host
