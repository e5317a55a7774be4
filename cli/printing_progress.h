#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <optional>
#include <string>

#include "cli/status_line.h"
#include "creation/creation_run.h"
#include "creation/run_record.h"

namespace parceldb::cli {

// What a batch run tells the user once the program that holds a table is closed.
inline constexpr std::string_view kRetryByRunningAgain = "Zárja be azt a programot, majd indítsa újra a parancsot.";

// The batch run's side of the progress interface: each progress line goes to
// standard output (UTF-8) as its table is done, then the completion message;
// a wait notice goes to standard error. A line that cannot be written does
// not stop the run, which would leave the database half made: the first such
// failure is kept for the end. Where the backup went is the line before the
// first progress line.
class PrintingProgress : public CreationProgress {
public:
    // `lookBeforeChanges` is asked, with the run's own session and the line
    // naming the server, whether the run may change the server.
    using Look = std::function<bool(StatementExecutor&, std::string_view target)>;
    // `recorder`, when given, learns of the target line and the first drop.
    explicit PrintingProgress(Look lookBeforeChanges = {}, RunRecorder* recorder = nullptr);
    ~PrintingProgress() override { stopStatus(); }

    void setProgressCaption(std::size_t step, std::string_view caption) override;
    void showWaitNotice(std::string_view notice) override;
    // On standard output, before the first progress line.
    void showTarget(std::string_view line) override;
    void showBackupLocation(std::string_view notice) override;
    void showCompletionMessage(std::string_view message) override;
    void closeMainWindow() override {}
    bool beforeFirstChange(StatementExecutor& server) override;
    void firstDropDone() override;
    void allTablesMade() override { tablesMade_ = true; }
    // A statement that waits longer than a moment, and long work, are shown
    // on standard error's terminal in one line rewritten in place.
    void statementsWaitFor(const WaitSubject* subject) override;
    void showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) override;
    // Ends that line for good, before the run's last words are written.
    void stopStatus();
    // A statement is on its way to the server, with what was declared last;
    // it has returned (see StatusWatchedExecutor).
    void statementSent();
    void statementReturned();
    // Runs `ask` (a question on the terminal) with the line out of its way.
    template <typename Ask>
    auto withoutStatus(Ask&& ask) {
        pauseStatus(true);
        struct Resume {
            PrintingProgress& progress;
            ~Resume() { progress.pauseStatus(false); }
        } resume{*this};
        return ask();
    }
    std::string_view retryAdvice() const override { return kRetryByRunningAgain; }

    // Whether the run went past its look at the server into its changes.
    bool changesBegan() const { return changesBegan_; }
    // Whether the run has dropped any of the eleven tables.
    bool dropsBegan() const { return dropsBegan_; }
    // Whether every statement of the database has run.
    bool tablesMade() const { return tablesMade_; }
    // The first line that could not be written, as the user is to read it.
    const std::optional<std::string>& writeFailure() const { return writeFailure_; }

private:
    void printLine(std::FILE* stream, std::string_view text);
    // Several times a second while the run lasts: what the status line says now.
    void refreshStatus();
    void pauseStatus(bool paused);

    Look lookBeforeChanges_;
    RunRecorder* recorder_;
    std::string target_;
    bool changesBegan_ = false;
    bool dropsBegan_ = false;
    bool tablesMade_ = false;
    std::optional<std::string> writeFailure_;

    StatusLine status_{stderr};
    std::mutex statusGuard_;
    std::optional<WaitSubject> declared_;  // guarded
    std::optional<std::pair<WaitSubject, std::chrono::steady_clock::time_point>> waiting_;  // guarded
    std::string work_;            // guarded
    bool questionOpen_ = false;   // guarded
    std::condition_variable_any tick_;
    std::jthread ticker_;  // last: it reads the members above
};

// Tells `progress` of each statement as it goes to the server and as it
// returns, however it returns, so that only a statement's own wait is counted.
class StatusWatchedExecutor : public ForwardingExecutor {
public:
    StatusWatchedExecutor(StatementExecutor& inner, PrintingProgress& progress)
        : ForwardingExecutor(inner), progress_(progress) {}
    void renewIfStale() override {
        const Watch watch(progress_);
        ForwardingExecutor::renewIfStale();
    }
    void execute(Statement lines) override {
        const Watch watch(progress_);
        ForwardingExecutor::execute(lines);
    }
    std::optional<std::string> selectValue(Statement lines) override {
        const Watch watch(progress_);
        return ForwardingExecutor::selectValue(lines);
    }
    void selectRows(Statement lines, const RowHandler& eachRow) override {
        const Watch watch(progress_);
        ForwardingExecutor::selectRows(lines, eachRow);
    }

private:
    struct Watch {
        explicit Watch(PrintingProgress& progress) : progress_(progress) { progress_.statementSent(); }
        ~Watch() { progress_.statementReturned(); }
        PrintingProgress& progress_;
    };
    PrintingProgress& progress_;
};

}  // namespace parceldb::cli
