#include "headless_host/check/child_process.h"

namespace knotwell::check {

void TakeLines(std::string& buffer, const std::function<void(const std::string&)>& line) {
    std::size_t start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
        // A Windows child's standard output ends its lines with "\r\n".
        const std::size_t length = end > start && buffer[end - 1] == '\r' ? end - 1 - start : end - start;
        line(buffer.substr(start, length));
    }
    buffer.erase(0, start);
}

}  // namespace knotwell::check
