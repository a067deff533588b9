#include "resources/resource_code_page.h"

#include <cstring>
#include <set>

namespace knotwell::pipl {
namespace {

constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectorySize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::size_t kDataEntryCodePage = 8;
constexpr std::uint32_t kSubdirectory = 0x80000000u;

std::uint32_t Read(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

struct Section {
    std::size_t start;
    std::size_t size;
};

// The raw data of the ".rsrc" section, or nothing with `error` set.
bool FindResourceSection(const std::vector<std::uint8_t>& object, Section* section, std::string* error) {
    if (object.size() < kFileHeaderSize) {
        *error = "too short for a COFF header";
        return false;
    }
    const std::size_t count = Read(object, 2, 2);
    const std::size_t headers = kFileHeaderSize + Read(object, 16, 2);
    if (headers + count * kSectionHeaderSize > object.size()) {
        *error = "the section table runs past the end";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = headers + i * kSectionHeaderSize;
        if (std::memcmp(&object[header], ".rsrc\0\0\0", 8) != 0) continue;
        section->size = Read(object, header + 16, 4);
        section->start = Read(object, header + 20, 4);
        if (section->start > object.size() || section->size > object.size() - section->start) {
            *error = ".rsrc runs past the end";
            return false;
        }
        return true;
    }
    *error = "no .rsrc section";
    return false;
}

// Collects the data entries under the directory at `at` (section offsets).
bool CollectDataEntries(const std::vector<std::uint8_t>& object, const Section& rsrc, std::size_t at,
                        std::set<std::size_t>& visited, std::vector<std::size_t>& entries, std::string* error) {
    if (!visited.insert(at).second || at > rsrc.size || rsrc.size - at < kDirectorySize) {
        *error = "a resource directory is out of place";
        return false;
    }
    const std::size_t count = Read(object, rsrc.start + at + 12, 2) + Read(object, rsrc.start + at + 14, 2);
    if (count > (rsrc.size - at - kDirectorySize) / kDirectoryEntrySize) {
        *error = "a resource directory runs past the section";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t target = Read(object, rsrc.start + at + kDirectorySize + i * kDirectoryEntrySize + 4, 4);
        if (target & kSubdirectory) {
            if (!CollectDataEntries(object, rsrc, target & ~kSubdirectory, visited, entries, error)) return false;
        } else if (target > rsrc.size || rsrc.size - target < kDataEntrySize) {
            *error = "a resource data entry is out of place";
            return false;
        } else {
            entries.push_back(target);
        }
    }
    return true;
}

}  // namespace

std::string SetResourceCodePage(std::vector<std::uint8_t>& object, std::uint32_t code_page) {
    std::string error;
    Section rsrc{};
    std::set<std::size_t> visited;
    std::vector<std::size_t> entries;
    if (!FindResourceSection(object, &rsrc, &error) || !CollectDataEntries(object, rsrc, 0, visited, entries, &error)) {
        return error;
    }
    if (entries.empty()) return "no resource in .rsrc";
    for (const std::size_t entry : entries) {
        for (std::size_t i = 0; i < 4; ++i) {
            object[rsrc.start + entry + kDataEntryCodePage + i] = static_cast<std::uint8_t>(code_page >> (8 * i));
        }
    }
    return {};
}

}  // namespace knotwell::pipl
