#pragma once

#include <cstddef>
#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// What the creation run needs from the main window.
class CreationProgress {
public:
    virtual ~CreationProgress() = default;
    // Step 1..11: the progress line of that table gets `caption`.
    virtual void setProgressCaption(std::size_t step, std::string_view caption) = 0;
    // Waits until the user has dismissed the message.
    virtual void showCompletionMessage(std::string_view message) = 0;
    virtual void closeMainWindow() = 0;
};

// Sends the whole sequence; the first failing statement's DatabaseError ends
// the run there, with the progress lines of the finished tables already set.
void runCreation(StatementExecutor& executor, CreationProgress& progress);

}  // namespace parceldb
