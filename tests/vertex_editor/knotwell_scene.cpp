/*
 * Builds a headless host with only the Knotwell library loaded, one 200 by 100 layer ten ticks
 * long, and Knotwell applied to it. Tests write controls through the project rather than the
 * plug-in, and read controls and mask outlines back at the layer's current time. `PreRender` sends
 * a single smart pre-render and frees its record itself. `Finish` shuts the host down and returns
 * its leak report, so it is called last.
 */
#include "tests/vertex_editor/knotwell_scene.h"

#include <stdexcept>

#include "headless_host/driving/callbacks.h"
#include "tests/support/plugins.h"

namespace knotwell::test {

// Every component depends on i, so a mismatch shows which vertex and field moved. For example, i =
// 1 gives (11, 22) with in tangent (2, -2) and out tangent (-3, 5). A count of 0 gives an outline
// with no vertices.
model::MaskOutline Outline(int count, bool open) {
    model::MaskOutline outline;
    outline.open = open;
    for (int i = 0; i < count; ++i) {
        outline.vertices.push_back({10.0 * i + 1, 20.0 * i + 2, i + 1.0, -2, -3, i + 4.0});
    }
    return outline;
}

KnotwellScene::KnotwellScene(host::Generation generation, std::optional<host::InterfaceVersion> release)
    : host_(generation) {
    // The release is chosen before the library is loaded and applied, so the host plays it from
    // the plug-in's first call.
    host_.AskRelease(release);
    host_.Load(PluginPath("Knotwell", generation));
    layer_ = &project().AddLayer({.name = "Solid", .width = 200, .height = 100, .duration = 10});
    fx_ = &project().ApplyEffect(*layer_, "Knotwell");
}

model::Mask& KnotwellScene::AddMask(const model::MaskOutline& outline, bool roto_bezier) {
    return project().AddMask(*layer_, outline, roto_bezier);
}

// Writes at the layer's current time through the project, not through the plug-in. Any status
// other than kOk becomes an exception naming the control's index.
void KnotwellScene::Set(PF_ParamIndex index, const model::StreamValue& value) {
    if (project().SetValue(fx_->Target(index), project().LayerTimeNow(*layer_), value) != model::StreamStatus::kOk) {
        throw std::invalid_argument("control " + std::to_string(index) + " refuses the value");
    }
}

// Sets all twelve controls in index order, so "ON" is written last. A refused value throws and
// leaves the controls before it already set.
void KnotwellScene::Apply(const Controls& c) {
    Set(kKnotwellIndex, c.index);
    Set(kKnotwellNo, c.no);
    Set(kKnotwellPoint, c.point);
    Set(kKnotwellCoordinate, c.coordinate);
    Set(kKnotwellTanIn, c.tan_in);
    Set(kKnotwellTanOut, c.tan_out);
    Set(kKnotwellTanInRadius, c.in_radius);
    Set(kKnotwellTanInAngle, c.in_angle);
    Set(kKnotwellTanOutRadius, c.out_radius);
    Set(kKnotwellTanOutAngle, c.out_angle);
    Set(kKnotwellSymmetric, c.symmetric);
    Set(kKnotwellOn, c.on);
}

// std::get throws if the control holds a point rather than a number; `Point` below is the reverse
// case.
double KnotwellScene::Number(PF_ParamIndex index) {
    return std::get<double>(fx_->Control(index, project().LayerTimeNow(*layer_)));
}

AEGP_TwoDVal KnotwellScene::Point(PF_ParamIndex index) {
    return std::get<AEGP_TwoDVal>(fx_->Control(index, project().LayerTimeNow(*layer_)));
}

model::MaskOutline KnotwellScene::OutlineOf(std::size_t mask) {
    return std::get<model::MaskOutline>(layer_->masks.at(mask).outline.ValueAt(project().LayerTimeNow(*layer_)));
}

PreRenderReply KnotwellScene::PreRender() {
    const PF_EffectWorld& in = fx_->input().effect_world();
    PF_PreRenderInput input{};
    // Requests the whole input, so a 200 by 100 layer asks for {0, 0, 200, 100}.
    input.output_request.rect = {0, 0, in.width, in.height};
    input.output_request.channel_mask = 0xF;
    input.bitdepth = 8;
    PreRenderReply result;
    PF_PreRenderExtra extra{&input, &result.output, &host::PreRenderCallbacks()};
    result.reply = fx_->Send(PF_Cmd_SMART_PRE_RENDER, &extra);
    // Read before the release below, which frees the record.
    result.record_set = result.output.pre_render_data != nullptr;
    if (result.output.delete_pre_render_data_func) {
        result.output.delete_pre_render_data_func(result.output.pre_render_data);
    }
    // Cleared so the returned output holds no pointer to the freed record.
    result.output.pre_render_data = nullptr;
    return result;
}

std::string KnotwellScene::Finish() {
    // Shutdown comes first so the report also covers what is freed during shutdown.
    host_.Shutdown();
    return host_.LeakReport();
}

}  // namespace knotwell::test
