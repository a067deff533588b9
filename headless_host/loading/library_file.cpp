#include "headless_host/loading/library_file.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace knotwell::host {
namespace {

// The file's bytes at any offset, read on demand; what lies past its end
// ends the check with a message saying what was cut off.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path) : file_(path, std::ios::binary) {
        std::error_code error;
        size_ = std::filesystem::file_size(path, error);
        if (error) size_ = 0;
    }

    bool opened() const { return static_cast<bool>(file_); }
    std::uint64_t size() const { return size_; }

    // Whether [offset, offset + count) lies within the file.
    bool Holds(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

    // `count` bytes at `offset`, or none when they lie outside the file.
    std::optional<std::vector<std::uint8_t>> At(std::uint64_t offset, std::uint64_t count) {
        if (!Holds(offset, count) || count > kMaxTable) return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        file_.seekg(static_cast<std::streamoff>(offset));
        if (!file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count))) {
            return std::nullopt;
        }
        return bytes;
    }

private:
    // No header table of a real library comes near this.
    static constexpr std::uint64_t kMaxTable = 16u << 20;

    std::ifstream file_;
    std::uint64_t size_ = 0;
};

// Little-endian numbers from a table.
std::uint64_t Number(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width; i-- > 0;) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

std::string Range(std::uint64_t offset, std::uint64_t count) {
    return "bytes " + std::to_string(offset) + " to " + std::to_string(offset + count);
}

// The message for a part of the file that the file does not hold.
std::string CutShort(const std::string& what, std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
    return "the file is cut short or damaged: its " + what + " (" + Range(offset, count) +
           ") lie past its end at byte " + std::to_string(size);
}

// ---- ELF ----

constexpr std::uint16_t kElfDynamic = 3;     // ET_DYN
constexpr std::uint32_t kSectionNoBits = 8;  // SHT_NOBITS: no bytes in the file
#if defined(__x86_64__)
constexpr std::uint16_t kElfMachine = 62;  // EM_X86_64
#elif defined(__aarch64__)
constexpr std::uint16_t kElfMachine = 183;  // EM_AARCH64
#else
constexpr std::uint16_t kElfMachine = 0;  // checked by the loader alone
#endif

std::optional<std::string> CheckElf(FileBytes& file) {
    const auto header = file.At(0, 64);
    if (!header) return "the file is too short for a library's header";
    if (!(header->at(0) == 0x7F && header->at(1) == 'E' && header->at(2) == 'L' && header->at(3) == 'F')) {
        return "not a library: no ELF header";
    }
    if (header->at(4) != 2 || header->at(5) != 1) return "not a 64-bit little-endian ELF library";
    if (Number(*header, 16, 2) != kElfDynamic) return "not a shared library";
    if (kElfMachine != 0 && Number(*header, 18, 2) != kElfMachine) {
        return "a library for another machine (ELF machine " + std::to_string(Number(*header, 18, 2)) + ")";
    }
    const std::uint64_t ph_offset = Number(*header, 32, 8), sh_offset = Number(*header, 40, 8);
    const std::uint64_t ph_size = Number(*header, 54, 2), ph_count = Number(*header, 56, 2);
    const std::uint64_t sh_size = Number(*header, 58, 2), sh_count = Number(*header, 60, 2);
    if (ph_count == 0 || ph_size < 56) return "the file is damaged: no program headers";

    const auto programs = file.At(ph_offset, ph_size * ph_count);
    if (!programs) return CutShort("program headers", ph_offset, ph_size * ph_count, file.size());
    for (std::uint64_t i = 0; i < ph_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * ph_size);
        const std::uint64_t offset = Number(*programs, at + 8, 8), count = Number(*programs, at + 32, 8);
        if (!file.Holds(offset, count)) {
            return CutShort("segment " + std::to_string(i) + "'s bytes", offset, count, file.size());
        }
    }
    if (sh_count == 0) return std::nullopt;  // sections are optional to the loader
    if (sh_size < 64) return "the file is damaged: its section headers are too small";
    const auto sections = file.At(sh_offset, sh_size * sh_count);
    if (!sections) return CutShort("section headers", sh_offset, sh_size * sh_count, file.size());
    for (std::uint64_t i = 0; i < sh_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * sh_size);
        if (Number(*sections, at + 4, 4) == kSectionNoBits) continue;
        const std::uint64_t offset = Number(*sections, at + 24, 8), count = Number(*sections, at + 32, 8);
        if (!file.Holds(offset, count)) {
            return CutShort("section " + std::to_string(i) + "'s bytes", offset, count, file.size());
        }
    }
    return std::nullopt;
}

// ---- PE ----

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kPeMachine = 0x8664;
constexpr std::uint16_t kPeOptionalMagic = 0x20B;  // PE32+
#else
constexpr std::uint16_t kPeMachine = 0x14C;
constexpr std::uint16_t kPeOptionalMagic = 0x10B;  // PE32
#endif

std::optional<std::string> CheckPe(FileBytes& file) {
    const auto dos = file.At(0, 64);
    if (!dos) return "the file is too short for a library's header";
    if (dos->at(0) != 'M' || dos->at(1) != 'Z') return "not a library: no MZ header";
    const std::uint64_t pe_offset = Number(*dos, 60, 4);
    const auto pe = file.At(pe_offset, 24);
    if (!pe) return CutShort("PE header", pe_offset, 24, file.size());
    if (!(pe->at(0) == 'P' && pe->at(1) == 'E' && pe->at(2) == 0 && pe->at(3) == 0)) {
        return "not a library: no PE header";
    }
    if (Number(*pe, 4, 2) != kPeMachine) {
        return "a library for another machine (PE machine " + std::to_string(Number(*pe, 4, 2)) + ")";
    }
    const std::uint64_t section_count = Number(*pe, 6, 2), optional_size = Number(*pe, 20, 2);
    const std::uint64_t optional_offset = pe_offset + 24;
    const auto optional = file.At(optional_offset, optional_size);
    if (!optional || optional_size < 64)
        return CutShort("optional header", optional_offset, optional_size, file.size());
    if (Number(*optional, 0, 2) != kPeOptionalMagic) return "a library of the other Windows word size";
    const std::uint64_t headers_size = Number(*optional, 60, 4);
    if (!file.Holds(0, headers_size)) return CutShort("headers", 0, headers_size, file.size());

    const std::uint64_t table = optional_offset + optional_size;
    const auto sections = file.At(table, 40 * section_count);
    if (!sections) return CutShort("section table", table, 40 * section_count, file.size());
    for (std::uint64_t i = 0; i < section_count; ++i) {
        const std::size_t at = static_cast<std::size_t>(40 * i);
        const std::uint64_t count = Number(*sections, at + 16, 4), offset = Number(*sections, at + 20, 4);
        if (count > 0 && !file.Holds(offset, count)) {
            return CutShort("section " + std::to_string(i) + "'s bytes", offset, count, file.size());
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckLibraryFile(const std::filesystem::path& path, LibraryKind kind) {
    FileBytes file(path);
    if (!file.opened()) return "the file cannot be read";
    return kind == LibraryKind::kElf ? CheckElf(file) : CheckPe(file);
}

LibraryKind NativeLibraryKind() {
#ifdef _WIN32
    return LibraryKind::kPe;
#else
    return LibraryKind::kElf;
#endif
}

}  // namespace knotwell::host
