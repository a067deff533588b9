// A child process whose standard output is read line by line, under a time
// limit: the check runs each plug-in library in one, so that a crash or a
// hang of the library ends only its own check. One source file for each
// system; on Windows a child ended by an exception counts as signalled,
// with the exception's code.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace knotwell::check {

struct ChildEnd {
    enum class Kind {
        kExited,
        kSignalled,
        kTimedOut,
        kNotStarted
    };
    Kind kind = Kind::kNotStarted;
    int code = 0;  // the exit code, or the signal (on Windows the exception)
};

// Runs `program` with `args`; each line it writes on standard output goes
// to `line` as it comes. Past `limit` the child is killed.
ChildEnd RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit, const std::function<void(const std::string&)>& line);

// What ended a child that was signalled: "killed by SIGSEGV (signal 11)",
// on Windows "ended by exception 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)".
std::string SignalText(int code);

// This process's own program file.
std::filesystem::path CurrentProgram();

// For RunChild: hands `buffer`'s complete lines to `line`, keeping the
// unfinished rest.
void TakeLines(std::string& buffer, const std::function<void(const std::string&)>& line);

}  // namespace knotwell::check
