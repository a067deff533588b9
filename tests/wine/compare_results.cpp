// compare_results EXPECTED ACTUAL [TOLERANCE]: two result.json files of the
// same project, one run natively and one under Wine, agree to TOLERANCE
// (default 1e-9). Prints the places where they differ, then the largest
// difference of two numbers. Exit code 0 when they agree, 1 when they
// differ, 2 when a file cannot be read or the tolerance is no number.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "tests/wine/json_compare.h"

namespace {

constexpr double kDefaultTolerance = 1e-9;

std::optional<nlohmann::json> ReadJson(const char* path) {
    std::ifstream file(path, std::ios::binary);
    nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (!file.is_open() || document.is_discarded()) {
        std::cerr << "compare_results: cannot read JSON from " << path << "\n";
        return std::nullopt;
    }
    return document;
}

std::optional<double> ReadTolerance(const char* text) {
    char* end = nullptr;
    const double tolerance = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(tolerance >= 0)) {
        std::cerr << "compare_results: the tolerance \"" << text << "\" is not a number of 0 or more\n";
        return std::nullopt;
    }
    return tolerance;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: compare_results EXPECTED.json ACTUAL.json [TOLERANCE]\n";
        return 2;
    }
    const std::optional<double> tolerance = argc == 4 ? ReadTolerance(argv[3]) : kDefaultTolerance;
    const std::optional<nlohmann::json> expected = ReadJson(argv[1]);
    const std::optional<nlohmann::json> actual = ReadJson(argv[2]);
    if (!tolerance || !expected || !actual) return 2;
    const knotwell::test::JsonComparison comparison = knotwell::test::CompareJson(*expected, *actual, *tolerance);
    for (const std::string& difference : comparison.differences) std::cout << difference << "\n";
    char largest[32];
    std::snprintf(largest, sizeof largest, "%.2g", comparison.largest_number_difference);
    std::cout << "largest difference " << largest << "\n";
    return comparison.differences.empty() ? 0 : 1;
}
