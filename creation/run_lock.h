#pragma once

#include "connection/database_error.h"
#include "connection/statement.h"
#include "creation/creation_run.h"

namespace parceldb {

// Waits behind another run when there is one; throws when it does not end in time.
void takeRunLock(StatementExecutor& executor, CreationProgress& progress);

// Gives the run's turn back when the run ends, however it ends. Should the
// release fail on the way out, the server frees the lock when the session
// ends, and the user hears of what ended the run.
class RunLock {
public:
    RunLock(StatementExecutor& executor, CreationProgress& progress);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // A lost connection has taken the lock with it.
    void forgetWhenLost(const DatabaseError& error);
    void release();

private:
    StatementExecutor& executor_;
    bool held_ = true;
};

}  // namespace parceldb
