/*
 * Keeps, per layer, two indexes that must stay in step: from each effect to its name and order,
 * and from each name to the effects holding it, sorted top to bottom. Index and Unindex are the
 * only code that changes both, and Add, Rename and Remove go through them; Of and Find only read.
 * A layer's entry is made on its first Add or Rename. Orders come from a per-layer counter that
 * only grows, so a later effect always sorts below earlier ones.
 */
#include "headless_host/evaluation/instance_names.h"

#include <algorithm>

namespace knotwell::host {

std::optional<std::string> InstanceNameProblem(std::string_view name) {
    if (name.empty()) return "an effect's name cannot be empty";
    // Every byte of UTF-8 but a continuation byte begins a character.
    const auto characters = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (characters > kMaxInstanceNameCharacters) {
        return "an effect's name takes at most " + std::to_string(kMaxInstanceNameCharacters) + " characters, not " +
               std::to_string(characters);
    }
    return std::nullopt;
}

void InstanceNames::Index(LayerNames& names, model::Effect& effect, std::string name, long order) {
    // The order keys the per-name map, so its first entry is the effect highest on the layer,
    // whatever order the effects were named in.
    names.effects[name].emplace(order, &effect);
    names.names[&effect] = {std::move(name), order};
}

void InstanceNames::Unindex(LayerNames& names, const model::Effect& effect) {
    const auto named = names.names.find(&effect);
    if (named == names.names.end()) return;
    const auto same = names.effects.find(named->second.name);
    // Erasing by order drops only this effect and keeps the others that share its name.
    same->second.erase(named->second.order);
    // An empty entry would still count as taken in Add's search for a free default name, so it is
    // removed.
    if (same->second.empty()) names.effects.erase(same);
    names.names.erase(named);
}

void InstanceNames::Add(const model::Layer& layer, model::Effect& effect, std::string_view given) {
    LayerNames& names = layers_[&layer];
    std::string name(given);
    if (name.empty()) {
        // The first of "Knotwell", "Knotwell 2", ... that no effect has.
        int& number = names.next_number.try_emplace(effect.name, 1).first->second;
        for (;; ++number) {
            name = number == 1 ? effect.name : effect.name + " " + std::to_string(number);
            if (!names.effects.contains(name)) break;
        }
        // The counter passes the number just used, so a default name freed by a rename or removal
        // is not handed out again.
        ++number;
    }
    // A given name is indexed as it is, even when another effect has it already.
    Index(names, effect, std::move(name), names.next_order++);
}

void InstanceNames::Remove(const model::Layer& layer, const model::Effect& effect) {
    const auto names = layers_.find(&layer);
    if (names != layers_.end()) Unindex(names->second, effect);
}

void InstanceNames::Rename(const model::Layer& layer, model::Effect& effect, std::string_view name) {
    LayerNames& names = layers_[&layer];
    const auto named = names.names.find(&effect);
    // An effect not yet named here takes a fresh order, which puts it below every effect named
    // before it.
    const long order = named != names.names.end() ? named->second.order : names.next_order++;
    // Unindex does nothing for an effect that was never indexed, so renaming one just indexes it.
    Unindex(names, effect);
    Index(names, effect, std::string(name), order);
}

const std::string& InstanceNames::Of(const model::Layer& layer, const model::Effect& effect) const {
    const auto names = layers_.find(&layer);
    if (names == layers_.end()) return effect.name;
    const auto named = names->second.names.find(&effect);
    // An effect never named on this layer falls back to its display name, the same name Add would
    // have given a first instance.
    return named == names->second.names.end() ? effect.name : named->second.name;
}

model::Effect* InstanceNames::Find(const model::Layer& layer, std::string_view name) const {
    const auto names = layers_.find(&layer);
    if (names == layers_.end()) return nullptr;
    const auto same = names->second.effects.find(name);
    return same == names->second.effects.end() ? nullptr : same->second.begin()->second;
}

}  // namespace knotwell::host
