// A progress line on stderr for every phase of a run that takes more than a
// second (reading the project, building it, each step, writing the
// results), drawn only when stderr is a terminal so that logs and pipes get
// nothing.
#pragma once

#include <chrono>
#include <ostream>
#include <string>

namespace knotwell::cli {

class Progress {
public:
    Progress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    // Whether the process's stderr is a terminal.
    static bool StderrIsTerminal();

    // A phase of `total` items, or of an unknown number (0), shown once it
    // has run for a second.
    void Start(std::string label, long total = 0);
    void Advance(long items = 1);
    // Clears the line.
    void Finish();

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
