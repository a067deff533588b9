// What stops a run: one line for the user, led by the place in the project
// file when the fault is in the file.
#pragma once

#include <stdexcept>
#include <string>

namespace knotwell::application {

class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
    RunError(const std::string& path, const std::string& message)
        : std::runtime_error(path.empty() ? message : path + ": " + message) {}
};

// An option of the command line that the run cannot follow, found once the
// run knows enough to tell (the release the host plays): a usage error,
// led by the option's name.
class UsageError : public RunError {
public:
    using RunError::RunError;
};

}  // namespace knotwell::application
