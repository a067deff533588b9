// Two JSON documents compared as results of the same run on two systems:
// the same structure, strings and flags, numbers equal to a tolerance.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace knotwell::test {

struct JsonComparison {
    // Each place where the documents differ, as "<path>: <what>", at most
    // the limit given.
    std::vector<std::string> differences;
    // The largest difference of two numbers in the same place, within the
    // tolerance or not: how close the two systems came.
    double largest_number_difference = 0;
};

// `actual` against `expected`. Numbers agree when they differ by at most
// `tolerance`, whether written as integers or not.
JsonComparison CompareJson(const nlohmann::json& expected, const nlohmann::json& actual, double tolerance,
                           std::size_t limit = 20);

}  // namespace knotwell::test
