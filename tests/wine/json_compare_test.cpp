// The comparison of a native and a Wine run's results.
#include <gtest/gtest.h>

#include "tests/wine/json_compare.h"

namespace knotwell::test {
namespace {

using nlohmann::json;

struct Case {
    const char* name;
    const char* expected;
    const char* actual;
    std::vector<std::string> differences;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"Same", R"({"a": [1, 2.5, "x", true, null]})", R"({"a": [1, 2.5, "x", true, null]})", {}},
    {"WithinTolerance", R"({"x": 160.0000000001})", R"({"x": 160})", {}},
    {"BeyondTolerance", R"({"x": 160.00000001})", R"({"x": 160})", {"/x: 160.00000001 against 160"}},
    {"DeepPath", R"({"l": [{"m": [0, 1]}]})", R"({"l": [{"m": [0, 2]}]})", {"/l/0/m/1: 1 against 2"}},
    {"MissingAndExtraKeys", R"({"a": 1})", R"({"b": 1})", {"/a: missing", "/b: not expected"}},
    {"ArrayLengths", R"([1, 2])", R"([1])", {"/: 2 items against 1"}},
    {"Types", R"({"a": "1"})", R"({"a": 1})", {"/a: string against number"}},
    {"Strings", R"(["Knotwell"])", R"(["Knotwel"])", {"/0: \"Knotwell\" against \"Knotwel\""}},
};

class CompareJsonTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareJsonTest, NamesEachDifferenceByItsPath) {
    const Case& c = GetParam();
    EXPECT_EQ(CompareJson(json::parse(c.expected), json::parse(c.actual), 1e-9).differences, c.differences);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareJsonTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompareJson, StopsAtTheLimit) {
    EXPECT_EQ(CompareJson(json::parse("[1, 2, 3]"), json::parse("[4, 5, 6]"), 1e-9, 2).differences.size(), 2u);
}

// How close two runs came, whether they agree or not: every pair of numbers
// counts, nested or past the limit of differences named.
TEST(CompareJson, MeasuresTheLargestDifferenceOfAnyTwoNumbers) {
    const json expected = json::parse(R"({"a": [1, 2.5], "b": {"c": 10}, "d": "x"})");
    EXPECT_EQ(
        CompareJson(expected, json::parse(R"({"a": [1, 2.5], "b": {"c": 10}, "d": "x"})"), 0).largest_number_difference,
        0.0);
    const JsonComparison within = CompareJson(expected, json::parse(R"({"a": [1.25, 2.5], "b": {"c": 9.5}, "d": "x"})"),
                                              1);
    EXPECT_TRUE(within.differences.empty());
    EXPECT_EQ(within.largest_number_difference, 0.5);
    const JsonComparison beyond = CompareJson(json::parse("[1, 2, 3]"), json::parse("[1.5, 2, 6]"), 0.1, 1);
    EXPECT_EQ(beyond.differences, std::vector<std::string>{"/0: 1 against 1.5"});
    EXPECT_EQ(beyond.largest_number_difference, 3.0);
}

}  // namespace
}  // namespace knotwell::test
