// EffectInstance: one application of an effect on a layer of the project,
// as the host keeps it: the definitions the plug-in declared with
// add_param, their UI state, the sequence data and the input image; and the
// commands the host sends to an instance, a frame's render among them.
//
// The parameter values live on the streams of the instance's effect record
// (model::Effect), in project units (params/param_values.h); an
// arbitrary-data value is the handle kept in its definition. ParamAt(index,
// time) is the one read point that turns them into checked-out units.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/host/pf_smart_render.h"
#include "headless_host/core/world.h"
#include "headless_host/driving/arbitrary_data.h"
#include "headless_host/driving/reply.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/model/composition.h"
#include "headless_host/params/param_values.h"
#include "headless_host/params/path_geometry.h"

namespace knotwell::host {

class EffectType;
class Host;

// The PF_InData values that describe time and resolution.
struct InDataSettings {
    A_long current_time = 0;  // layer time
    A_long time_step = 1;
    A_long total_time = 300;  // the layer's duration
    A_u_long time_scale = 30;
    PF_RationalScale downsample_x{1, 1};
    PF_RationalScale downsample_y{1, 1};
};

// How a parameter is shown: set at add_param, changed by PF_UpdateParamUI
// (name, ui_flags) and by the dynamic stream flags (hidden).
struct ParamUi {
    std::string name;
    PF_ParamUIFlags ui_flags = 0;
    bool hidden = false;
};

// A layer's image size at the composition's render resolution; a layer of
// no size renders at 64 x 64.
struct RenderedSize {
    A_long width, height;
};
RenderedSize RenderedSizeOf(const model::Composition& comp, const model::Layer& layer);

class EffectInstance {
public:
    EffectInstance(Host& host, EffectType& type, A_long serial, model::Layer& layer, model::Effect& effect);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    EffectType& type() { return type_; }
    Host& host() { return host_; }
    PF_ProgPtr effect_ref() { return reinterpret_cast<PF_ProgPtr>(this); }
    model::Layer& layer() { return layer_; }
    // The paths the effect has checked out and not yet in, by the pointer
    // handed out.
    std::map<const void*, std::unique_ptr<CheckedOutPath>>& checked_out_paths() { return checked_out_paths_; }
    model::Effect& effect() { return effect_; }
    const model::Effect& effect() const { return effect_; }
    // From the layer, the composition and the project's current time.
    InDataSettings settings() const;

    // Replies of PARAMS_SETUP and SEQUENCE_SETUP when the instance was made.
    const std::vector<Reply>& setup_replies() const { return setup_replies_; }

    // Parameters, the input layer at index 0.
    A_long num_params() const { return static_cast<A_long>(params_.size()); }
    // The definition with its value after expressions at layer time `time`,
    // in checked-out units: sliders, popups and checkboxes as integers,
    // angles as 16.16 degrees, float sliders as doubles, points as 16.16
    // render-resolution coordinates, 3-D points as doubles (x and y at the
    // render resolution), colours as a PF_Pixel, a layer parameter as its
    // layer's image (cleared, without pixels when none is chosen), a path
    // parameter as its mask's position, an arbitrary-data parameter as the
    // handle the host keeps (never to be disposed by the plug-in).
    PF_ParamDef ParamAt(PF_ParamIndex index, A_long time) const;
    const PF_ParamDef& Definition(PF_ParamIndex index) const;
    // The stream of parameter 1 and up; std::out_of_range otherwise.
    model::Stream& Stream(PF_ParamIndex index);
    const model::Stream& Stream(PF_ParamIndex index) const;
    StreamTarget Target(PF_ParamIndex index);
    // The value before expressions at layer time `time`, in project units.
    model::StreamValue Control(PF_ParamIndex index, A_long time) const;

    // Sets the number of a slider, float slider, angle (degrees), checkbox
    // or popup parameter at the current time, without telling the plug-in;
    // std::invalid_argument for a value of another kind.
    void SetNumber(PF_ParamIndex index, double number);
    // As a user does: the value at the current time (a key there on a
    // keyframed stream), then what the host tells the effect of it
    // (TellUserChanged). Returns the replies of the commands sent.
    std::vector<Reply> SetControl(PF_ParamIndex index, double number);
    std::vector<Reply> SetControl(PF_ParamIndex index, double x, double y);
    std::vector<Reply> SetControl(PF_ParamIndex index, const model::StreamValue& value);
    // A key at layer time `time` (points in full-resolution pixels);
    // std::invalid_argument when the stream refuses it.
    void SetKeyframe(PF_ParamIndex index, A_long time, const model::StreamValue& value);
    void SetExpression(PF_ParamIndex index, model::Expression expression, std::string source = {});

    // An arbitrary-data parameter's value from its flattened bytes, through
    // the plug-in's unflatten. The plug-in's compare decides whether it
    // differs from the value before; only then it replaces it (the old one
    // disposed) and counts as a change. Returns whether it changed;
    // std::invalid_argument when the parameter is not of that type or the
    // plug-in refuses the bytes.
    bool SetArbitrary(PF_ParamIndex index, const FlatBytes& bytes);
    // The value's flattened bytes and the plug-in's text of it; none when
    // the plug-in fails.
    std::optional<FlatBytes> FlatArbitrary(PF_ParamIndex index);
    std::optional<std::string> PrintArbitrary(PF_ParamIndex index);
    // The layer the input (0) or a layer parameter names at layer time
    // `time`; null for none.
    const model::Layer* ChosenLayer(PF_ParamIndex index, A_long time) const;

    ParamUi& ui(PF_ParamIndex index) { return ui_.at(static_cast<std::size_t>(index)); }
    const ParamUi& ui(PF_ParamIndex index) const { return ui_.at(static_cast<std::size_t>(index)); }

    PF_Handle sequence_data() const { return sequence_data_; }
    void set_sequence_data(PF_Handle handle) { sequence_data_ = handle; }

    // The input layer's image (8 bits, the layer's size at the render
    // resolution until replaced) and the output image of the commands
    // (null until the first command after the input was set). Their pixels
    // are made as a render checks them out.
    World& input() { return *input_; }
    void SetInput(A_long width, A_long height, PF_PixelFormat format);
    // What the input shows when its pixels are made for a render: the
    // layer's pixels or the effect before this one's output, painted by
    // `paint`; none leaves them cleared.
    void SetInputSource(std::function<void(PF_EffectWorld&)> paint) { input_source_ = std::move(paint); }
    World* output() { return output_.get(); }
    // The output image, made like the input when there is none yet.
    World& OutputWorld();
    // The output image with its pixels, for the next effect of a chain; a
    // fresh one without pixels takes its place.
    std::unique_ptr<World> TakeOutput();

    // Commands.
    Reply Send(PF_Cmd cmd, void* extra = nullptr, PF_InFlags in_flags = PF_InFlag_NONE);
    // As a saved project is written and opened again: the arbitrary-data
    // values flattened with the sequence data, and made again from those
    // bytes at the resetup.
    // `in_flags` PF_InFlag_PROJECT_IS_RENDER_ONLY for the copy of an
    // instance that the render thread works with (from CC 2015 on).
    Reply SequenceResetup(PF_InFlags in_flags = PF_InFlag_NONE);
    Reply SequenceFlatten();
    Reply UserChangedParam(PF_ParamIndex index);
    Reply UpdateParamsUi() { return Send(PF_Cmd_UPDATE_PARAMS_UI); }
    // After a user changed parameter `index`: USER_CHANGED_PARAM only when
    // the parameter was added with PF_ParamFlag_SUPERVISE, then
    // UPDATE_PARAMS_UI when the effect asked for it in its global setup.
    // Returns the replies of the commands sent.
    std::vector<Reply> TellUserChanged(PF_ParamIndex index);
    // After a command: a value the plug-in changed in the parameter array is
    // taken (at the current time) in USER_CHANGED_PARAM with
    // PF_ChangeFlag_CHANGED_VALUE; any other change is not, and is named.
    void TakeChangedValues(PF_Cmd cmd, const std::vector<PF_ParamDef>& handed,
                           const std::vector<PF_ParamDef>& returned);
    // A frame at layer time `time` (which becomes the project's current
    // time). An effect with smart render: SMART_PRE_RENDER then, if it
    // succeeded, SMART_RENDER, then the plug-in's delete_pre_render_data_func,
    // as the host calls it once the frame is done. Any other: FRAME_SETUP,
    // RENDER with the input and output images, FRAME_SETDOWN. This
    // instance only: Project::RenderFrame renders the layer.
    FrameReply Render(A_long time);

    // --- The host side of the plug-in's callbacks. ---
    PF_Err AddParam(PF_ParamIndex index, const PF_ParamDef& def);
    void CheckParamCount(A_long declared_by_plugin);
    // An arbitrary-data value is checked out as the plug-in's copy of it,
    // which checkin disposes.
    PF_Err CheckoutParam(PF_ParamIndex index, A_long time, PF_ParamDef* param);
    void CheckinParam(const PF_ParamDef& param);
    PF_Err UpdateParamUi(PF_ParamIndex index, const PF_ParamDef& def);
    PF_State CurrentState() const;
    PF_Err HasChangedSince(const PF_State& state, PF_ParamIndex index, PF_Boolean* changed) const;
    PF_Err CheckoutLayer(PF_ParamIndex index, A_long checkout_id, PF_CheckoutResult* result);
    PF_Err CheckoutLayerPixels(A_long checkout_id, PF_EffectWorld** pixels);
    PF_Err CheckoutOutput(PF_EffectWorld** output);

    // The parameter array of a command: values at the current time (a
    // failing expression gives the value before it and is recorded).
    std::vector<PF_ParamDef> ParamValues() const;
    // Counts a change of the parameter for PF_HasParamChanged.
    void ParamChanged(PF_ParamIndex index);
    // Disposes the arbitrary-data values the host keeps, once the plug-in
    // has set the instance down.
    void DisposeArbitraryValues();

private:
    // PARAMS_SETUP and SEQUENCE_SETUP, run by the type that makes us.
    void SetUp();
    bool InCommand(PF_Cmd cmd) const;
    FrameReply RenderSmart();
    FrameReply RenderClassic();
    // The image with its pixels, or null with the host told when there is
    // no memory for them.
    PF_EffectWorld* PixelsOf(World& world);
    // The image with its pixels; `paint` fills them when they are just made.
    PF_EffectWorld* PixelsPainted(World& world, const std::function<void(PF_EffectWorld&)>& paint);
    // The input with its pixels, painted from the source when just made.
    PF_EffectWorld* InputPixels();
    // The pixels of the layer parameter `index` at `time`: the input for
    // this effect's own layer, another layer's own pixels (before its
    // effects); null for none. PF_Err_OUT_OF_MEMORY when they cannot be made.
    PF_Err LayerPixels(PF_ParamIndex index, A_long time, PF_EffectWorld** pixels);
    std::vector<Reply> UserChange(PF_ParamIndex index, const model::StreamValue& value);
    PF_Err AddArbitrary(PF_ParamDef& def);
    PF_ParamDef& ArbitraryDefinition(PF_ParamIndex index);
    // The image of the layer the input (0) or a layer parameter names at
    // layer time `time`; null for none.
    World* LayerImage(PF_ParamIndex index, A_long time) const;
    // The pixels of every layer parameter's image, for a classic render;
    // false with the host told when there is no memory for them.
    bool LayerParamPixels();

    Host& host_;
    EffectType& type_;
    A_long serial_;
    model::Layer& layer_;
    model::Effect& effect_;
    std::vector<Reply> setup_replies_;
    std::vector<PF_ParamDef> params_;
    std::vector<ParamUi> ui_;
    std::deque<std::string> texts_;  // copies of the plug-in's popup and checkbox texts
    // The parameter state: a change counter and, per parameter, the count
    // of its last change.
    A_long changes_ = 0;
    std::vector<A_long> changed_at_;
    PF_Handle sequence_data_ = nullptr;
    std::unique_ptr<World> input_;
    std::function<void(PF_EffectWorld&)> input_source_;
    std::unique_ptr<World> output_;
    std::map<A_long, PF_ParamIndex> layer_checkouts_;
    // The images of the other layers that layer parameters chose, made as
    // a parameter first names the layer.
    mutable std::map<const model::Layer*, std::unique_ptr<World>> layer_images_;
    // The arbitrary-data values flattened by the last SEQUENCE_FLATTEN.
    std::map<PF_ParamIndex, FlatBytes> flat_arbitrary_;
    std::map<const void*, std::unique_ptr<CheckedOutPath>> checked_out_paths_;

    friend class EffectType;
};

}  // namespace knotwell::host
