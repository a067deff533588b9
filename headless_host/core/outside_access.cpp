#include "headless_host/core/outside_access.h"

#include <cstddef>
#include <cstdint>

#include "headless_host/core/guarded_pixels.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace knotwell::host {

namespace {

// Fixed buffers: the handler may not allocate. A place named while a fault
// is being told can only garble that one line.
char lead_text[64];
char place_text[256];
FaultStream fault_stream = FaultStream::kErr;

enum class Access {
    kRead,
    kWrite,
    kUnknown
};

void Keep(std::string_view text, char* buffer, std::size_t room) {
    const std::size_t n = text.size() < room - 1 ? text.size() : room - 1;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = text[i];
    buffer[n] = '\0';
}

// Appends to a line without allocating.
class Line {
public:
    Line& operator<<(const char* text) {
        while (*text && size_ < sizeof text_) text_[size_++] = *text++;
        return *this;
    }
    Line& operator<<(std::uint64_t number) {
        char digits[20];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (n > 0 && size_ < sizeof text_) text_[size_++] = digits[--n];
        return *this;
    }
    const char* data() const { return text_; }
    std::size_t size() const { return size_; }

private:
    char text_[512];
    std::size_t size_ = 0;
};

void Tell(const GuardHit& hit, Access access) {
    Line line;
    line << lead_text << place_text
         << (access == Access::kWrite  ? "wrote"
             : access == Access::kRead ? "read"
                                       : "reached")
         << " outside a " << static_cast<std::uint64_t>(hit.width) << "x" << static_cast<std::uint64_t>(hit.height)
         << " image, " << static_cast<std::uint64_t>(hit.distance)
         << (hit.after ? " bytes after its end\n" : " bytes before its start\n");
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(GetStdHandle(fault_stream == FaultStream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), line.data(),
              static_cast<DWORD>(line.size()), &written, nullptr);
#else
    [[maybe_unused]] const ssize_t written = write(fault_stream == FaultStream::kOut ? STDOUT_FILENO : STDERR_FILENO,
                                                   line.data(), line.size());
#endif
}

#ifdef _WIN32
LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    GuardHit hit;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
        !FindGuardedImage(reinterpret_cast<const void*>(record.ExceptionInformation[1]), &hit)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const ULONG_PTR kind = record.ExceptionInformation[0];
    Tell(hit, kind == 1 ? Access::kWrite : kind == 0 ? Access::kRead : Access::kUnknown);
    // Ended here: no debugger or error box, the exit code that of the fault.
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

void Install() { AddVectoredExceptionHandler(1, OnException); }
#else
Access AccessOf([[maybe_unused]] const void* context) {
#if defined(__x86_64__)
    // Bit 1 of the page fault's error code: a write.
    const auto& registers = static_cast<const ucontext_t*>(context)->uc_mcontext;
    return (registers.gregs[REG_ERR] & 2) ? Access::kWrite : Access::kRead;
#else
    return Access::kUnknown;
#endif
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
    GuardHit hit;
    if (info->si_code > 0 && FindGuardedImage(info->si_addr, &hit)) Tell(hit, AccessOf(context));
    // The handler is reset: a fault happens again on return and ends the
    // process as before; a sent signal is sent again.
    if (info->si_code <= 0) raise(signal_number);
}

void Install() {
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}
#endif

}  // namespace

void ReportOutsideAccesses(FaultStream stream, std::string_view lead) {
    fault_stream = stream;
    Keep(lead, lead_text, sizeof lead_text);
    Install();
}

void NameOutsidePlace(std::string_view place) { Keep(place, place_text, sizeof place_text); }

}  // namespace knotwell::host
