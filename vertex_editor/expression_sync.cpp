#include "vertex_editor/expression_sync.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/aegp_refs.h"
#include "frame/layer_instances.h"
#include "frame/memory_text.h"
#include "frame/param_values.h"
#include "vertex_editor/params.h"
#include "vertex_editor/path_expression.h"
#include "vertex_editor/vertex_drivers.h"

namespace knotwell {
namespace {

using MaskDrivers = std::vector<std::vector<PathDriver>>;

constexpr A_char kUserExpressionMessage[] =
    "The mask this Knotwell addresses has an expression of its own, so Knotwell leaves the mask as it is.";

A_long Whole(double value) { return static_cast<A_long>(std::lround(value)); }

// Adds the instance to the drivers of the mask it addresses, if it is
// switched on; "Index" past the last mask addresses the last one, as the
// link pulls it.
PF_Err ConsiderInstance(const ActionContext& action, AEGP_EffectRefH effect, MaskDrivers& masks) {
    constexpr PF_ParamIndex kChoice[] = {kKnotwellIndex, kKnotwellNo, kKnotwellCoordinate, kKnotwellSymmetric,
                                         kKnotwellOn};
    std::array<AEGP_StreamVal2, kKnotwellParamCount> raw{};
    PF_Err err = ReadParams(action.suites, action.plugin_id, effect, action.now, true, kChoice, raw);
    const A_long index = Whole(raw[kKnotwellIndex].one_d);
    if (err || raw[kKnotwellOn].one_d == 0.0 || index < 0 || masks.empty()) return err;
    PathDriver driver{u"", std::max<A_long>(0, Whole(raw[kKnotwellNo].one_d)), Whole(raw[kKnotwellCoordinate].one_d),
                      raw[kKnotwellSymmetric].one_d != 0.0};
    err = InstanceName(action, effect, &driver.name);
    if (!err) masks[std::min<std::size_t>(static_cast<std::size_t>(index), masks.size() - 1)].push_back(driver);
    return err;
}

// Writes the mask's expression for `drivers`, or removes Knotwell's when
// there are none; the text is set only when it differs.
PF_Err SyncMask(const ActionContext& action, A_long mask_index, const std::vector<PathDriver>& drivers,
                bool* left_alone) {
    SuiteHandler& suites = action.suites;
    const suite::Stream* streams = suites.StreamSuite();
    const AEGP_MemorySuite1* memory = suites.MemorySuite();
    MaskRef mask(suites.LayerMaskSuite()->AEGP_DisposeMask);
    StreamRef path(streams->AEGP_DisposeStream);
    AEGP_MemHandle text = nullptr;
    std::u16string current;
    PF_Err err = suites.LayerMaskSuite()->AEGP_GetLayerMaskByIndex(action.layer, mask_index, mask.out());
    if (!err) err = streams->AEGP_GetNewMaskStream(action.plugin_id, mask.get(), AEGP_MaskStream_OUTLINE, path.out());
    if (!err) err = streams->AEGP_GetExpression(action.plugin_id, path.get(), &text);
    if (!err) err = TakeText(memory, text, &current);
    *left_alone = !err && !IsOwnPathExpression(current) && !drivers.empty();
    if (!err && IsOwnPathExpression(current)) {
        A_Boolean roto_bezier = false;
        if (!drivers.empty()) err = suites.LayerMaskSuite()->AEGP_GetMaskIsRotoBezier(mask.get(), &roto_bezier);
        const std::u16string wanted = drivers.empty() ? std::u16string() : PathExpression(drivers, roto_bezier != 0);
        if (!err && wanted != current) {
            err = streams->AEGP_SetExpression(action.plugin_id, path.get(),
                                              reinterpret_cast<const A_UTF16Char*>(wanted.c_str()));
        }
    }
    KeepFirst(err, path.Release());
    KeepFirst(err, mask.Release());
    return err;
}

// The drivers of mask `mask_index` that the expression carries: the first
// for each vertex. Those passed over go into the report with their winner.
std::vector<PathDriver> FirstPerVertex(A_long mask_index, const std::vector<PathDriver>& drivers, SyncReport* report) {
    std::vector<PathDriver> first;
    for (const PathDriver& driver : drivers) {
        const auto winner = std::ranges::find(first, driver.vertex, &PathDriver::vertex);
        if (winner == first.end()) {
            first.push_back(driver);
        } else {
            report->passed_over.push_back({mask_index, driver.vertex, driver.name, winner->name});
        }
    }
    return first;
}

}  // namespace

PF_Err SyncPathExpressions(const ActionContext& action, AEGP_InstalledEffectKey knotwell, SyncReport* report) {
    A_long mask_count = 0;
    PF_Err err = action.suites.LayerMaskSuite()->AEGP_GetLayerNumMasks(action.layer, &mask_count);
    MaskDrivers masks(static_cast<std::size_t>(std::max<A_long>(0, mask_count)));
    if (!err) {
        err = ForEachActiveInstance(
            action, knotwell, UnreadableKey::kFails,
            [&](AEGP_EffectRefH instance, AEGP_EffectIndex) { return ConsiderInstance(action, instance, masks); });
    }
    for (A_long m = 0; !err && m < mask_count; ++m) {
        bool alone = false;
        err = SyncMask(action, m, FirstPerVertex(m, masks[static_cast<std::size_t>(m)], report), &alone);
        if (alone) report->left_alone.push_back(m);
    }
    return err;
}

PF_Err SyncOwnLayer(SuiteHandler& suites, const PF_InData* in_data, AEGP_PluginID plugin_id, A_long own_index,
                    OwnSyncOutcome* outcome) {
    *outcome = OwnSyncOutcome{};
    EffectRef self(suites.EffectSuite3()->AEGP_DisposeEffect);
    AEGP_LayerH layer = nullptr;
    A_long mask_count = 0;
    AEGP_InstalledEffectKey knotwell = AEGP_InstalledEffectKey_NONE;
    SyncReport report;
    PF_Err err = FindOwnLayer(suites, in_data, plugin_id, self, &layer, &mask_count);
    if (!err) err = suites.EffectSuite3()->AEGP_GetInstalledKeyFromLayerEffect(self.get(), &knotwell);
    const ActionContext action{suites,     in_data, plugin_id,
                               self.get(), layer,   A_Time{in_data->current_time, in_data->time_scale}};
    if (!err) err = SyncPathExpressions(action, knotwell, &report);
    if (!err && own_index == kOwnIndexFromStreams) {
        constexpr PF_ParamIndex kChoice[] = {kKnotwellIndex, kKnotwellOn};
        std::array<AEGP_StreamVal2, kKnotwellParamCount> raw{};
        err = ReadParams(suites, plugin_id, self.get(), action.now, true, kChoice, raw);
        own_index = raw[kKnotwellOn].one_d != 0.0 ? Whole(raw[kKnotwellIndex].one_d) : -1;
    }
    if (!err && own_index >= 0 && mask_count > 0) {
        const A_long own_mask = std::min(own_index, mask_count - 1);
        outcome->left_alone = std::ranges::find(report.left_alone, own_mask) != report.left_alone.end();
        // The own instance is known among those passed over by its name,
        // read only when some instance of its mask was passed over.
        std::u16string own;
        const auto of_mask = [&](const LeftVertex& p) { return p.mask == own_mask; };
        if (std::ranges::any_of(report.passed_over, of_mask)) err = InstanceName(action, self.get(), &own);
        for (const LeftVertex& passed : report.passed_over) {
            if (!err && of_mask(passed) && passed.name == own) outcome->passed = passed;
        }
    }
    KeepFirst(err, self.Release());
    return err;
}

void ShowOwnSyncOutcome(const PF_InData* in_data, PF_OutData* out_data, const OwnSyncOutcome& outcome) {
    if (outcome.left_alone) {
        in_data->utils->ansi.strcpy(out_data->return_msg, kUserExpressionMessage);
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    } else if (!outcome.passed.winner.empty()) {
        WriteLeftToNotice(in_data, out_data, outcome.passed);
    }
}

}  // namespace knotwell
