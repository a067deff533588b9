/*
 * Turns a step's effect reference into the live instance the project keeps for it. A position
 * indexes the layer's effect list directly, while a name is looked up through the project. Either
 * way, a failed lookup throws RunError at the given path.
 */
#include "headless_host/application/instance_ref.h"

#include <variant>

#include "headless_host/application/run_error.h"

namespace knotwell::application {

host::EffectInstance& FindInstance(host::Project& project, model::Layer& layer, const project_file::EffectRef& ref,
                                   const std::string& path) {
    const model::Effect* effect = nullptr;
    if (const int* position = std::get_if<int>(&ref)) {
        const auto count = static_cast<int>(layer.effects.size());
        // Position 3 on a layer with 2 effects reports "has 2 effects; positions go from 0 to 1";
        // with no effects the range part is left out.
        if (*position >= count) {
            const std::string positions = count == 0 ? "" : "; positions go from 0 to " + std::to_string(count - 1);
            throw RunError(path, "layer \"" + layer.name + "\" has " + std::to_string(count) +
                                     (count == 1 ? " effect" : " effects") + positions);
        }
        effect = &layer.effects[static_cast<std::size_t>(*position)];
    } else {
        effect = project.EffectNamed(layer, std::get<std::string>(ref));
        if (effect == nullptr) {
            throw RunError(path,
                           "no effect on layer \"" + layer.name + "\" is named \"" + std::get<std::string>(ref) + "\"");
        }
    }
    // A found effect may still have no instance in the project, and is then reported as removed.
    host::EffectInstance* instance = project.InstanceOf(*effect);
    if (instance == nullptr) throw RunError(path, "the effect has been removed");
    return *instance;
}

}  // namespace knotwell::application
