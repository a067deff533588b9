// Expressions through the stream suite, with the project's own binding
// (the JavaScript engine): on effect controls and on mask paths, their text in
// UTF-16 memory handles, enabled or not, refused before CC 2018 on a mask.
#include <gtest/gtest.h>

#include <string>

#include "headless_host/releases.h"
#include "headless_host/tests/memory_text.h"
#include "headless_host/tests/project_fixture.h"

namespace knotwell::host {
namespace {

// Every test starts from a project with JavaScript expressions and a mask named "Box" made from
// Square(10) on the fixture's layer. Vertex 1 reads x 10 whenever no expression acts, which the
// tests use as the shape before expressions.
class ExpressionSuiteTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        project().UseExpressions(expressions::ExpressionLanguage::kJavaScript);
        project().AddMask(*layer_, Square(10)).name = "Box";
    }

    // Passes the text as null-terminated UTF-16 straight from the u16string's buffer.
    A_Err Set(AEGP_StreamRefH stream, std::u16string text) {
        return StreamSuite().AEGP_SetExpression(id_, stream, reinterpret_cast<const A_UTF16Char*>(text.c_str()));
    }
    // The text AEGP_GetExpression hands out, its handle freed.
    std::u16string Get(AEGP_StreamRefH stream) {
        AEGP_MemHandle text = nullptr;
        EXPECT_EQ(StreamSuite().AEGP_GetExpression(id_, stream, &text), PF_Err_NONE);
        return TakeUtf16(text);
    }
    // Reads the outline at `time`, before or after expressions as `pre_expression` asks. It copies
    // every vertex and then disposes the stream value, so the reads leave nothing for the shutdown
    // leak report.
    model::MaskOutline Outline(AEGP_StreamRefH stream, A_long time, bool pre_expression) {
        AEGP_StreamValue2 value = NewValue(stream, time, pre_expression);
        model::MaskOutline outline;
        A_long count = 0;
        MaskOutlineSuite().AEGP_GetMaskOutlineNumSegments(value.val.mask, &count);
        for (A_long i = 0; i < count; ++i) {
            AEGP_MaskVertex vertex{};
            MaskOutlineSuite().AEGP_GetMaskOutlineVertexInfo(value.val.mask, i, &vertex);
            outline.vertices.push_back(vertex);
        }
        StreamSuite().AEGP_DisposeStreamValue(&value);
        return outline;
    }
};

TEST_F(ExpressionSuiteTest, APathExpressionMovesTheMaskAfterExpressionsOnly) {
    // Interface 13.15 lets a mask path take an expression; the CC 2017 test below is refused at
    // 13.13.
    host_.AskRelease(InterfaceVersion{13, 15});
    AEGP_StreamRefH outline = NewMaskStream(0);
    // Vertex 1 follows the test effect's point control "Where" (3, 4).
    const std::u16string source =
        u"var p = thisProperty.points(); p[1] = effect(\"Current\")(3); createPath(p, thisProperty.inTangents(), "
        u"thisProperty.outTangents())";
    ASSERT_EQ(Set(outline, source), PF_Err_NONE);
    EXPECT_EQ(Get(outline), source);
    // Before expressions, vertex 1 keeps the square's x of 10. After them, it takes (3, 4) from
    // the effect control.
    EXPECT_EQ(Outline(outline, 0, true).vertices.at(1).x, 10);
    EXPECT_EQ(Outline(outline, 0, false).vertices.at(1).x, 3);
    EXPECT_EQ(Outline(outline, 0, false).vertices.at(1).y, 4);

    // Disabled, it keeps its text and gives way to the shape before it.
    A_Boolean enabled = false;
    // Disabling keeps the stored text but stops it acting, so x falls back to 10. Re-enabling
    // brings back 3.
    ASSERT_EQ(StreamSuite().AEGP_SetExpressionState(id_, outline, false), PF_Err_NONE);
    StreamSuite().AEGP_GetExpressionState(id_, outline, &enabled);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(Outline(outline, 0, false).vertices.at(1).x, 10);
    EXPECT_EQ(Get(outline), source);
    ASSERT_EQ(StreamSuite().AEGP_SetExpressionState(id_, outline, true), PF_Err_NONE);
    EXPECT_EQ(Outline(outline, 0, false).vertices.at(1).x, 3);

    // Setting empty text removes the expression: Get hands back "" and the shape returns to x 10.
    ASSERT_EQ(Set(outline, u""), PF_Err_NONE);
    EXPECT_EQ(Get(outline), u"");
    EXPECT_EQ(Outline(outline, 0, false).vertices.at(1).x, 10);
    StreamSuite().AEGP_DisposeStream(outline);
    EXPECT_TRUE(host_.expression_errors().empty());
    // An empty shutdown report means every stream, value and text handle above was given back.
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(ExpressionSuiteTest, ControlsTakeExpressionsInAnyReleaseAndTheirTextInUtf16) {
    // 13.0 is lower than any release used for masks here, yet a control still takes an expression.
    host_.AskRelease(InterfaceVersion{13, 0});
    AEGP_EffectRefH self = NewSelf();
    AEGP_StreamRefH amount = NewParamStream(self, kAmount);
    // The text includes accented letters and an emoji, which is a surrogate pair in UTF-16, so the
    // round trip covers both.
    const std::u16string source = u"value * 2 // \u00e9t\u00e9 \U0001F600";
    ASSERT_EQ(Set(amount, source), PF_Err_NONE);
    EXPECT_EQ(Get(amount), source);
    // 10 is the value after expressions, which is the expression's result.
    EXPECT_EQ(ReadNumber(amount, 0, false), 10);
    // The model keeps the same text as UTF-8, the emoji included.
    EXPECT_EQ(fx_->Stream(kAmount).ExpressionSource(), "value * 2 // \u00e9t\u00e9 \U0001F600");
    StreamSuite().AEGP_DisposeStream(amount);
    EffectSuite().AEGP_DisposeEffect(self);
    EXPECT_EQ(ReportAfterShutdown(), "");
}

TEST_F(ExpressionSuiteTest, AFailingPathExpressionIsNamedAndTheShapeBeforeItIsUsed) {
    host_.AskRelease(InterfaceVersion{13, 15});
    AEGP_StreamRefH outline = NewMaskStream(0);
    // Three sources that each fail: an unfinished call, a call on `value`, and a thrown Error.
    for (const char16_t* source : {u"createPath(", u"value.points()", u"throw new Error('no')"}) {
        ASSERT_EQ(Set(outline, source), PF_Err_NONE);
        // Errors are counted before the evaluation, so the new message sits at index `errors`.
        const std::size_t errors = host_.expression_errors().size();
        // On failure, the outline falls back to the shape before the expression, x 10.
        EXPECT_EQ(Outline(outline, 6, false).vertices.at(1).x, 10);
        ASSERT_GT(host_.expression_errors().size(), errors);
        // rfind at position 0 tests for a prefix. Frame 6 is shown as 0.2 s, which is 30 frames a
        // second.
        EXPECT_EQ(host_.expression_errors()[errors].rfind("layer \"Solid\", mask \"Box\", at 0.2 s (frame 6): ", 0), 0u)
            << host_.expression_errors()[errors];
    }
    StreamSuite().AEGP_DisposeStream(outline);
}

TEST_F(ExpressionSuiteTest, BeforeCc2018AMaskPathRefusesAnExpressionByName) {
    host_.AskRelease(InterfaceVersion{13, 13});
    AEGP_StreamRefH outline = NewMaskStream(0);
    // Below 13.15 the set is refused with a generic error, leaves no text behind, and records one
    // refusal naming the release the host plays.
    EXPECT_EQ(Set(outline, u"value"), A_Err_GENERIC);
    EXPECT_EQ(Get(outline), u"");
    ASSERT_EQ(host_.refusals().size(), 1u);
    EXPECT_EQ(host_.refusals()[0].what, "AEGP_SetExpression: a mask's path takes an expression only " +
                                            SinceText(kPathExpressionsFrom) +
                                            "; the host plays CC 2017 (interface 13.13)");
    StreamSuite().AEGP_DisposeStream(outline);
}

// The fault plan fails each of them as any other call; a handle the
// plug-in never frees is a leak named by its call.
TEST_F(ExpressionSuiteTest, TheFaultPlanFailsTheExpressionCallsAndAnUnfreedTextLeaks) {
    host_.AskRelease(InterfaceVersion{13, 15});
    AEGP_StreamRefH outline = NewMaskStream(0);
    for (const char* call : {"AEGP_SetExpression", "AEGP_GetExpression", "AEGP_SetExpressionState"}) {
        // fail_named fails every call of each listed name with out of memory.
        host_.faults().fail_named[call] = PF_Err_OUT_OF_MEMORY;
    }
    AEGP_MemHandle text = nullptr;
    EXPECT_EQ(Set(outline, u"value"), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(StreamSuite().AEGP_GetExpression(id_, outline, &text), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(StreamSuite().AEGP_SetExpressionState(id_, outline, false), PF_Err_OUT_OF_MEMORY);
    // The failed get leaves the output handle null, and the failed set leaves the model's
    // expression empty.
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(layer_->masks[0].outline.ExpressionSource().empty());
    host_.faults().fail_named.clear();

    // Once the plan is cleared, the get succeeds. Its text handle is never freed, so the shutdown
    // report names it as a leak from AEGP_GetExpression.
    EXPECT_EQ(StreamSuite().AEGP_GetExpression(id_, outline, &text), PF_Err_NONE);
    StreamSuite().AEGP_DisposeStream(outline);
    const std::string report = ReportAfterShutdown();
    EXPECT_NE(report.find("leaked handle"), std::string::npos) << report;
    EXPECT_NE(report.find("from AEGP_GetExpression"), std::string::npos) << report;
}

}  // namespace
}  // namespace knotwell::host
