#include "headless_host/cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "headless_host/cli/terminal_text.h"

namespace knotwell::cli {
namespace {

constexpr int kWidth = 30;
constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

bool Progress::StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

void Progress::Start(const std::string& label, long total) {
    Finish();
    label_ = Printable(label, kMaxNameText);
    total_ = total;
    done_ = 0;
    started_ = Clock::now();
}

void Progress::Advance(long items) {
    done_ += items;
    Draw();
}

void Progress::Finish() {
    if (enabled_ && drawn_) out_ << "\r\033[K" << std::flush;
    drawn_ = false;
}

// At most ten times a second, and only once the phase has run a second: a
// long render stays cheap and a short phase draws nothing.
void Progress::Draw() {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - started_ < kQuietFor || (drawn_ && now - drawn_at_ < kRedrawEvery)) return;
    drawn_ = true;
    drawn_at_ = now;
    out_ << "\r\033[K" << label_;
    if (total_ > 0) {
        const long filled = std::min<long>(done_, total_) * kWidth / total_;
        out_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done_ << "/" << total_;
    } else {
        out_ << ": " << done_;
    }
    out_ << std::flush;
}

}  // namespace knotwell::cli
