// Instance names in the host's project: named as each effect comes to its
// layer, found by name (the topmost of equal names), renamed as the user
// does in the Effect Controls panel.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

class InstanceNamesTest : public ProjectTest {};

std::vector<std::string> NamesOf(const Project& project, const project::Layer& layer) {
    std::vector<std::string> names;
    for (const project::Effect& effect : layer.effects) names.push_back(project.InstanceName(layer, effect));
    return names;
}

// Default names are numbered per layer and never given back; a given name
// is taken as it is and skipped by the default ones; an effect whose setup
// failed takes its name with it.
TEST_F(InstanceNamesTest, EachEffectIsNamedAsItComesToItsLayer) {
    project().ApplyEffect(*layer_, "Current", "Current 3");
    EffectInstance& second = project().ApplyEffect(*layer_, "Current");
    project().RenameInstance(*layer_, second.effect(), "Moved");
    host_.faults().null_result_named.insert("host_new_handle");
    EXPECT_THROW(project().ApplyEffect(*layer_, "Current", "Withdrawn"), std::runtime_error);
    host_.faults().null_result_named.clear();
    project().ApplyEffect(*layer_, "Current");
    project::Layer& other = project().AddLayer({.name = "Other"});
    project().ApplyEffect(other, "Current");

    EXPECT_EQ(NamesOf(project(), *layer_), (std::vector<std::string>{"Current", "Current 3", "Moved", "Current 4"}));
    EXPECT_EQ(NamesOf(project(), other), std::vector<std::string>{"Current"});
    EXPECT_EQ(project().EffectNamed(*layer_, "Current 4"), &layer_->effects.back());
    EXPECT_EQ(project().EffectNamed(*layer_, "Withdrawn"), nullptr);
    EXPECT_EQ(project().EffectNamed(*layer_, "Current 2"), nullptr);  // the name "Moved" had
    EXPECT_EQ(project().EffectNamed(other, "Current"), &other.effects.front());
}

// Equal names find the topmost effect, as the panel does; renamed away,
// the next one has the name.
TEST_F(InstanceNamesTest, TheTopmostOfEqualNamesIsFound) {
    EffectInstance& second = project().ApplyEffect(*layer_, "Current");
    EffectInstance& third = project().ApplyEffect(*layer_, "Current");
    project().RenameInstance(*layer_, third.effect(), "Same");
    project().RenameInstance(*layer_, second.effect(), "Same");
    EXPECT_EQ(project().EffectNamed(*layer_, "Same"), &second.effect());
    project().RenameInstance(*layer_, second.effect(), "Apart");
    EXPECT_EQ(project().EffectNamed(*layer_, "Same"), &third.effect());
    EXPECT_EQ(project().EffectNamed(*layer_, "Apart"), &second.effect());
}

TEST_F(InstanceNamesTest, TheNameMustFitThePanel) {
    const std::string longest(kMaxInstanceNameCharacters, 'x');
    std::string wide;
    for (std::size_t i = 0; i < kMaxInstanceNameCharacters; ++i) wide += "\xc3\xa9";  // é, two bytes each
    const struct {
        std::string name;
        std::string problem;  // empty: taken
    } cases[] = {
        {"", "an effect's name cannot be empty"},
        {longest, ""},
        {wide, ""},
        {longest + "x", "an effect's name takes at most 255 characters, not 256"},
        {wide + "\xc3\xa9", "an effect's name takes at most 255 characters, not 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        if (c.problem.empty()) {
            project().RenameInstance(*layer_, fx_->effect(), c.name);
            EXPECT_EQ(project().InstanceName(*layer_, fx_->effect()), c.name);
            continue;
        }
        try {
            project().RenameInstance(*layer_, fx_->effect(), c.name);
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& refused) {
            EXPECT_EQ(refused.what(), c.problem);
        }
        if (!c.name.empty()) {
            EXPECT_THROW(project().ApplyEffect(*layer_, "Current", c.name), std::invalid_argument);
        }
    }
    EXPECT_EQ(layer_->effects.size(), 1u);
}

}  // namespace
}  // namespace knotwell::host
