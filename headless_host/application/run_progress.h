// How a run tells of its phases as it goes (reading the project, opening
// it, each step, writing the results); the command line draws them.
#pragma once

#include <string>

namespace knotwell::application {

class RunProgress {
public:
    virtual ~RunProgress() = default;

    // A phase of `total` items, or of an unknown number (0).
    virtual void Start(const std::string& label, long total = 0) = 0;
    virtual void Advance(long items = 1) = 0;
    // The phase is over.
    virtual void Finish() = 0;
};

}  // namespace knotwell::application
