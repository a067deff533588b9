#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resources/resource_code_page.h"

namespace knotwell::pipl {
namespace {

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A COFF object whose .rsrc holds a root directory with one entry pointing
// at one data entry, as a resource compiler lays it out.
std::vector<std::uint8_t> ResourceObject() {
    constexpr std::size_t kSection = 20 + 40;
    std::vector<std::uint8_t> bytes(kSection + 16 + 8 + 16, 0);
    Put(bytes, 2, 1, 2);  // one section
    std::copy_n(".rsrc", 5, bytes.begin() + 20);
    Put(bytes, 20 + 16, 16 + 8 + 16, 4);  // raw size
    Put(bytes, 20 + 20, kSection, 4);     // raw data
    Put(bytes, kSection + 14, 1, 2);      // one id entry
    Put(bytes, kSection + 16 + 4, 16 + 8, 4);
    return bytes;
}

std::uint32_t CodePage(const std::vector<std::uint8_t>& object) {
    const std::size_t at = 20 + 40 + 16 + 8 + 8;
    return object[at] | object[at + 1] << 8 | object[at + 2] << 16 | static_cast<std::uint32_t>(object[at + 3]) << 24;
}

TEST(ResourceCodePageTest, SetsTheCodePageOfEveryDataEntry) {
    auto object = ResourceObject();
    EXPECT_EQ(SetResourceCodePage(object, 1252), "");
    EXPECT_EQ(CodePage(object), 1252u);
}

TEST(ResourceCodePageTest, RefusesAMalformedObjectAndLeavesItAsItWas) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
        const char* error;
    };
    const Case cases[] = {
        {"truncated", [](std::vector<std::uint8_t>& o) { o.resize(10); }, "too short for a COFF header"},
        {"no .rsrc", [](std::vector<std::uint8_t>& o) { o[21] = 'x'; }, "no .rsrc section"},
        {"section past the end", [](std::vector<std::uint8_t>& o) { Put(o, 20 + 16, 4096, 4); },
         ".rsrc runs past the end"},
        {"entry past the section", [](std::vector<std::uint8_t>& o) { Put(o, 20 + 40 + 16 + 4, 900, 4); },
         "a resource data entry is out of place"},
        {"directory loop", [](std::vector<std::uint8_t>& o) { Put(o, 20 + 40 + 16 + 4, 0x80000000u, 4); },
         "a resource directory is out of place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = ResourceObject();
        c.spoil(object);
        const auto before = object;
        EXPECT_EQ(SetResourceCodePage(object, 1252), c.error);
        EXPECT_EQ(object, before);
    }
}

}  // namespace
}  // namespace knotwell::pipl
