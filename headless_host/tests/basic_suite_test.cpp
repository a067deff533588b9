/*
 * Checks which suites the basic suite hands out for each host generation. One parameterised test
 * acquires a name and version and expects success, a table and a clean release exactly when the
 * case says the suite is offered, and otherwise a null table and one refusal recorded under
 * SuiteKey of that name and version. Two more tests show that releasing a suite not held, or by
 * another version than acquired, is reported in the leak report, and that the wrongly released
 * suite stays held.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "headless_host/host.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {
namespace {

// offered is the expected answer for this name and version under this generation.
struct SuiteCase {
    const char* name;
    A_long version;
    Generation generation;
    bool offered;
};

// Builds the test name from generation, suite name and version, so the Handle suite at 2 ends in
// "_PF_Handle_Suite_2"; every character that is not a letter or digit becomes an underscore, since
// gtest takes only those in parameter names.
std::string CaseName(const ::testing::TestParamInfo<SuiteCase>& info) {
    std::string name = std::string(NameOf(info.param.generation)) + "_" + info.param.name + "_" +
                       std::to_string(info.param.version);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class BasicSuiteTest : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(BasicSuiteTest, OffersExactlyTheKnownNamesAndVersions) {
    const SuiteCase& c = GetParam();
    Host host(c.generation);
    // The table starts non-null so a refused acquire is seen to write null.
    const void* table = reinterpret_cast<const void*>(1);
    const SPErr err = BasicSuite().AcquireSuite(c.name, c.version, &table);

    EXPECT_EQ(err == kSPNoError, c.offered);
    EXPECT_EQ(table != nullptr, c.offered);
    if (c.offered) {
        EXPECT_EQ(BasicSuite().ReleaseSuite(c.name, c.version), kSPNoError);
        EXPECT_TRUE(host.refused_suites().empty());
    } else {
        EXPECT_EQ(host.refused_suites(), std::vector<std::string>{SuiteKey(c.name, c.version)});
    }
    // Either way nothing is left held or faulted once the case ends.
    EXPECT_EQ(host.LeakReport(), "");
}

// The cases pin versions per generation: the current host offers the Handle suite at 2 but not 1,
// the legacy host at 1 but not 3; names are matched with their case, so the lower-case name is
// refused.
INSTANTIATE_TEST_SUITE_P(Suites, BasicSuiteTest,
                         ::testing::Values(SuiteCase{"PF Handle Suite", 2, Generation::kCurrent, true},
                                           SuiteCase{"PF Handle Suite", 1, Generation::kCurrent, false},
                                           SuiteCase{"PF Handle Suite", 1, Generation::kLegacy, true},
                                           SuiteCase{"PF Handle Suite", 3, Generation::kLegacy, false},
                                           SuiteCase{"PF Param Utils Suite", 1, Generation::kLegacy, true},
                                           SuiteCase{"PF World Suite", 2, Generation::kCurrent, true},
                                           SuiteCase{"AEGP Utility Suite", 7, Generation::kCurrent, true},
                                           SuiteCase{"AEGP Utility Suite", 6, Generation::kCurrent, false},
                                           SuiteCase{"pf handle suite", 2, Generation::kCurrent, false},
                                           SuiteCase{"No Such Suite", 1, Generation::kCurrent, false}),
                         CaseName);

TEST(BasicSuite, ReleaseOfASuiteNotHeldIsAFault) {
    Host host;
    EXPECT_NE(BasicSuite().ReleaseSuite("PF Handle Suite", 2), kSPNoError);
    EXPECT_NE(host.LeakReport().find("suite PF Handle Suite v2 is not open"), std::string::npos);
}

TEST(BasicSuite, ReleaseMustUseTheVersionAcquired) {
    Host host(Generation::kLegacy);
    const void* table = nullptr;
    ASSERT_EQ(BasicSuite().AcquireSuite("PF Param Utils Suite", 1, &table), kSPNoError);
    // Releasing v2 is a fault and leaves v1 held, so the report lists both the bad release and v1
    // as leaked from AcquireSuite.
    BasicSuite().ReleaseSuite("PF Param Utils Suite", 2);

    const std::string report = host.LeakReport();
    EXPECT_NE(report.find("PF Param Utils Suite v2 is not open"), std::string::npos);
    EXPECT_NE(report.find("leaked suite PF Param Utils Suite v1 from AcquireSuite"), std::string::npos);
}

}  // namespace
}  // namespace knotwell::host
