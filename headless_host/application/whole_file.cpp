#include "headless_host/application/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "headless_host/application/run_error.h"

namespace knotwell::application {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path, RunProgress& progress) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A folder on the way that may not be searched is no missing file.
    if (error && error != std::errc::no_such_file_or_directory) {
        throw RunError("cannot read " + path.string() + ": " + error.message());
    }
    if (!fs::exists(status)) throw RunError("cannot read " + path.string() + ": no such file");
    if (fs::is_directory(status)) throw RunError("cannot read " + path.string() + ": it is a folder, not a file");
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw RunError("cannot read " + path.string() + ": " +
                       (errno != 0 ? std::strerror(errno) : "it cannot be opened"));
    }
    // Read in blocks into the one string: the text is the largest thing a
    // run holds for a large file, and it is held once.
    std::string text;
    const auto size = fs::is_regular_file(status) ? fs::file_size(path, error) : 0;
    if (!error && size > 0) text.reserve(static_cast<std::size_t>(size));
    progress.Start("reading " + path.string() + " (bytes)", static_cast<long>(error ? 0 : size));
    char block[1 << 16];
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(file.gcount()));
        progress.Advance(static_cast<long>(file.gcount()));
    }
    if (file.bad()) {
        throw RunError("cannot read " + path.string() + ": " + (errno != 0 ? std::strerror(errno) : "the read failed"));
    }
    return text;
}

}  // namespace knotwell::application
