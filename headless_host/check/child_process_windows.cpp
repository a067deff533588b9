/*
 * Windows counterpart: CreatePipe gives an inheritable write end that CreateProcessA sets as the
 * child's standard output, on a command line built from quoted words. The loop peeks at the pipe,
 * reads what is there and otherwise waits on the process up to 10 ms, ending when the pipe breaks
 * or the deadline passes. The child then gets the time left to end; else it is terminated and
 * reported timed out with code 0. Exit codes with both top bits set are reported as signalled.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "headless_host/check/child_process.h"

namespace knotwell::check {
namespace {

using Clock = std::chrono::steady_clock;

// One word of a command line as the child's C runtime splits it again:
// quoted, with the backslashes before a quote doubled.
std::string Quoted(const std::string& word) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// An exit code with the severity bits of an error status is the exception
// that ended the child.
ChildEnd Ended(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Both top bits set marks an error status: 0xC0000005 counts as signalled, an exit code of 3
    // as exited.
    if ((code & 0xC0000000u) == 0xC0000000u) return {ChildEnd::Kind::kSignalled, static_cast<int>(code)};
    return {ChildEnd::Kind::kExited, static_cast<int>(code)};
}

}  // namespace

std::string SignalText(int code) {
    static const struct {
        DWORD code;
        const char* name;
    } kNames[] = {{EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION"},
                  {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW"},
                  {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION"},
                  {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
                  {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
                  {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR"},
                  {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION"},
                  {0xC0000374, "STATUS_HEAP_CORRUPTION"},
                  {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"}};
    // Sixteen bytes hold "0x", eight hex digits and the terminator; the cast to unsigned prints
    // the same bits that the negative int holds.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    std::string text = "ended by exception " + std::string(hex);
    for (const auto& known : kNames) {
        if (known.code == static_cast<DWORD>(code)) text += " (" + std::string(known.name) + ")";
    }
    return text;
}

ChildEnd RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit, const std::function<void(const std::string&)>& line) {
    // Handles made with these attributes are inheritable, so the child can receive the write end;
    // the read end is then made not inheritable, so the child inherits only the write end.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return {};
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const std::string path = program.string();
    std::string command = Quoted(path);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
    // Once the parent's copy of the write end is closed, the pipe breaks when the child's copy
    // closes, and PeekNamedPipe failing ends the loop.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return {};
    }
    CloseHandle(child.hThread);

    const Clock::time_point deadline = Clock::now() + limit;
    const auto left = [&] {
        // Clamped at 0 because the waits below take an unsigned DWORD, to which a negative count
        // would convert as a very long wait.
        return std::max<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0);
    };
    // No threads here: the pipe is polled, and the wait for the child's end
    // paces the polling.
    std::string buffer;
    for (DWORD available = 0; PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && left() > 0;) {
        if (available == 0) {
            WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::min<long long>(left(), 10)));
            continue;
        }
        char chunk[4096];
        DWORD got = 0;
        // Reading no more than is available keeps ReadFile from blocking past the deadline.
        if (!ReadFile(read_end, chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr)) break;
        buffer.append(chunk, got);
        TakeLines(buffer, line);
    }
    CloseHandle(read_end);
    if (!buffer.empty()) line(buffer);
    // Its output closed: the child is ending, or hangs without it.
    ChildEnd end{ChildEnd::Kind::kTimedOut, 0};
    // With the deadline passed, left() is 0 and this only checks whether the child has ended.
    if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(left())) == WAIT_OBJECT_0) {
        end = Ended(child.hProcess);
    } else {
        // The end keeps kTimedOut with code 0, not the 1 passed to TerminateProcess; the infinite
        // wait lets the termination finish before the handle is closed.
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    CloseHandle(child.hProcess);
    return end;
}

std::filesystem::path CurrentProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // length is the count of characters written, without the terminator, so the string ends where
    // the path does.
    return std::filesystem::path(std::wstring(path, length));
}

}  // namespace knotwell::check
