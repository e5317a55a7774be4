#pragma once

#include "creation/creation_run.h"

namespace parceldb::cli {

// The batch run's side of the progress interface: each progress line goes to
// standard output (UTF-8) as its table is done, then the completion message;
// a wait notice goes to standard error. Where the backup went is the line
// before the first progress line.
class PrintingProgress : public CreationProgress {
public:
    void setProgressCaption(std::size_t step, std::string_view caption) override;
    void showWaitNotice(std::string_view notice) override;
    void showBackupLocation(std::string_view notice) override;
    void showCompletionMessage(std::string_view message) override;
    void closeMainWindow() override {}
};

}  // namespace parceldb::cli
