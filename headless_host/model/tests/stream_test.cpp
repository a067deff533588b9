/*
 * Unit tests for Stream and NumSegments: static and keyframed reads, per-component and vertex-wise
 * blending, how SetValue and SetKey treat keyframed, static and time-invariant streams, refusal of
 * values of another kind, and expressions that touch only reads after expressions. Each test
 * builds its own stream; its initial value fixes the kind and is replaced as soon as keys are set.
 */
#include "headless_host/model/stream.h"

#include <gtest/gtest.h>

namespace knotwell::model {
namespace {

// Four vertices, closed; only vertex 2 has tangents, in (-1, 0) and out (1, 0), which the outline
// test blends.
MaskOutline Square(double size) {
    return {{{0, 0, 0, 0, 0, 0}, {size, 0, 0, 0, 0, 0}, {size, size, -1, 0, 1, 0}, {0, size, 0, 0, 0, 0}}, false};
}

// std::get throws std::bad_variant_access when the value is not a 1-D number, which fails the
// test.
double OneD(const StreamValue& value) { return std::get<double>(value); }

TEST(NumSegmentsTest, CountsOneFewerForOpenOutlines) {
    struct Case {
        std::size_t vertices;
        bool open;
        A_long segments;
    };
    // The open outline without vertices checks that the count stays 0 and does not drop to -1.
    for (const Case& c : {Case{4, false, 4}, Case{4, true, 3}, Case{0, true, 0}}) {
        const MaskOutline outline{std::vector<AEGP_MaskVertex>(c.vertices), c.open};
        EXPECT_EQ(NumSegments(outline), c.segments) << c.vertices << (c.open ? " open" : " closed");
    }
}

TEST(StreamTest, StaticValueHoldsAtEveryTime) {
    const Stream stream(7.0);
    EXPECT_FALSE(stream.IsKeyframed());
    EXPECT_EQ(OneD(stream.ValueAt(-5)), 7.0);
    EXPECT_EQ(OneD(stream.ValueAt(1000)), 7.0);
}

TEST(StreamTest, InterpolatesBetweenKeysAndHoldsOutsideThem) {
    Stream stream(0.0);
    ASSERT_EQ(stream.SetKey(10, 2.0), StreamStatus::kOk);
    ASSERT_EQ(stream.SetKey(20, 102.0), StreamStatus::kOk);
    struct Case {
        Ticks time;
        double value;
    };
    // Keys 2 at 10 and 102 at 20: at 15 the fraction is 0.5, giving 52, and at 19 it is 0.9,
    // giving 2 + 90 = 92; times 0 and 30 lie outside the keys and hold the nearest one.
    for (const Case& c : {Case{0, 2}, Case{10, 2}, Case{15, 52}, Case{19, 92}, Case{20, 102}, Case{30, 102}}) {
        EXPECT_DOUBLE_EQ(OneD(stream.ValueAt(c.time)), c.value) << "at " << c.time;
    }
}

TEST(StreamTest, InterpolatesPointsPerComponent) {
    Stream stream(AEGP_TwoDVal{0, 0});
    ASSERT_EQ(stream.SetKey(0, AEGP_TwoDVal{0, 10}), StreamStatus::kOk);
    // At time 1 the fraction is 0.25: x goes 0 + 8 * 0.25 = 2 and y goes 10 - 20 * 0.25 = 5.
    ASSERT_EQ(stream.SetKey(4, AEGP_TwoDVal{8, -10}), StreamStatus::kOk);
    const auto mid = std::get<AEGP_TwoDVal>(stream.ValueAt(1));
    EXPECT_DOUBLE_EQ(mid.x, 2);
    EXPECT_DOUBLE_EQ(mid.y, 5);
}

TEST(StreamTest, InterpolatesOutlinesVertexWise) {
    Stream stream{MaskOutline{}};
    ASSERT_EQ(stream.SetKey(0, Square(10)), StreamStatus::kOk);
    MaskOutline later = Square(20);
    // At time 5, vertex 2's x goes from 10 to 20, giving 15; tan_in_x is -1 in both keys and stays
    // -1; tan_out_x goes from 1 to 3, giving 2.
    later.vertices[2].tan_out_x = 3;
    ASSERT_EQ(stream.SetKey(10, later), StreamStatus::kOk);

    const auto mid = std::get<MaskOutline>(stream.ValueAt(5));
    ASSERT_EQ(mid.vertices.size(), 4u);
    EXPECT_FALSE(mid.open);
    EXPECT_DOUBLE_EQ(mid.vertices[2].x, 15);
    EXPECT_DOUBLE_EQ(mid.vertices[2].y, 15);
    EXPECT_DOUBLE_EQ(mid.vertices[2].tan_in_x, -1);
    EXPECT_DOUBLE_EQ(mid.vertices[2].tan_out_x, 2);
}

TEST(StreamTest, HoldsTheEarlierOutlineWhenVertexCountsDiffer) {
    Stream stream{MaskOutline{}};
    MaskOutline triangle = Square(20);
    triangle.vertices.pop_back();
    ASSERT_EQ(stream.SetKey(0, Square(10)), StreamStatus::kOk);
    ASSERT_EQ(stream.SetKey(10, triangle), StreamStatus::kOk);

    // At 9 the counts are 4 and 3, so Square(10) is held and vertex 1's x stays 10; at 10 the key
    // itself gives the triangle.
    EXPECT_EQ(std::get<MaskOutline>(stream.ValueAt(9)).vertices[1].x, 10);
    EXPECT_EQ(std::get<MaskOutline>(stream.ValueAt(10)).vertices.size(), 3u);
}

TEST(StreamTest, SetValueOnKeyframedStreamChangesOrAddsTheKeyAtThatTime) {
    Stream stream(0.0);
    ASSERT_EQ(stream.SetKey(0, 0.0), StreamStatus::kOk);
    ASSERT_EQ(stream.SetKey(10, 10.0), StreamStatus::kOk);

    EXPECT_EQ(stream.SetValue(10, 50.0), StreamStatus::kOk);
    // The key at 10 is changed and a key is added at 5, so at 7 the fraction between -1 at 5 and
    // 50 at 10 is 0.4: -1 + 51 * 0.4 = 19.4.
    EXPECT_EQ(stream.SetValue(5, -1.0), StreamStatus::kOk);

    ASSERT_EQ(stream.Keys().size(), 3u);
    EXPECT_EQ(OneD(stream.Keys().at(10)), 50.0);
    EXPECT_EQ(OneD(stream.ValueAt(5)), -1.0);
    EXPECT_DOUBLE_EQ(OneD(stream.ValueAt(7)), 19.4);
}

TEST(StreamTest, SetValueOnStaticStreamReplacesTheValue) {
    Stream stream(AEGP_TwoDVal{1, 2});
    // On a static stream the time is ignored and no key is added; the new value holds at every
    // time.
    EXPECT_EQ(stream.SetValue(30, AEGP_TwoDVal{3, 4}), StreamStatus::kOk);
    EXPECT_FALSE(stream.IsKeyframed());
    EXPECT_EQ(std::get<AEGP_TwoDVal>(stream.ValueAt(0)).y, 4);
}

TEST(StreamTest, TimeInvariantStreamRefusesKeysButTakesValues) {
    Stream stream(-1.0, false);
    // A stream made with can_vary_in_time false refuses keys with kTimeInvariant but lets SetValue
    // replace its value.
    EXPECT_EQ(stream.SetKey(0, 3.0), StreamStatus::kTimeInvariant);
    EXPECT_FALSE(stream.IsKeyframed());
    EXPECT_EQ(stream.SetValue(0, 3.0), StreamStatus::kOk);
    EXPECT_EQ(OneD(stream.ValueAt(99)), 3.0);
}

TEST(StreamTest, RefusesValuesOfAnotherKind) {
    Stream stream(0.0);
    // The initial 1-D value fixed the kind, so a point and an outline are both refused and no key
    // is added.
    EXPECT_EQ(stream.SetValue(0, AEGP_TwoDVal{1, 1}), StreamStatus::kWrongKind);
    EXPECT_EQ(stream.SetKey(0, MaskOutline{}), StreamStatus::kWrongKind);
    EXPECT_FALSE(stream.IsKeyframed());
}

TEST(StreamTest, ExpressionAppliesOnlyToReadsAfterExpressions) {
    Stream stream(0.0);
    ASSERT_EQ(stream.SetKey(0, 0.0), StreamStatus::kOk);
    ASSERT_EQ(stream.SetKey(10, 10.0), StreamStatus::kOk);
    // The expression doubles the value before it and adds the time: at 4 the keys give 4, so after
    // the expression the value is 4 * 2 + 4 = 12, while ValueAt still gives 4.
    stream.SetExpression(
        [](Ticks time, const StreamValue& pre) -> StreamValue { return std::get<double>(pre) * 2 + time; });

    EXPECT_TRUE(stream.HasExpression());
    EXPECT_EQ(OneD(stream.ValueAt(4)), 4.0);
    EXPECT_EQ(OneD(stream.ValueAfterExpressionAt(4)), 12.0);

    // An empty function removes the expression, so reads after expressions fall back to the keyed
    // value.
    stream.SetExpression({});
    EXPECT_EQ(OneD(stream.ValueAfterExpressionAt(4)), 4.0);
}

}  // namespace
}  // namespace knotwell::model
