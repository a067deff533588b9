#include "headless_host/cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace knotwell::cli {

std::optional<std::string> ProbeOutputFile(const std::filesystem::path& path) {
    if (path == "-") return std::nullopt;
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> probe(std::fopen(path.string().c_str(), "ab"), std::fclose);
    if (!probe) return "cannot write " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::filesystem::path& path, std::ostream& standard_output,
                                           const std::function<void(std::ostream&)>& write) {
    if (path == "-") {
        write(standard_output);
        standard_output.flush();
        if (!standard_output) return std::string("cannot write standard output: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::ofstream file(path, std::ios::binary);
    // errno is read at once: the stream's failure keeps no reason of its own.
    if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);
    write(file);
    file.close();
    if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace knotwell::cli
