// A progress line on stderr for every phase of a run or a check that takes
// more than a second (reading the project, opening it, each step, writing
// the results), drawn only when stderr is a terminal so that logs and pipes
// get nothing.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "headless_host/application/run_progress.h"

namespace knotwell::cli {

class Progress : public application::RunProgress {
public:
    Progress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    // Whether the process's stderr is a terminal.
    static bool StderrIsTerminal();

    // A phase of `total` items, or of an unknown number (0), shown once it
    // has run for a second.
    void Start(const std::string& label, long total = 0) override;
    void Advance(long items = 1) override;
    // Clears the line.
    void Finish() override;

private:
    using Clock = std::chrono::steady_clock;
    void Draw();

    std::ostream& out_;
    bool enabled_;
    std::string label_;
    long total_ = 0;
    long done_ = 0;
    Clock::time_point started_{};
    Clock::time_point drawn_at_{};
    bool drawn_ = false;
};

}  // namespace knotwell::cli
