#include "headless_host/check/lifecycle.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "headless_host/check/check_library.h"
#include "headless_host/driving/effect_type.h"
#include "headless_host/pixels/layer_image.h"
#include "headless_host/releases.h"
#include "headless_host/suites/call_arguments.h"

namespace knotwell::check {
namespace {

using Rendering = std::function<void(const std::optional<RenderSettings>&)>;

struct Size {
    A_long width;
    A_long height;
};

// The smallest image, an ordinary one and one of odd sides, whose rows are
// no multiple of any alignment.
constexpr Size kSizes[] = {{1, 1}, {64, 48}, {333, 199}};

// The depths an effect declares: 8 bits always, 16 with
// PF_OutFlag_DEEP_COLOR_AWARE, float only with PF_OutFlag2_FLOAT_COLOR_AWARE
// and smart rendering, the only way a host hands out float images.
std::vector<PF_PixelFormat> DeclaredDepths(const PF_OutData& declared) {
    std::vector<PF_PixelFormat> depths = {PF_PixelFormat_ARGB32};
    if ((declared.out_flags & PF_OutFlag_DEEP_COLOR_AWARE) != 0) depths.push_back(PF_PixelFormat_ARGB64);
    constexpr PF_OutFlags2 float_smart = PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_SUPPORTS_SMART_RENDER;
    if ((declared.out_flags2 & float_smart) == float_smart) depths.push_back(PF_PixelFormat_ARGB128);
    return depths;
}

const char* DepthText(PF_PixelFormat depth) {
    switch (depth) {
        case PF_PixelFormat_ARGB64:
            return "16 bits";
        case PF_PixelFormat_ARGB128:
            return "32 bits float";
        default:
            return "8 bits";
    }
}

// A control's range and default, in the units a user sets it in.
struct Range {
    double low, high, dephault;
};

constexpr double kFixed = PF_Fixed_ONE;

std::optional<Range> RangeOf(const PF_ParamDef& def) {
    switch (def.param_type) {
        case PF_Param_SLIDER:
            return Range{1.0 * def.u.sd.valid_min, 1.0 * def.u.sd.valid_max, 1.0 * def.u.sd.dephault};
        case PF_Param_FIX_SLIDER:
            return Range{def.u.fd.valid_min / kFixed, def.u.fd.valid_max / kFixed, def.u.fd.dephault / kFixed};
        case PF_Param_FLOAT_SLIDER:
            return Range{def.u.fs_d.valid_min, def.u.fs_d.valid_max, def.u.fs_d.dephault};
        case PF_Param_ANGLE:
            if (def.u.ad.valid_min >= def.u.ad.valid_max) return std::nullopt;  // no range declared
            return Range{def.u.ad.valid_min / kFixed, def.u.ad.valid_max / kFixed, def.u.ad.dephault / kFixed};
        case PF_Param_CHECKBOX:
            return Range{0, 1, def.u.bd.dephault ? 1.0 : 0.0};
        case PF_Param_POPUP:
            return Range{1, 1.0 * def.u.pd.num_choices, 1.0 * def.u.pd.dephault};
        default:
            return std::nullopt;
    }
}

// Every control with a range at one end of it (or its default), as a
// script sets them: the check is of the renders, not of the UI commands.
void SetEveryControl(host::EffectInstance& instance, double Range::*end) {
    for (PF_ParamIndex index = 1; index < instance.num_params(); ++index) {
        if (const std::optional<Range> range = RangeOf(instance.Definition(index)))
            instance.SetNumber(index, (*range).*end);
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
        host::PaintLayerPixels(model::PatternPixels{}, input.width, input.height, *world->WithPixels());
    }
    return world->effect_world();
}

std::string Joined(std::initializer_list<double> numbers) {
    std::string text;
    for (const double number : numbers) text += (text.empty() ? "" : ",") + host::NumberText(number);
    return text;
}

// "Amount 5, Mode 1, Center 32,24": each control with a value as the
// render will check it out.
std::string ControlsText(const host::EffectInstance& instance) {
    std::string text;
    for (PF_ParamIndex index = 1; index < instance.num_params(); ++index) {
        const PF_ParamDef& def = instance.Definition(index);
        switch (def.param_type) {
            case PF_Param_SLIDER:
            case PF_Param_FIX_SLIDER:
            case PF_Param_FLOAT_SLIDER:
            case PF_Param_ANGLE:
            case PF_Param_CHECKBOX:
            case PF_Param_POPUP:
            case PF_Param_POINT:
            case PF_Param_POINT_3D:
            case PF_Param_COLOR:
                break;
            default:
                continue;
        }
        std::string value;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, double>)
                    value = Joined({v});
                else if constexpr (std::is_same_v<V, AEGP_TwoDVal>)
                    value = Joined({v.x, v.y});
                else if constexpr (std::is_same_v<V, AEGP_ThreeDVal>)
                    value = Joined({v.x, v.y, v.z});
                else if constexpr (std::is_same_v<V, AEGP_ColorVal>)
                    value = Joined({v.redF, v.greenF, v.blueF});
            },
            instance.Control(index, 0));
        if (value.empty()) continue;
        // A control without a name by its index.
        const std::string name = def.name[0] != '\0' ? def.name : "#" + std::to_string(index);
        text += (text.empty() ? "" : ", ") + name + " " + value;
    }
    return text;
}

// A frame of `size` and `depth` with the test pattern as the input, told
// first; false when it failed.
bool Rendered(host::EffectInstance& instance, Size size, PF_PixelFormat depth, const Rendering& rendering) {
    instance.SetInput(size.width, size.height, depth);
    if (rendering) {
        rendering(RenderSettings{std::to_string(size.width) + "x" + std::to_string(size.height), DepthText(depth),
                                 ControlsText(instance)});
    }
    instance.SetInputSource([](PF_EffectWorld& input) { host::CopyWorld(&Pattern(input), &input, nullptr, nullptr); });
    return instance.Render(0).err() == PF_Err_NONE;
}

// As far as `level` goes, until a command fails: flatten and resetup,
// every size at every depth with the controls at their defaults, every
// control at its low end and at its high end, and a frame at half
// resolution.
void Use(host::Host& host, host::EffectInstance& instance, int level, const Rendering& rendering) {
    if (level < kRenderLevel) return;
    if (level >= kFlattenLevel) {
        if (instance.SequenceFlatten().err != PF_Err_NONE) return;
        // From CC 2015 the renders work on a copy of the instance, set up
        // again for them alone; nothing after this resetup is a UI command.
        const bool render_only = instance.type().release() >= host::kRenderThreadFrom;
        if (instance.SequenceResetup(render_only ? PF_InFlag_PROJECT_IS_RENDER_ONLY : PF_InFlag_NONE).err !=
            PF_Err_NONE) {
            return;
        }
    }
    for (const PF_PixelFormat depth : DeclaredDepths(instance.type().setup_out())) {
        for (const Size size : kSizes) {
            if (!Rendered(instance, size, depth, rendering)) return;
        }
    }
    if (level < kControlsLevel) return;
    const Size ordinary = kSizes[1];
    for (const auto end : {&Range::low, &Range::high, &Range::dephault}) {
        SetEveryControl(instance, end);
        if (end != &Range::dephault && !Rendered(instance, ordinary, PF_PixelFormat_ARGB32, rendering)) return;
    }
    model::Composition& comp = host.project().composition();
    comp.downsample_x = comp.downsample_y = {1, 2};
    Rendered(instance, {ordinary.width / 2, ordinary.height / 2}, PF_PixelFormat_ARGB32, rendering);
    comp.downsample_x = comp.downsample_y = {1, 1};
}

}  // namespace

void LiveThrough(host::Host& host, const std::filesystem::path& library, int level, const Rendering& rendering) {
    host::EffectType& type = host.Load(library);
    if (type.GlobalSetup().err == PF_Err_NONE && level >= kInstanceLevel) {
        host::EffectInstance& instance = type.NewInstance();
        if (type.WithdrawIfSetupFailed(instance) == PF_Err_NONE) {
            Use(host, instance, level, rendering);
            if (rendering) rendering(std::nullopt);
            type.DeleteInstance(instance);
        }
    }
    type.GlobalSetdown();
    host.Shutdown();
}

}  // namespace knotwell::check
