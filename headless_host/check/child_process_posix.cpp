/*
 * Runs a child through posix_spawn with its standard output on a pipe and reads that pipe with
 * poll until it closes or the deadline passes, handing complete lines to the callback through
 * TakeLines as they arrive. After the pipe closes, the child is reaped with a nonblocking waitpid
 * every 5 ms until it ends; the same deadline still holds, and past it the child gets SIGKILL and
 * is reported as timed out. Failing to make the pipe or to spawn returns the default ChildEnd,
 * kNotStarted.
 */
#include "headless_host/check/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX asks the program to declare it

namespace knotwell::check {
namespace {

using Clock = std::chrono::steady_clock;

// A status not ended by a signal is read as an exit with its exit status.
ChildEnd Ended(int status) {
    if (WIFSIGNALED(status)) return {ChildEnd::Kind::kSignalled, WTERMSIG(status)};
    return {ChildEnd::Kind::kExited, WEXITSTATUS(status)};
}

// The wait after the kill reaps the child so it leaves no zombie; SIGKILL is reported whatever
// status the wait gives.
ChildEnd Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return {ChildEnd::Kind::kTimedOut, SIGKILL};
}

}  // namespace

std::string SignalText(int code) {
    static const struct {
        int signal;
        const char* name;
    } kNames[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
                  {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},   {SIGKILL, "SIGKILL"},
                  {SIGTERM, "SIGTERM"}, {SIGPIPE, "SIGPIPE"}, {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"}};
    const std::string number = "signal " + std::to_string(code);
    for (const auto& known : kNames) {
        if (known.signal == code) return "killed by " + std::string(known.name) + " (" + number + ")";
    }
    return "killed by " + number;
}

ChildEnd RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit, const std::function<void(const std::string&)>& line) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output and both original ends are closed in the
    // child, so only its stdout holds the write end.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    std::string path = program.string();
    // argv needs mutable char pointers, so path and a copy of args own the buffers, which must
    // live until posix_spawn returns; argv[0] is the program path.
    std::vector<std::string> words = args;
    std::vector<char*> argv = {path.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once the child's output closes; kept
    // open, the loop would run to the deadline.
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return {};
    }

    const Clock::time_point deadline = Clock::now() + limit;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    std::string buffer;
    for (bool open = true; open;) {
        if (left() <= 0) {
            close(pipe_ends[0]);
            return Kill(pid);
        }
        pollfd out{pipe_ends[0], POLLIN, 0};
        // poll waits at most the time left; a timeout or EINTR loops back to the deadline check,
        // and any other poll error leaves the loop for the wait below.
        const int ready = poll(&out, 1, static_cast<int>(left()));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(pipe_ends[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // read returning 0 ends the output, and so does any read error other than EINTR; complete
        // lines are still handed on first.
        open = got > 0;
        if (open) buffer.append(chunk, static_cast<std::size_t>(got));
        TakeLines(buffer, line);
    }
    close(pipe_ends[0]);
    // A last line with no newline is passed on as it is.
    if (!buffer.empty()) line(buffer);
    // Its output closed: the child is ending, or hangs without it.
    for (int status = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
        if (waitpid(pid, &status, WNOHANG) == pid) return Ended(status);
        if (left() <= 0) return Kill(pid);
    }
}

// Reads the /proc/self/exe link, which exists where /proc is mounted, as on Linux.
std::filesystem::path CurrentProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace knotwell::check
