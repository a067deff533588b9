#include "headless_host/driving/effect_type.h"

#include <algorithm>
#include <stdexcept>

#include "headless_host/driving/callbacks.h"
#include "headless_host/driving/host_names.h"
#include "headless_host/evaluation/project.h"
#include "headless_host/host.h"
#include "headless_host/releases.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

// Pushes the command for the callbacks it makes, and pops it on every way out.
class CommandScope {
public:
    CommandScope(Host& host, const Command& command) : host_(host) {
        host_.PushCommand(command);
        host_.ledger().EnterCommand(CommandName(command.cmd));
    }
    ~CommandScope() {
        host_.ledger().LeaveCommand();
        host_.PopCommand();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    Host& host_;
};

// Values of the PF_InData members the plug-ins have no use for: what the
// host would report on a plain machine (quality high, shutter 180 degrees).
constexpr PF_Quality kQualityHigh = 1;
constexpr A_long kSerialNumber = 0x4B570001;
constexpr A_long kWhatCpu = 1;
constexpr A_long kWhatFpu = 1;
constexpr PF_Fixed kShutterAngle = 180 * PF_Fixed_ONE;

}  // namespace

EffectType::EffectType(Host& host, std::unique_ptr<PluginLibrary> library)
    : host_(host), library_(std::move(library)) {}

EffectType::~EffectType() = default;

AEGP_PluginID EffectType::Register(const char* name) {
    if (plugin_id_ == 0) plugin_id_ = host_.NextPluginId();
    registered_name_ = name;
    return plugin_id_;
}

InterfaceVersion EffectType::release() const {
    return ReleaseFor(library_->declared_interface(), host_.asked_release());
}

Reply EffectType::About() { return Send(PF_Cmd_ABOUT, nullptr); }

Reply EffectType::GlobalSetup() {
    if (!set_up_) {
        setup_reply_ = Send(PF_Cmd_GLOBAL_SETUP, nullptr);
        set_up_ = true;
    }
    return setup_reply_;
}

Reply EffectType::GlobalSetdown() {
    while (!instances_.empty()) DeleteInstance(instances_.front());
    if (!set_up_) return {};
    const Reply reply = Send(PF_Cmd_GLOBAL_SETDOWN, nullptr);
    // The legacy plug-ins never release their global block: the host does,
    // at unload. A current plug-in's block still alive here is its leak.
    if (generation() == Generation::kLegacy && host_.handles().IsAlive(global_data_)) {
        host_.handles().Dispose(global_data_, "unload");
    }
    global_data_ = nullptr;
    set_up_ = false;
    return reply;
}

EffectInstance& EffectType::NewInstance(model::Layer& layer, std::string_view instance_name) {
    if (GlobalSetup().err != PF_Err_NONE) {
        throw std::runtime_error(display_name() + ": global setup failed with " + std::to_string(setup_reply_.err) +
                                 host_.RefusalsNote(display_name()));
    }
    model::Effect& effect = layer.effects.emplace_back();
    effect.name = display_name();
    effect.key = host_.KeyOf(*this);
    host_.project().NameNewEffect(layer, effect, instance_name);
    EffectInstance& instance = instances_.emplace_back(host_, *this, host_.NextSerial(), layer, effect);
    instance.SetUp();
    return instance;
}

EffectInstance& EffectType::NewInstance() { return NewInstance(host_.project().DefaultLayer()); }

Reply EffectType::DeleteInstance(EffectInstance& instance) {
    const Reply reply = instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.DisposeArbitraryValues();
    // The first match, not a walk of the whole list: setting down every
    // instance of a type goes front to back.
    const auto found = std::find_if(instances_.begin(), instances_.end(),
                                    [&](const EffectInstance& kept) { return &kept == &instance; });
    if (found != instances_.end()) instances_.erase(found);
    return reply;
}

PF_Err EffectType::WithdrawIfSetupFailed(EffectInstance& instance) {
    for (const Reply& setup : instance.setup_replies()) {
        if (setup.err == PF_Err_NONE) continue;
        const PF_Err failed = setup.err;
        model::Layer& layer = instance.layer();
        DeleteInstance(instance);
        host_.project().RemoveLastEffect(layer);
        return failed;
    }
    return PF_Err_NONE;
}

Reply EffectType::Send(PF_Cmd cmd, void* extra, EffectInstance* instance, PF_InFlags in_flags) {
    const InDataSettings settings = instance ? instance->settings() : InDataSettings{};
    const InterfaceVersion version = release();

    // Every member set as the host sets it, reserved ones zero, so that a
    // plug-in reading the wrong member sees a wrong value.
    PF_InData in{};
    in.inter = InteractCallbacks();
    in.utils = &UtilCallbacks();
    in.effect_ref = instance ? instance->effect_ref() : nullptr;
    in.quality = kQualityHigh;
    in.version = {static_cast<A_short>(version.major), static_cast<A_short>(version.minor)};
    in.serial_num = kSerialNumber;
    in.appl_id = PF_APPL_ID_AE;
    in.what_cpu = kWhatCpu;
    in.what_fpu = kWhatFpu;
    in.current_time = settings.current_time;
    in.time_step = settings.time_step;
    in.total_time = settings.total_time;
    in.local_time_step = settings.time_step;
    in.time_scale = settings.time_scale;
    in.shutter_angle = kShutterAngle;
    in.downsample_x = settings.downsample_x;
    in.downsample_y = settings.downsample_y;
    in.pixel_aspect_ratio = {1, 1};
    in.global_data = global_data_;
    in.pica_basicP = host_.faults().no_basic_suite ? nullptr : &BasicSuite();
    in.in_flags = in_flags;

    std::vector<PF_ParamDef> values;
    PF_LayerDef* output = nullptr;
    if (instance) {
        const PF_EffectWorld& input = instance->input().effect_world();
        in.width = input.width;
        in.height = input.height;
        in.extent_hint = {0, 0, input.width, input.height};
        in.sequence_data = instance->sequence_data();
        values = instance->ParamValues();
        output = instance->OutputWorld().get();
        // A render is handed the input layer's image as the layer parameter.
        if (cmd == PF_Cmd_RENDER) values.front().u.ld = instance->input().effect_world();
    }
    // The change flags are the plug-in's to set.
    for (PF_ParamDef& value : values) value.uu.change_flags = 0;
    const std::vector<PF_ParamDef> handed = values;
    std::vector<PF_ParamDef*> params;
    params.reserve(values.size());
    for (PF_ParamDef& value : values) params.push_back(&value);
    in.num_params = static_cast<A_long>(params.size());

    Reply reply;
    const long first_call = host_.calls().total() + 1;
    {
        CommandScope scope(host_, {cmd, this, instance, &reply.out});
        host_.CommandStarting(cmd, first_call);
        try {
            reply.err = library_->entry_point()(cmd, &in, &reply.out, params.data(), output, extra);
        } catch (...) {
            host_.ledger().RecordFault("EntryPointFunc: an exception left command " + std::to_string(cmd));
            reply.err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
        host_.CloseUndoGroupOfCommand();
    }
    if (instance) {
        CommandScope scope(host_, {cmd, this, instance, &reply.out});
        instance->TakeChangedValues(cmd, handed, values);
    }
    host_.RecordCommand({cmd, display_name(), first_call, host_.calls().total(), reply.err});
    if (!reply.return_msg().empty()) {
        host_.RecordMessage(
            {cmd, std::string(reply.return_msg()), reply.shows_error(), display_name(), in.current_time});
    }

    // Take over the records the plug-in installed.
    switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            global_data_ = reply.out.global_data;
            break;
        case PF_Cmd_PARAMS_SETUP:
            // A failed setup leaves num_params unset.
            if (instance && reply.err == PF_Err_NONE) instance->CheckParamCount(reply.out.num_params);
            break;
        case PF_Cmd_SEQUENCE_SETUP:
        case PF_Cmd_SEQUENCE_RESETUP:
            if (instance) instance->set_sequence_data(reply.out.sequence_data);
            break;
        case PF_Cmd_SEQUENCE_SETDOWN:
            if (instance) instance->set_sequence_data(nullptr);
            break;
        default:
            if (instance && reply.out.sequence_data) instance->set_sequence_data(reply.out.sequence_data);
    }
    return reply;
}

}  // namespace knotwell::host
