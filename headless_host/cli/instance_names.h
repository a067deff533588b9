// Instance names, as the application gives them: a name the project file
// gives, else the effect's display name, and for a second or later
// instance of the same effect on the layer the display name with a number
// ("Knotwell", "Knotwell 2", ...). Steps and expressions find instances by
// these names.
#pragma once

#include <unordered_map>
#include <string>
#include <string_view>

#include "headless_host/cli/project_file/description.h"
#include "headless_host/driving/effect_instance.h"
#include "headless_host/project/composition.h"

namespace knotwell::cli {

// Naming and finding take constant time, however many effects a layer has.
class InstanceNames {
public:
    // Names the effect; an empty name gives it the default name, or keeps
    // the one it has (given when it asked for it during its setup).
    void Name(const project::Layer& layer, const project::Effect& effect, std::string name);
    // Gives the default name to every effect of the layer that has none
    // yet (those the maker applied), in the layer's order.
    void NameNew(const project::Layer& layer);

    const std::string& Of(const project::Effect& effect) const { return names_.at(&effect); }
    // For Project::SetInstanceNamer: an effect applied a moment ago (by the
    // maker, in the step under way) is named before its name is given.
    host::InstanceNamer Namer();
    // The layer's first effect with that name, or null.
    const project::Effect* Find(const project::Layer& layer, std::string_view name) const;

private:
    struct LayerNames {
        std::unordered_map<std::string, const project::Effect*> effects;  // the first of each name
        // Per display name, the number below which every default name is
        // taken: names are never given back.
        std::unordered_map<std::string, int> next_number;
        std::size_t named = 0;  // the layer's effects before this one all have names
    };

    std::unordered_map<const project::Effect*, std::string> names_;
    std::unordered_map<const project::Layer*, LayerNames> layers_;
};

// The instance a step names by name or position on the layer; RunError at
// `path` when there is none.
host::EffectInstance& FindInstance(host::Project& project, project::Layer& layer, const InstanceNames& names,
                                   const project_file::EffectRef& ref, const std::string& path);

}  // namespace knotwell::cli
