#include "headless_host/cli/instance_names.h"

#include <variant>

#include "headless_host/cli/run_error.h"

namespace knotwell::cli {

void InstanceNames::Name(const project::Layer& layer, const project::Effect& effect, std::string name) {
    LayerNames& names = layers_[&layer];
    if (const auto given = names_.find(&effect); given != names_.end()) {
        if (name.empty()) return;
        // The default name makes way for the one given.
        const auto entry = names.effects.find(given->second);
        if (entry != names.effects.end() && entry->second == &effect) names.effects.erase(entry);
    }
    if (name.empty()) {
        // The first of "Knotwell", "Knotwell 2", ... that no effect has.
        int& number = names.next_number.try_emplace(effect.name, 1).first->second;
        for (;; ++number) {
            name = number == 1 ? effect.name : effect.name + " " + std::to_string(number);
            if (!names.effects.contains(name)) break;
        }
        ++number;
    }
    names.effects.try_emplace(name, &effect);
    names_[&effect] = std::move(name);
}

// The effects of a layer only grow at its end (the maker applies after the
// others): those named before are not looked at again.
void InstanceNames::NameNew(const project::Layer& layer) {
    for (std::size_t& i = layers_[&layer].named; i < layer.effects.size(); ++i) {
        if (!names_.contains(&layer.effects[i])) Name(layer, layer.effects[i], "");
    }
}

host::InstanceNamer InstanceNames::Namer() {
    return [this](const project::Layer& layer, const project::Effect& effect) {
        NameNew(layer);
        return Of(effect);
    };
}

const project::Effect* InstanceNames::Find(const project::Layer& layer, std::string_view name) const {
    const auto names = layers_.find(&layer);
    if (names == layers_.end()) return nullptr;
    const auto found = names->second.effects.find(std::string(name));
    return found == names->second.effects.end() ? nullptr : found->second;
}

host::EffectInstance& FindInstance(host::Project& project, project::Layer& layer, const InstanceNames& names,
                                   const project_file::EffectRef& ref, const std::string& path) {
    const project::Effect* effect = nullptr;
    if (const int* position = std::get_if<int>(&ref)) {
        const auto count = static_cast<int>(layer.effects.size());
        if (*position >= count) {
            const std::string positions =
                count == 0 ? "" : "; positions go from 0 to " + std::to_string(count - 1);
            throw RunError(path, "layer \"" + layer.name + "\" has " + std::to_string(count) +
                                     (count == 1 ? " effect" : " effects") + positions);
        }
        effect = &layer.effects[static_cast<std::size_t>(*position)];
    } else {
        effect = names.Find(layer, std::get<std::string>(ref));
        if (effect == nullptr) {
            throw RunError(path, "no effect on layer \"" + layer.name + "\" is named \"" +
                                     std::get<std::string>(ref) + "\"");
        }
    }
    host::EffectInstance* instance = project.InstanceOf(*effect);
    if (instance == nullptr) throw RunError(path, "the effect has been removed");
    return *instance;
}

}  // namespace knotwell::cli
