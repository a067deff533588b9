#include "frame/layer_instances.h"

namespace knotwell {

PF_Err ForEachActiveInstance(const ActionContext& action, AEGP_InstalledEffectKey key, UnreadableKey unreadable,
                             const VisitInstance& visit, const std::function<bool()>& done) {
    const AEGP_EffectSuite3* effects = action.suites.EffectSuite3();
    A_long count = 0;
    PF_Err err = effects->AEGP_GetLayerNumEffects(action.layer, &count);
    for (AEGP_EffectIndex i = 0; !err && i < count && !(done && done()); ++i) {
        EffectRef effect(effects->AEGP_DisposeEffect);
        AEGP_EffectFlags flags = AEGP_EffectFlags_NONE;
        bool instance = false;
        err = effects->AEGP_GetLayerEffectByIndex(action.plugin_id, action.layer, i, effect.out());
        if (!err) err = effects->AEGP_GetEffectFlags(effect.get(), &flags);
        if (!err && (flags & AEGP_EffectFlags_ACTIVE)) {
            AEGP_InstalledEffectKey found = AEGP_InstalledEffectKey_NONE;
            const PF_Err key_err = effects->AEGP_GetInstalledKeyFromLayerEffect(effect.get(), &found);
            if (key_err && unreadable == UnreadableKey::kFails) err = key_err;
            instance = !key_err && found == key;
        }
        if (!err && instance) err = visit(effect.get(), i);
        KeepFirst(err, effect.Release());
    }
    return err;
}

}  // namespace knotwell
