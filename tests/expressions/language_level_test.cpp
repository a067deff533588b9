// What each engine reads: the legacy one has none of the built-ins ES3
// lacks and names itself in every error; the JavaScript one has all that
// Duktape has; a syntax error in either says which language is read. The
// sandbox and its limits hold in both.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/expressions/expression_engine.h"
#include "headless_host/expressions/language_level.h"

namespace knotwell::expressions {
namespace {

using model::ControlRef;

constexpr const char* kLegacySignature = ", in the legacy ExtendScript engine (ECMAScript 3)";

// Runs the source at time 0 with 1.0 as its value and returns the ExpressionError's message, or
// "no error" when the evaluation returns, so an expected failure that does not happen shows up as
// a mismatch in the message comparison.
std::string FailureOf(ExpressionEngine& engine, const std::string& source, const ExpressionReaders& readers = {}) {
    try {
        engine.Evaluate(source, 0, 1.0, readers);
    } catch (const ExpressionError& e) {
        return e.what();
    }
    return "no error";
}

class LanguageLevelTest : public ::testing::Test {
protected:
    // A fresh engine of each language for every test, so nothing one test leaves behind reaches
    // the next.
    ExpressionEngine legacy_{ExpressionLanguage::kLegacy};
    ExpressionEngine javascript_{ExpressionLanguage::kJavaScript};
};

struct BuiltIn {
    const char* source;
    double value;     // in the JavaScript engine
    const char* why;  // the legacy engine's error
};

// Each case is checked twice: in the JavaScript engine it must give its number, and in the legacy
// engine it must fail with a message that contains the case's fragment and ends in the legacy
// signature. The first case spells out the whole message and the rest give only the part that
// names the missing built-in.
TEST_F(LanguageLevelTest, AnEs5OrLaterBuiltInFailsInTheLegacyEngineNamingItAndWorksInTheJavaScriptOne) {
    const BuiltIn cases[] = {
        {"[1, 2].map(function (x) { return x * 2; })[1]", 4,
         "TypeError: undefined not callable (property 'map' of [object Array]) (line 1)"},
        {"var n = 0; [1, 2].forEach(function (x) { n += x; }); n", 3, "property 'forEach' of [object Array]"},
        {"[1, 2, 3].indexOf(3)", 2, "property 'indexOf' of [object Array]"},
        {"[1, 2].reduce(function (a, b) { return a + b; })", 3, "property 'reduce' of [object Array]"},
        {"Object.keys({a: 1, b: 2}).length", 2, "property 'keys' of [object Function]"},
        {"JSON.stringify([1]).length", 3, "ReferenceError: identifier 'JSON' undefined (line 1)"},
        {"'x '.trim().length", 1, "property 'trim' of 'x ')"},
        {"Array.isArray([]) ? 1 : 0", 1, "property 'isArray' of [object Function]"},
        {"(function () { return this.v; }).bind({v: 5})()", 5, "property 'bind' of [object Function]"},
        {"Date.now() > 0 ? 1 : 0", 1, "property 'now' of [object Function]"},
        {"'ab'.repeat(2).length", 4, "property 'repeat' of 'ab')"},
        {"Math.sign(-3)", -1, "property 'sign' of [object Math]"},
        {"new Uint8Array(2).length", 2, "identifier 'Uint8Array' undefined"},
    };
    for (const BuiltIn& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(std::get<double>(javascript_.Evaluate(c.source, 0, 1.0)), c.value);
        const std::string failure = FailureOf(legacy_, c.source);
        EXPECT_NE(failure.find(c.why), std::string::npos) << failure;
        EXPECT_TRUE(failure.ends_with(kLegacySignature)) << failure;
    }
}

// The list the legacy engine takes out, read against the engine built: each
// entry is there in the JavaScript engine and gone in the legacy one.
TEST_F(LanguageLevelTest, EveryBuiltInTheLegacyEngineTakesOutIsThereInTheJavaScriptOne) {
    // Each removed entry becomes an "in" test on its owner. For "Array.prototype.map" the last dot
    // splits it into "'map' in Array.prototype ? 1 : 0". An entry with no dot, such as "JSON",
    // gives npos, so substr(npos + 1) is substr(0), the whole name, and the owner is the global
    // "this".
    for (const std::string path : LevelOf(ExpressionLanguage::kLegacy).removed) {
        SCOPED_TRACE(path);
        const std::size_t dot = path.rfind('.');
        const std::string owner = dot == std::string::npos ? "this" : path.substr(0, dot);
        const std::string source = "'" + path.substr(dot + 1) + "' in " + owner + " ? 1 : 0";
        EXPECT_EQ(std::get<double>(javascript_.Evaluate(source, 0, 1.0)), 1.0);
        EXPECT_EQ(std::get<double>(legacy_.Evaluate(source, 0, 1.0)), 0.0);
    }
    // The JavaScript level removes nothing.
    EXPECT_TRUE(LevelOf(ExpressionLanguage::kJavaScript).removed.empty());
}

TEST_F(LanguageLevelTest, WhatEs3HasAndOurOwnNamesWorkInTheLegacyEngine) {
    // The host's vector helpers work element by element: mul([1, 2], 2) is [2, 4], div([4, 2], 2)
    // is [2, 1], sub([1, 1], [2, 1]) is [-1, 0], and add([2, 4], [-1, 0]) is [1, 4].
    EXPECT_EQ(std::get<ExpressionPoint>(
                  legacy_.Evaluate("add(mul(value, 2), sub([1, 1], div([4, 2], 2)))", 0, ExpressionPoint{1, 2})),
              (ExpressionPoint{1, 4}));
    // Only ES3 built-ins: the sorted array joins to "123" (3), 'abc'.substr(1) is "bc" (2), the
    // escape round trip keeps "x" (1), then 2 and 7, for 15 in all.
    EXPECT_EQ(std::get<double>(legacy_.Evaluate("var a = [3, 1, 2]; a.sort(); a.join('').length + "
                                                "'abc'.substr(1).length + unescape(escape('x')).length + "
                                                "Math.max(1, 2) + parseInt('7')",
                                                0, 1.0)),
              3 + 2 + 1 + 2 + 7);
}

struct SyntaxCase {
    const char* what;
    const char* source;
};

TEST_F(LanguageLevelTest, ASyntaxErrorNamesTheLanguageRead) {
    const SyntaxCase cases[] = {
        {"an arrow function", "var f = (a) => a; f(1)"},
        {"let", "let x = 1; x"},
        {"a template string", "var s = `a${1}`; 1"},
        {"a class", "class A {} 1"},
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in_javascript = FailureOf(javascript_, c.source);
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(in_javascript.rfind("SyntaxError: ", 0), 0u) << in_javascript;
        // The JavaScript engine's syntax error ends with a note on what it reads and what it does
        // not, after the line number.
        EXPECT_TRUE(in_javascript.ends_with(
            "(line 1); this host's JavaScript engine reads ECMAScript 5.1 with Duktape's few ES2015 additions, not "
            "the ECMAScript 2018 of After Effects' JavaScript engine: no let, arrow functions, template strings, "
            "classes, default parameters, spread or destructuring (const is read as var)"))
            << in_javascript;
        const std::string in_legacy = FailureOf(legacy_, c.source);
        EXPECT_EQ(in_legacy.rfind("SyntaxError: ", 0), 0u) << in_legacy;
        // The legacy engine's syntax error carries only its signature after the line number.
        EXPECT_TRUE(in_legacy.ends_with(std::string("(line 1)") + kLegacySignature)) << in_legacy;
    }
}

// A runtime error shows the split: the JavaScript message is the bare engine text, and the legacy
// one is the same text with the signature added.
TEST_F(LanguageLevelTest, OnlyTheLegacyEngineNamesItselfInAnErrorThatIsNotOfSyntax) {
    EXPECT_EQ(FailureOf(javascript_, "nothing"), "ReferenceError: identifier 'nothing' undefined (line 1)");
    EXPECT_EQ(FailureOf(legacy_, "nothing"),
              std::string("ReferenceError: identifier 'nothing' undefined (line 1)") + kLegacySignature);
}

TEST_F(LanguageLevelTest, AFailureOfAnExpressionReadNamesTheEngineOnce) {
    // The control reader itself runs a failing legacy evaluation, so the error leaves a nested
    // Evaluate that has already signed it. The expected message shows that the outer evaluation
    // does not add the signature a second time.
    const ControlReader failing = [&](std::string_view, const ControlRef&, std::string*) {
        return std::optional(legacy_.Evaluate("nothing", 0, 1.0));
    };
    EXPECT_EQ(FailureOf(legacy_, "effect('A')(1)", {.control = failing}),
              std::string("ReferenceError: identifier 'nothing' undefined (line 1)") + kLegacySignature);
}

// The sandbox in each engine: a runaway loop and a memory hog end at their
// limits, and what one evaluation leaves, the next does not see.
class SandboxTest : public ::testing::TestWithParam<ExpressionLanguage> {
protected:
    // Only the time limit is set here, at 0.1 s, and the timeout message names that figure.
    ExpressionEngine engine_{GetParam(), ExpressionLimits{.max_seconds = 0.1}};
    // Empty for the JavaScript engine, which adds nothing to its errors.
    std::string signature_ = GetParam() == ExpressionLanguage::kLegacy ? kLegacySignature : "";
};

TEST_P(SandboxTest, LimitsAndIsolationHold) {
    EXPECT_EQ(FailureOf(engine_, "while (true) {}"), "stopped after running longer than 0.1 s" + signature_);
    // The string doubles on each pass until the memory limit stops it, and the message names 64
    // MiB.
    EXPECT_EQ(FailureOf(engine_, "var s = 'x'; for (;;) s += s;"),
              "stopped for using over 64 MiB of memory" + signature_);
    // This evaluation makes a global, declares a var and overwrites two built-ins. The next one
    // must see both names undefined, and Math.PI and Array.prototype.join back as they were:
    // [1].join() is "1", which gives PI + 1. Anything that leaks gives -1 or a different sum.
    engine_.Evaluate("left = 5; var declared = 6; Math.PI = 0; Array.prototype.join = null; 0", 0, 1.0);
    EXPECT_EQ(std::get<double>(engine_.Evaluate(
                  "typeof left + typeof declared == 'undefinedundefined' ? Math.PI + [1].join().length : -1", 0, 1.0)),
              3.141592653589793 + 1);
}

// Tests are named after ExpressionLanguageName of each language.
INSTANTIATE_TEST_SUITE_P(BothEngines, SandboxTest,
                         ::testing::Values(ExpressionLanguage::kLegacy, ExpressionLanguage::kJavaScript),
                         [](const auto& info) { return std::string(ExpressionLanguageName(info.param)); });

}  // namespace
}  // namespace knotwell::expressions
