// Instance names in the host's project: named as each effect comes to its
// layer, found by name (the topmost of equal names), renamed as the user
// does in the Effect Controls panel, with the host's rewrite of the
// expressions of the layer that name the instance.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "headless_host/evaluation/expression_rename.h"
#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

class InstanceNamesTest : public ProjectTest {};

std::vector<std::string> NamesOf(const Project& project, const model::Layer& layer) {
    std::vector<std::string> names;
    for (const model::Effect& effect : layer.effects) names.push_back(project.InstanceName(layer, effect));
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
    model::Layer& other = project().AddLayer({.name = "Other"});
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

// A rename binds again, with the new text and enabled as before, every
// expression of the instance's own layer that names it in double quotes,
// and tells the effect nothing.
class RenameRewriteTest : public InstanceNamesTest {
protected:
    void SetUp() override {
        InstanceNamesTest::SetUp();
        project().UseExpressions(expressions::ExpressionLanguage::kJavaScript);
        project().AddMask(*layer_, Square(10));
        other_ = &project().AddLayer({.name = "Other"});
        project().AddMask(*other_, Square(10));
    }
    void Bind(model::Stream& stream, const std::string& source, bool enabled) {
        stream.SetExpression([](model::Ticks, const model::StreamValue& value) { return value; }, source);
        stream.EnableExpression(enabled);
    }

    model::Layer* other_ = nullptr;
};

TEST_F(RenameRewriteTest, TheExpressionsOfTheLayerThatNameTheInstanceAreBoundAgain) {
    EffectInstance& second = project().ApplyEffect(*layer_, "Current");
    Bind(second.Stream(kAmount), R"(effect("Current")(1) + effect('Current')(1))", false);
    Bind(fx_->Stream(kWhere), R"(effect("Current 2")(3))", true);
    Bind(layer_->masks[0].outline, R"(var p = effect( "Current" )(3); value)", true);
    Bind(other_->masks[0].outline, R"(effect("Current")(3); value)", true);
    const long commands = static_cast<long>(host_.command_log().size());

    project().RenameInstance(*layer_, fx_->effect(), "Lead");

    EXPECT_EQ(second.Stream(kAmount).ExpressionSource(), R"(effect("Lead")(1) + effect('Current')(1))");
    EXPECT_FALSE(second.Stream(kAmount).HasExpression());
    EXPECT_EQ(layer_->masks[0].outline.ExpressionSource(), R"(var p = effect( "Lead" )(3); value)");
    EXPECT_TRUE(layer_->masks[0].outline.HasExpression());
    EXPECT_EQ(fx_->Stream(kWhere).ExpressionSource(), R"(effect("Current 2")(3))");
    EXPECT_EQ(other_->masks[0].outline.ExpressionSource(), R"(effect("Current")(3); value)");
    EXPECT_EQ(static_cast<long>(host_.command_log().size()), commands);
}

// Where the old name found another effect, the expressions meant that one
// and stay as they are.
TEST_F(RenameRewriteTest, ALowerEffectOfTheSameNameLeavesTheExpressionsAlone) {
    EffectInstance& second = project().ApplyEffect(*layer_, "Current");
    project().RenameInstance(*layer_, second.effect(), "Current");
    Bind(layer_->masks[0].outline, R"(effect("Current")(3); value)", true);
    project().RenameInstance(*layer_, second.effect(), "Second");
    EXPECT_EQ(layer_->masks[0].outline.ExpressionSource(), R"(effect("Current")(3); value)");
    EXPECT_EQ(project().EffectNamed(*layer_, "Current"), &fx_->effect());
}

}  // namespace
}  // namespace knotwell::host
