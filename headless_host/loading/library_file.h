// A plug-in library checked against its own headers before the system's
// loader maps it: a file cut short or with tables pointing past its end
// would otherwise crash the process when a page that is not there is read
// (SIGBUS), with no word about which file it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace knotwell::host {

enum class LibraryKind {
    kElf,  // 64-bit little-endian, as this system's loader takes them
    kPe,   // Windows
};

// What is wrong with the library at `path`, or nothing when its headers
// hold: a shared library of that kind for the machine this host runs on,
// whose header tables, segments and sections all lie within the file.
// Only the headers and tables are read, however large the file.
std::optional<std::string> CheckLibraryFile(const std::filesystem::path& path, LibraryKind kind);

// The kind this system loads.
LibraryKind NativeLibraryKind();

}  // namespace knotwell::host
