// The host's rewrite of an expression's text when an effect is renamed:
// effect("Old") in double quotes, however escaped, and nothing else.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "headless_host/evaluation/expression_rename.h"

namespace knotwell::host {
namespace {

struct Case {
    const char* source;
    const char* renamed;  // null: left as it is
};

TEST(ExpressionRename, EffectOldInDoubleQuotesIsRenamedAndNothingElse) {
    const Case cases[] = {
        {R"(effect("Old")(1))", R"(effect("New")(1))"},
        {"effect( \"Old\"\t)(\"Point\")", "effect( \"New\"\t)(\"Point\")"},
        {"effect\n(\"Old\")(1)", "effect\n(\"New\")(1)"},
        {R"(effect("Old")(1) + effect("Other")(1) + effect("Old")(2))",
         R"(effect("New")(1) + effect("Other")(1) + effect("New")(2))"},
        // The literal's escapes are decoded before it is compared.
        {R"(effect("O\x6cd")(1))", R"(effect("New")(1))"},
        {R"(effect("\u004Fld")(1))", R"(effect("New")(1))"},
        {R"(effect("\u{4f}l\d")(1))", R"(effect("New")(1))"},
        {R"(effect("\117ld")(1))", R"(effect("New")(1))"},
        {"effect(\"Ol\\\nd\")(1)", R"(effect("New")(1))"},
        // Left as they are: single quotes and templates, other names, text
        // in strings and comments, a method of another object, a name
        // that is not effect, a call without a literal alone.
        {R"(effect('Old')(1))", nullptr},
        {"effect(`Old`)(1)", nullptr},
        {R"(effect("Older")(1) + effect("old")(1))", nullptr},
        {R"js("effect(\"Old\")" + 'effect("Old")')js", nullptr},
        {"// effect(\"Old\")\n/* effect(\"Old\") */ 1", nullptr},
        {R"(thisLayer.effect("Old")(1) + thisLayer . effect("Old")(1))", nullptr},
        {R"(myeffect("Old")(1) + effect_("Old")(1))", nullptr},
        {R"(effect("Old" + "")(1) + effect(("Old"))(1))", nullptr},
        {R"(effect("Old)", nullptr},
        {"effect(\"Old\n\")", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<std::string> renamed = RenameEffectInExpression(c.source, "Old", "New");
        if (c.renamed == nullptr) {
            EXPECT_EQ(renamed, std::nullopt);
        } else {
            EXPECT_EQ(renamed, std::string(c.renamed));
        }
    }
}

// Both engines read what is written: only ", \ and control characters are
// escaped (and the two line separators ES5 takes as line ends); letters
// of any script stay as they are.
TEST(ExpressionRename, TheNewNameIsWrittenAsADoubleQuotedLiteral) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"Tip", R"("Tip")"},
        {"Zürich \"Ä\" \\ 東京", R"("Zürich \"Ä\" \\ 東京")"},
        {"a\nb\tc\rd\x01\x1f\x7f", R"("a\nb\tc\rd\u0001\u001f\u007f")"},
        {"x\u0085y\u2028z\u2029", R"("x\u0085y\u2028z\u2029")"},
        {"'single' 😀", R"("'single' 😀")"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleQuotedLiteral(c.text), c.literal) << c.text;
}

// Whatever the name, what the rewrite writes it finds again.
TEST(ExpressionRename, ANameWrittenIsFoundAgain) {
    for (const char* name : {"Tip", "Zürich \"Ä\" \\ 東京", "a\nb\x01\x7f", "x\u0085y\u2028", "😀", "\\u0041"}) {
        SCOPED_TRACE(name);
        const std::string written = "effect(" + DoubleQuotedLiteral(name) + ")(1)";
        EXPECT_EQ(RenameEffectInExpression(written, name, "Next"), std::string(R"(effect("Next")(1))"));
    }
    // A surrogate pair joined, a lone half no name.
    EXPECT_EQ(RenameEffectInExpression(R"(effect("\uD83D\uDE00"))", "😀", "N"), std::string(R"(effect("N"))"));
    EXPECT_EQ(RenameEffectInExpression(R"(effect("\uD83D"))", "\xed\xa0\xbd", "N"), std::nullopt);
}

}  // namespace
}  // namespace knotwell::host
