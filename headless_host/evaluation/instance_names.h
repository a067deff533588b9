// Instance names, as the Effect Controls panel gives them: the name of each
// effect's own group of streams. An effect is named as it comes to its
// layer: the name given (a saved project's), else the effect's display
// name, numbered from the second instance of it on the layer ("Knotwell",
// "Knotwell 2", ...); the user may rename it later. Names may collide:
// looking one up finds the topmost effect that has it, as the panel and
// effect("Name") do.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "headless_host/model/composition.h"

namespace knotwell::host {

// The longest name the panel takes, in characters (Unicode code points).
inline constexpr std::size_t kMaxInstanceNameCharacters = 255;

// Why the panel would not take `name` (empty, or too long), or none.
std::optional<std::string> InstanceNameProblem(std::string_view name);

// Naming, renaming and finding take constant time, however many effects a
// layer has.
class InstanceNames {
public:
    // Names an effect that has just come to the end of its layer: `given`,
    // else its default name. Default numbers are never given back.
    void Add(const model::Layer& layer, model::Effect& effect, std::string_view given);
    // Forgets an effect that leaves its layer.
    void Remove(const model::Layer& layer, const model::Effect& effect);
    void Rename(const model::Layer& layer, model::Effect& effect, std::string_view name);

    // The effect's name; its display name when it was never named here.
    const std::string& Of(const model::Layer& layer, const model::Effect& effect) const;
    // The topmost effect of the layer with that name, or null.
    model::Effect* Find(const model::Layer& layer, std::string_view name) const;

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Named {
        std::string name;
        long order = 0;  // on the layer: a higher one is further down
    };
    struct LayerNames {
        std::unordered_map<const model::Effect*, Named> names;
        // Per name, the effects that have it by order: the first is the topmost.
        std::unordered_map<std::string, std::map<long, model::Effect*>, TextHash, std::equal_to<>> effects;
        // Per display name, the number below which every default name is taken.
        std::unordered_map<std::string, int> next_number;
        long next_order = 0;
    };

    void Index(LayerNames& names, model::Effect& effect, std::string name, long order);
    void Unindex(LayerNames& names, const model::Effect& effect);

    std::unordered_map<const model::Layer*, LayerNames> layers_;
};

}  // namespace knotwell::host
