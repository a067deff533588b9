#include "headless_host/check/lifecycle.h"

#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "headless_host/driving/effect_type.h"
#include "headless_host/pixels/layer_image.h"

namespace knotwell::check {
namespace {

struct Size {
    A_long width;
    A_long height;
};

// The smallest image, an ordinary one and one of odd sides, whose rows are
// no multiple of any alignment.
constexpr Size kSizes[] = {{1, 1}, {64, 48}, {333, 199}};
constexpr PF_PixelFormat kDepths[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128};

// A control's range and default, in the units a user sets it in.
struct Range {
    double low, high, dephault;
};

constexpr double kFixed = PF_Fixed_ONE;

std::optional<Range> RangeOf(const PF_ParamDef& def) {
    switch (def.param_type) {
        case PF_Param_SLIDER: return Range{1.0 * def.u.sd.valid_min, 1.0 * def.u.sd.valid_max, 1.0 * def.u.sd.dephault};
        case PF_Param_FIX_SLIDER:
            return Range{def.u.fd.valid_min / kFixed, def.u.fd.valid_max / kFixed, def.u.fd.dephault / kFixed};
        case PF_Param_FLOAT_SLIDER: return Range{def.u.fs_d.valid_min, def.u.fs_d.valid_max, def.u.fs_d.dephault};
        case PF_Param_ANGLE:
            if (def.u.ad.valid_min >= def.u.ad.valid_max) return std::nullopt;  // no range declared
            return Range{def.u.ad.valid_min / kFixed, def.u.ad.valid_max / kFixed, def.u.ad.dephault / kFixed};
        case PF_Param_CHECKBOX: return Range{0, 1, def.u.bd.dephault ? 1.0 : 0.0};
        case PF_Param_POPUP: return Range{1, 1.0 * def.u.pd.num_choices, 1.0 * def.u.pd.dephault};
        default: return std::nullopt;
    }
}

// Every control with a range at one end of it (or its default), as a
// script sets them: the check is of the renders, not of the UI commands.
void SetEveryControl(host::EffectInstance& instance, double Range::*end) {
    for (PF_ParamIndex index = 1; index < instance.num_params(); ++index) {
        if (const std::optional<Range> range = RangeOf(instance.Definition(index))) instance.SetNumber(index, (*range).*end);
    }
}

// The test pattern at an input's size and depth, painted once: a check at
// a high level renders the same inputs some thousand times.
const PF_EffectWorld& Pattern(const PF_EffectWorld& input) {
    static std::map<std::tuple<A_long, A_long, PF_PixelFormat>, std::unique_ptr<host::World>> painted;
    const PF_PixelFormat format = host::PixelFormatOf(&input).value_or(PF_PixelFormat_ARGB32);
    std::unique_ptr<host::World>& world = painted[{input.width, input.height, format}];
    if (!world) {
        world = std::make_unique<host::World>(input.width, input.height, format);
        host::PaintLayerPixels(project::PatternPixels{}, input.width, input.height, *world->WithPixels());
    }
    return world->effect_world();
}

// A frame with the test pattern as the input; false when it failed.
bool Rendered(host::EffectInstance& instance) {
    instance.SetInputSource([](PF_EffectWorld& input) { host::CopyWorld(&Pattern(input), &input, nullptr, nullptr); });
    return instance.Render(0).err() == PF_Err_NONE;
}

// Flatten, resetup and the renders, until one fails: every size at every
// depth with the controls at their defaults, every control at its low end and at its high end, and a
// frame at half resolution.
void Use(host::Host& host, host::EffectInstance& instance) {
    if (instance.SequenceFlatten().err != PF_Err_NONE) return;
    if (instance.SequenceResetup().err != PF_Err_NONE) return;
    for (const PF_PixelFormat depth : kDepths) {
        for (const Size size : kSizes) {
            instance.SetInput(size.width, size.height, depth);
            if (!Rendered(instance)) return;
        }
    }
    const Size ordinary = kSizes[1];
    instance.SetInput(ordinary.width, ordinary.height, PF_PixelFormat_ARGB32);
    for (const auto end : {&Range::low, &Range::high, &Range::dephault}) {
        SetEveryControl(instance, end);
        if (end != &Range::dephault && !Rendered(instance)) return;
    }
    project::Composition& comp = host.project().composition();
    comp.downsample_x = comp.downsample_y = {1, 2};
    instance.SetInput(ordinary.width / 2, ordinary.height / 2, PF_PixelFormat_ARGB32);
    Rendered(instance);
    comp.downsample_x = comp.downsample_y = {1, 1};
}

}  // namespace

void LiveThrough(host::Host& host, const std::filesystem::path& library) {
    host::EffectType& type = host.Load(library);
    if (type.GlobalSetup().err == PF_Err_NONE) {
        host::EffectInstance& instance = type.NewInstance();
        if (type.WithdrawIfSetupFailed(instance) == PF_Err_NONE) {
            Use(host, instance);
            type.DeleteInstance(instance);
        }
    }
    type.GlobalSetdown();
    host.Shutdown();
}

}  // namespace knotwell::check
