#include "baker/drivers.h"

#include "vertex_editor/vertex_drivers.h"

namespace knotwell {
namespace {

// Clears the effect's active flag.
PF_Err SwitchOff(const AEGP_EffectSuite3* effects, AEGP_EffectRefH effect) {
    AEGP_EffectFlags flags = AEGP_EffectFlags_NONE;
    PF_Err err = effects->AEGP_GetEffectFlags(effect, &flags);
    if (!err) err = effects->AEGP_SetEffectFlags(effect, AEGP_EffectFlags_ACTIVE, flags & ~AEGP_EffectFlags_ACTIVE);
    return err;
}

}  // namespace

DriverTable MakeDriverTable(const ActionContext& action, A_long vertex_count) {
    const EffectRef::Dispose dispose = action.suites.EffectSuite3()->AEGP_DisposeEffect;
    const suite::Stream* streams = action.suites.StreamSuite();
    DriverTable drivers;
    if (vertex_count <= 0) return drivers;
    drivers.reserve(static_cast<std::size_t>(vertex_count));
    for (A_long v = 0; v < vertex_count; ++v) drivers.emplace_back(dispose, streams);
    return drivers;
}

PF_Err FindDrivers(const ActionContext& action, AEGP_InstalledEffectKey knotwell, A_long mask_index,
                   DriverTable& drivers, bool* found) {
    *found = false;
    // An effect whose key cannot be read is not taken for an instance.
    return ForEachVertexDriver(action, knotwell, UnreadableKey::kOtherEffect, mask_index,
                               [&](AEGP_EffectRefH, AEGP_EffectIndex index, A_long vertex) -> PF_Err {
                                   // An instance naming a vertex the mask does not have
                                   // drives nothing and is left switched on.
                                   if (vertex < 0 || vertex >= static_cast<A_long>(drivers.size())) {
                                       return PF_Err_NONE;
                                   }
                                   Driver& driver = drivers[static_cast<std::size_t>(vertex)];
                                   if (driver.effect_index < 0) {
                                       driver.effect_index = index;
                                   } else {
                                       driver.yielding.push_back(index);
                                   }
                                   *found = true;
                                   return PF_Err_NONE;
                               });
}

PF_Err ReferToDrivers(const ActionContext& action, DriverTable& drivers) {
    const AEGP_EffectSuite3* effects = action.suites.EffectSuite3();
    PF_Err err = PF_Err_NONE;
    for (std::size_t v = 0; v < drivers.size() && !err; ++v) {
        Driver& driver = drivers[v];
        if (driver.effect_index < 0) continue;
        err = effects->AEGP_GetLayerEffectByIndex(action.plugin_id, action.layer, driver.effect_index,
                                                  driver.ref.out());
        if (!err) err = driver.GetStreams(action);
    }
    return err;
}

PF_Err SwitchOffDrivers(const ActionContext& action, DriverTable& drivers, PF_Err err) {
    const AEGP_EffectSuite3* effects = action.suites.EffectSuite3();
    for (Driver& driver : drivers) {
        KeepFirst(err, driver.ReleaseStreams());
        if (!driver.ref) continue;
        if (!err) err = SwitchOff(effects, driver.ref.get());
        KeepFirst(err, driver.ref.Release());
        for (std::size_t y = 0; y < driver.yielding.size() && !err; ++y) {
            EffectRef yielding(effects->AEGP_DisposeEffect);
            err = effects->AEGP_GetLayerEffectByIndex(action.plugin_id, action.layer, driver.yielding[y],
                                                      yielding.out());
            if (!err) err = SwitchOff(effects, yielding.get());
            KeepFirst(err, yielding.Release());
        }
    }
    return err;
}

}  // namespace knotwell
