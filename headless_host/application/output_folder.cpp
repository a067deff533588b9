#include "headless_host/application/output_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <system_error>

#include "headless_host/application/run_error.h"

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace knotwell::application {
namespace {

namespace fs = std::filesystem;

constexpr const char* kResult = "result.json";
constexpr const char* kShapes = "shapes.json";
constexpr const char* kFrames = "frames";

// ---- what a signal takes back ----

// The folder whose run files an interruption removes: the fresh set before
// the swap, the previous one after it. Plain arrays, filled before the
// handler may look: the handler makes system calls only.
struct Leftover {
    char folder[4096];
    volatile std::sig_atomic_t pictures;  // picture-N.svg names up to this N
    // frames/L-FFFF.png names: layers 1 to frame_layers, frames below frames.
    volatile std::sig_atomic_t frame_layers;
    volatile std::sig_atomic_t frames;
    volatile std::sig_atomic_t active;
    char made[4096];  // an output folder this run made, removed if still empty; or ""
};
Leftover leftover{};

// Appends `text` at `at` within `end`; false when it does not fit.
bool Append(char*& at, const char* end, const char* text) {
    for (; *text; ++text) {
        if (at + 1 >= end) return false;
        *at++ = *text;
    }
    *at = '\0';
    return true;
}

void Raise(volatile std::sig_atomic_t& count, long at_least) {
    const std::sig_atomic_t known = count;
    if (at_least > known) count = static_cast<std::sig_atomic_t>(at_least);
}

// Appends `number` in decimal, at least `digits` of them; false when it
// does not fit.
bool AppendNumber(char*& at, const char* end, long number, int digits) {
    char reversed[24];
    int count = 0;
    for (long rest = number; (rest > 0 || count < digits) && count < 20; rest /= 10) {
        reversed[count++] = static_cast<char>('0' + rest % 10);
    }
    char text[24];
    for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
    text[count] = '\0';
    return Append(at, end, text);
}

void RemoveOne(const char* folder, const char* name) {
    char path[sizeof leftover.folder + 32];
    char* at = path;
    if (!Append(at, path + sizeof path, folder) || !Append(at, path + sizeof path, "/") ||
        !Append(at, path + sizeof path, name)) {
        return;
    }
#ifdef _WIN32
    _unlink(path);
#else
    unlink(path);
#endif
}

void RemoveFolder(const char* folder) {
#ifdef _WIN32
    _rmdir(folder);
#else
    rmdir(folder);
#endif
}

void TakeBack(const char* folder) {
    RemoveOne(folder, kResult);
    RemoveOne(folder, kShapes);
    RemoveOne(folder, "picture.svg");
    for (long n = 2; n <= leftover.pictures; ++n) {
        char name[48] = "picture-";
        char* at = name + 8;
        if (AppendNumber(at, name + sizeof name, n, 1) && Append(at, name + sizeof name, ".svg"))
            RemoveOne(folder, name);
    }
    for (long layer = 1; layer <= leftover.frame_layers; ++layer) {
        for (long frame = 0; frame < leftover.frames; ++frame) {
            char name[64] = "";
            char* at = name;
            if (Append(at, name + sizeof name, kFrames) && Append(at, name + sizeof name, "/") &&
                AppendNumber(at, name + sizeof name, layer, 1) && Append(at, name + sizeof name, "-") &&
                AppendNumber(at, name + sizeof name, frame, 4) && Append(at, name + sizeof name, ".png")) {
                RemoveOne(folder, name);
            }
        }
    }
    char frames[sizeof leftover.folder + 16];
    char* at = frames;
    if (Append(at, frames + sizeof frames, folder) && Append(at, frames + sizeof frames, "/") &&
        Append(at, frames + sizeof frames, kFrames)) {
        RemoveFolder(frames);
    }
    RemoveFolder(folder);
}

extern "C" void OnInterrupt(int signal_number) {
    if (leftover.active) {
        TakeBack(leftover.folder);
        if (leftover.made[0] != '\0') RemoveFolder(leftover.made);  // only if empty
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

constexpr int kInterruptions[] = {
    SIGINT,
    SIGTERM,
#ifndef _WIN32
    SIGHUP,
#endif
};

// Copies `path` into `into`, "" when it does not fit.
void Keep(char (&into)[4096], const fs::path& path) {
    const std::string text = path.string();
    const std::size_t size = text.size() < sizeof into ? text.size() : 0;
    std::memcpy(into, text.c_str(), size);
    into[size] = '\0';
}

// The counts of what to take back stay: they only grow over a run.
void Watch(const fs::path& folder, const fs::path& made) {
    leftover.active = 0;
    Keep(leftover.made, made);
    Keep(leftover.folder, folder);
    leftover.active = leftover.folder[0] != '\0';
    for (const int signal_number : kInterruptions) std::signal(signal_number, &OnInterrupt);
}

void Unwatch() {
    for (const int signal_number : kInterruptions) std::signal(signal_number, SIG_DFL);
    leftover.active = 0;
}

// Signals wait while the folders change places, so that an interruption
// finds them either way round but never half way.
class SignalsHeld {
public:
#ifdef _WIN32
    SignalsHeld() = default;  // no way to hold them
#else
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : kInterruptions) sigaddset(&held, signal_number);
        sigprocmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
#endif
};

// ---- the folder ----

// picture-N.svg's N, or 0 for any other name.
long PictureNumber(const std::string& name) {
    if (name == "picture.svg") return 1;
    constexpr std::string_view kLead = "picture-", kTail = ".svg";
    if (!name.starts_with(kLead) || !name.ends_with(kTail)) return 0;
    const std::string digits = name.substr(kLead.size(), name.size() - kLead.size() - kTail.size());
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const long number = std::stol(digits);
    return number >= 2 ? number : 0;
}

// The layer number and frame of frames/L-FFFF.png, or none for any other name.
std::optional<std::pair<long, long>> FrameNumbers(const std::string& name) {
    const std::size_t dash = name.find('-');
    if (dash == std::string::npos || !name.ends_with(".png")) return std::nullopt;
    const std::string layer = name.substr(0, dash);
    const std::string frame = name.substr(dash + 1, name.size() - dash - 1 - 4);
    const auto digits = [](const std::string& text, std::size_t least) {
        return text.size() >= least && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(layer, 1) || layer[0] == '0' || !digits(frame, 4) || (frame.size() > 4 && frame[0] == '0')) {
        return std::nullopt;
    }
    return std::pair{std::stol(layer), std::stol(frame)};
}

// Calls `each(name, status)` for every entry of `folder`.
template <class Each>
void ForEachEntry(const fs::path& folder, const fs::path& shown, Each each) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        each(entry->path().filename().string(), entry->symlink_status());
    }
    if (error) throw RunError("cannot read the output folder " + shown.string() + ": " + error.message());
}

[[noreturn]] void NotOurs(const fs::path& shown, const std::string& name, bool file) {
    throw RunError("the output folder " + shown.string() + " holds " + (file ? "" : "the folder ") + "\"" + name +
                   "\", which no run wrote: give a new or empty folder, or one of earlier results");
}

bool IsFile(const fs::file_status& status) { return fs::is_regular_file(status) || fs::is_symlink(status); }

// Notes the previous set's highest picture number and frame names in
// `leftover`'s counts; RunError when the folder holds anything a run did
// not write.
void CheckPreviousSet(const fs::path& folder, const fs::path& shown) {
    ForEachEntry(folder, shown, [&](const std::string& name, const fs::file_status& status) {
        if (name == kFrames && fs::is_directory(status)) {
            ForEachEntry(folder / kFrames, shown, [&](const std::string& frame_name, const fs::file_status& frame) {
                const auto numbers = FrameNumbers(frame_name);
                if (!IsFile(frame) || !numbers) NotOurs(shown, std::string(kFrames) + "/" + frame_name, IsFile(frame));
                Raise(leftover.frame_layers, numbers->first);
                Raise(leftover.frames, numbers->second + 1);
            });
            return;
        }
        const long picture = PictureNumber(name);
        if (!IsFile(status) || (name != kResult && name != kShapes && picture == 0))
            NotOurs(shown, name, IsFile(status));
        Raise(leftover.pictures, picture);
    });
}

std::string RandomSuffix() {
    std::random_device device;
    const auto mixed = std::hash<std::string>{}(
        std::to_string(device()) + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    char text[24];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(mixed));
    return text;
}

// ---- files ----

#ifdef _WIN32
int CreateNewFile(const fs::path& path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, std::string_view text) {
    return _write(fd, text.data(), static_cast<unsigned>(std::min<std::size_t>(text.size(), 1u << 30)));
}
bool Flush(int fd) { return _commit(fd) == 0; }
int CloseFile(int fd) { return _close(fd); }
void FlushFolder(const fs::path&) {}  // Windows keeps no folder entries apart
#else
// Created as any new file, so the umask decides who may read it.
int CreateNewFile(const fs::path& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
long WriteSome(int fd, std::string_view text) { return write(fd, text.data(), text.size()); }
int CloseFile(int fd) { return close(fd); }
#if defined(__linux__)
// One syncfs for the whole set before it takes its place (a picture per
// layer makes thousands of files, an fsync each would take seconds).
bool Flush(int) { return true; }
#else
bool Flush(int fd) { return fsync(fd) == 0; }
#endif
void FlushFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
#if defined(__linux__)
    syncfs(fd);
#else
    fsync(fd);
#endif
    close(fd);
}
#endif

// Only fully written data may reach the folder's place; errno says why not.
bool WriteWhole(const fs::path& path, std::string_view text) {
    const int fd = CreateNewFile(path);
    if (fd < 0) return false;
    bool written = true;
    while (written && !text.empty()) {
        const long count = WriteSome(fd, text);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (count == 0) errno = ENOSPC;
            written = false;
        } else {
            text.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    written = written && Flush(fd);
    const int saved = errno;
    const bool closed = CloseFile(fd) == 0;
    errno = written ? errno : saved;
    return written && closed;
}

// The new folder takes the old one's place in one step where the system can
// (Linux's RENAME_EXCHANGE); the old one is then at `staging`. False with
// errno when it cannot; ENOSYS or EINVAL when the system has no such step.
bool Exchange([[maybe_unused]] const fs::path& staging, [[maybe_unused]] const fs::path& folder) {
#if defined(__linux__)
    return renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

}  // namespace

std::string RenderName(std::size_t layer, int frame) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", frame);
    return std::string(kFrames) + "/" + std::to_string(layer + 1) + "-" + digits + ".png";
}

std::string PictureName(std::size_t index) {
    return index == 0 ? "picture.svg" : "picture-" + std::to_string(index + 1) + ".svg";
}

OutputFolder::OutputFolder(fs::path folder) : shown_(std::move(folder)) {
    std::error_code error;
    const fs::file_status status = fs::status(shown_, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw RunError("the output folder " + shown_.string() + " is a file");
    }
    if (!fs::exists(status)) {
        made_ = fs::create_directories(shown_, error);
        if (error) throw RunError("cannot make the output folder " + shown_.string() + ": " + error.message());
    }
    folder_ = fs::canonical(shown_, error);
    if (error || !folder_.has_parent_path() || folder_.parent_path() == folder_) {
        throw RunError("cannot use " + shown_.string() + " as the output folder" +
                       (error ? ": " + error.message() : std::string()));
    }
    Lock();
    try {
        leftover.pictures = 0;
        leftover.frame_layers = 0;
        leftover.frames = 0;
        CheckPreviousSet(folder_, shown_);
        for (int attempt = 0; staging_.empty(); ++attempt) {
            const fs::path candidate = folder_.parent_path() /
                                       ("." + folder_.filename().string() + ".new-" + RandomSuffix());
            if (fs::create_directory(candidate, error)) {
                staging_ = candidate;
            } else if (error || attempt > 100) {
                throw RunError("cannot make a folder beside the output folder " + shown_.string() + ": " +
                               (error ? error.message() : "no free name"));
            }
        }
#ifndef _WIN32
        // The new set's folder is the old one's in everything but content.
        struct stat old_folder;
        if (stat(folder_.c_str(), &old_folder) == 0) chmod(staging_.c_str(), old_folder.st_mode & 07777);
#endif
        Watch(staging_, made_ ? folder_ : fs::path());
    } catch (...) {
        Unlock();
        throw;
    }
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    if (!committed_ && !staging_.empty()) {
        fs::remove_all(staging_, ignored);
        Unwatch();
    }
    // A folder this run made for results it did not write goes too.
    if (!committed_ && made_) fs::remove(folder_, ignored);
    Unlock();
}

void OutputFolder::ExpectPictures(std::size_t count) { Raise(leftover.pictures, static_cast<long>(count)); }

void OutputFolder::WriteRender(std::size_t layer, int frame, std::string_view png) {
    // Counted before the file exists, so that an interruption finds it.
    Raise(leftover.frame_layers, static_cast<long>(layer) + 1);
    Raise(leftover.frames, frame + 1L);
    std::error_code error;
    fs::create_directory(staging_ / kFrames, error);
    // A frame rendered again replaces its file.
    fs::remove(staging_ / RenderName(layer, frame), error);
    Write(RenderName(layer, frame), png);
}

void OutputFolder::Write(const std::string& name, std::string_view text) {
    if (!WriteWhole(staging_ / name, text)) {
        throw RunError("cannot write " + PathOf(name).string() + ": " + std::strerror(errno) +
                       "; the earlier results are left as they were");
    }
}

void OutputFolder::Commit() {
    FlushFolder(staging_);
    const std::string why_not = "cannot put the new results in place of " + shown_.string() + ": ";
    fs::path previous = staging_;
    {
        [[maybe_unused]] const SignalsHeld held;
        if (!Exchange(staging_, folder_)) {
            if (errno != ENOSYS && errno != EINVAL) throw RunError(why_not + std::strerror(errno));
            // Two renames instead, the old folder set aside between them.
            previous = folder_.parent_path() / ("." + folder_.filename().string() + ".old-" + RandomSuffix());
            std::error_code error;
            fs::rename(folder_, previous, error);
            if (error) throw RunError(why_not + error.message());
            fs::rename(staging_, folder_, error);
            if (error) {
                std::error_code ignored;
                fs::rename(previous, folder_, ignored);
                throw RunError(why_not + error.message());
            }
        }
        committed_ = true;
        Watch(previous, fs::path());
    }
    FlushFolder(folder_.parent_path());
    std::error_code ignored;
    fs::remove_all(previous, ignored);
    Unwatch();
}

#ifdef _WIN32
// A named mutex per folder, which the system releases with the process.
void OutputFolder::Lock() {
    const std::wstring name = L"Local\\knotwell-host-out-" +
                              std::to_wstring(std::hash<std::wstring>{}(folder_.wstring()));
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        mutex = nullptr;
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    if (!mutex) {
        throw RunError(GetLastError() == ERROR_ALREADY_EXISTS ? "another run is writing into " + shown_.string() +
                                                                    ": wait for it to end, or give another --out"
                                                              : "cannot lock the output folder " + shown_.string());
    }
    lock_ = reinterpret_cast<std::intptr_t>(mutex);
}

void OutputFolder::Unlock() {
    if (lock_ == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(lock_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    lock_ = -1;
}
#else
// flock on the folder itself: released with the process, whatever ends it.
// The folder is locked as it is found at its path; a run that swapped it
// meanwhile is waited for by looking again.
void OutputFolder::Lock() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw RunError("cannot open the output folder " + shown_.string() + ": " + std::strerror(errno));
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            close(fd);
            throw RunError(why == EWOULDBLOCK
                               ? "another run is writing into " + shown_.string() +
                                     ": wait for it to end, or give another --out"
                               : "cannot lock the output folder " + shown_.string() + ": " + std::strerror(why));
        }
        struct stat locked, now;
        if (fstat(fd, &locked) == 0 && stat(folder_.c_str(), &now) == 0 && locked.st_dev == now.st_dev &&
            locked.st_ino == now.st_ino) {
            lock_ = fd;
            return;
        }
        close(fd);
    }
    throw RunError("cannot lock the output folder " + shown_.string() + ": it keeps changing");
}

void OutputFolder::Unlock() {
    if (lock_ == -1) return;
    close(static_cast<int>(lock_));
    lock_ = -1;
}
#endif

}  // namespace knotwell::application
