#pragma once

#include <functional>
#include <optional>
#include <string>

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
    explicit PrintingProgress(Look lookBeforeChanges = {}, RunRecorder* recorder = nullptr)
        : lookBeforeChanges_(std::move(lookBeforeChanges)), recorder_(recorder) {}

    void setProgressCaption(std::size_t step, std::string_view caption) override;
    void showWaitNotice(std::string_view notice) override;
    // On standard output, before the first progress line.
    void showTarget(std::string_view line) override;
    void showBackupLocation(std::string_view notice) override;
    void showCompletionMessage(std::string_view message) override;
    void closeMainWindow() override {}
    bool beforeFirstChange(StatementExecutor& server) override;
    void firstDropDone() override;
    std::string_view retryAdvice() const override { return kRetryByRunningAgain; }

    // Whether the run went past its look at the server into its changes.
    bool changesBegan() const { return changesBegan_; }
    // Whether the run has dropped any of the eleven tables.
    bool dropsBegan() const { return dropsBegan_; }
    // The first line that could not be written, as the user is to read it.
    const std::optional<std::string>& writeFailure() const { return writeFailure_; }

private:
    void printLine(std::FILE* stream, std::string_view text);

    Look lookBeforeChanges_;
    RunRecorder* recorder_;
    std::string target_;
    bool changesBegan_ = false;
    bool dropsBegan_ = false;
    std::optional<std::string> writeFailure_;
};

}  // namespace parceldb::cli
