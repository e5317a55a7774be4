#include "cli/printing_progress.h"

#include <cstdio>
#include <string>

#include "cli/output.h"

namespace parceldb::cli {

void PrintingProgress::printLine(std::FILE* stream, std::string_view text) {
    try {
        writeAll(stream, std::string(text) + "\n");
    } catch (const WriteError& error) {
        if (!writeFailure_) writeFailure_ = error.what();
    }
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
