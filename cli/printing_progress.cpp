/*
 * Turns the events of a creation run into printed lines and keeps one status line fresh from a
 * ticker thread. The run's thread records the current statement or work under statusGuard_, and
 * the ticker reads that state to choose the text. StatusLine has a lock of its own, and
 * statusGuard_ is released before any call that takes it, so the two are never held together.
 */
#include "cli/printing_progress.h"

#include <cstdio>
#include <string>

#include "cli/output.h"
#include "creation/wait_notice_text.h"

namespace parceldb::cli {

namespace {

constexpr std::chrono::milliseconds kStatusTick{200};

}  // namespace

PrintingProgress::PrintingProgress(Look lookBeforeChanges, RunRecorder* recorder)
    : lookBeforeChanges_(std::move(lookBeforeChanges)), recorder_(recorder) {
    // Without a terminal no thread is started, and stopStatus() then finds nothing to join.
    if (!status_.active()) return;
    ticker_ = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(statusGuard_);
        // Returns false when the tick runs out and true once a stop is requested, which ends the
        // wait early. The lock is dropped around refreshStatus(), which takes the same mutex.
        while (!tick_.wait_for(lock, stop, kStatusTick, [&stop] { return stop.stop_requested(); })) {
            lock.unlock();
            refreshStatus();
            lock.lock();
        }
    });
}

void PrintingProgress::stopStatus() {
    if (ticker_.joinable()) {
        ticker_.request_stop();
        // Joined before the line is cleared, or a last tick could draw it again.
        ticker_.join();
    }
    status_.clear();
}

void PrintingProgress::refreshStatus() {
    std::string text;
    {
        const std::lock_guard lock(statusGuard_);
        if (questionOpen_) return;
        // Work progress wins over a waiting statement.
        if (!work_.empty()) {
            text = work_;
        } else if (waiting_) {
            using namespace std::chrono;
            const auto waited = duration_cast<milliseconds>(steady_clock::now() - waiting_->second).count();
            // Whole seconds, rounded down: 12700 ms gives 12.
            if (waited >= kSilentWaitMs) text = waitNoticeLine(waiting_->first, static_cast<int>(waited / 1000));
        }
    }
    if (text.empty()) status_.clear();
    else status_.show(text);
}

void PrintingProgress::statementsWaitFor(const WaitSubject* subject) {
    const std::lock_guard lock(statusGuard_);
    declared_ = subject ? std::optional<WaitSubject>(*subject) : std::nullopt;
}

void PrintingProgress::statementSent() {
    const std::lock_guard lock(statusGuard_);
    // Copies the declared subject, so a later declaration does not relabel this wait.
    waiting_.emplace(declared_ ? *declared_ : serverWait(), std::chrono::steady_clock::now());
}

void PrintingProgress::statementReturned() {
    const std::lock_guard lock(statusGuard_);
    waiting_.reset();
}

void PrintingProgress::pauseStatus(bool paused) {
    {
        const std::lock_guard lock(statusGuard_);
        questionOpen_ = paused;
    }
    if (paused) status_.clear();
}

void PrintingProgress::showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) {
    if (!status_.active()) return;
    const std::lock_guard lock(statusGuard_);
    work_ = workProgressText(what, done, total);
}

void PrintingProgress::printLine(std::FILE* stream, std::string_view text) {
    {
        // Long work that has said what it did is over.
        const std::lock_guard lock(statusGuard_);
        work_.clear();
    }
    status_.writeAround([&] {
        try {
            writeAll(stream, std::string(text) + "\n");
        } catch (const WriteError& error) {
            // Keeps the first failure only.
            if (!writeFailure_) writeFailure_ = error.what();
        }
    });
}

void PrintingProgress::setProgressCaption(std::size_t, std::string_view caption) { printLine(stdout, caption); }

void PrintingProgress::showWaitNotice(std::string_view notice) {
    if (!notice.empty()) printLine(stderr, notice);
}

void PrintingProgress::showTarget(std::string_view line) {
    target_ = line;
    if (recorder_) recorder_->targetShown(line);
    printLine(stdout, line);
}

void PrintingProgress::showBackupLocation(std::string_view notice) { printLine(stdout, notice); }

void PrintingProgress::showCompletionMessage(std::string_view message) { printLine(stdout, message); }

bool PrintingProgress::beforeFirstChange(StatementExecutor& server) {
    // An empty look counts as consent; a refusal leaves changesBegan_ false. The look gets
    // target_, so showTarget() has to come first.
    changesBegan_ = !lookBeforeChanges_ || lookBeforeChanges_(server, target_);
    return changesBegan_;
}

}  // namespace parceldb::cli

namespace parceldb::cli {

void PrintingProgress::firstDropDone() {
    dropsBegan_ = true;
    if (recorder_) recorder_->dropsBegan();
}

}  // namespace parceldb::cli
