#include "cli/printing_progress.h"

#include <cstdio>

namespace parceldb::cli {
namespace {

void printLine(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void PrintingProgress::setProgressCaption(std::size_t, std::string_view caption) { printLine(stdout, caption); }

void PrintingProgress::showWaitNotice(std::string_view notice) {
    if (!notice.empty()) printLine(stderr, notice);
}

void PrintingProgress::showBackupLocation(std::string_view notice) { printLine(stdout, notice); }

void PrintingProgress::showCompletionMessage(std::string_view message) { printLine(stdout, message); }

}  // namespace parceldb::cli
