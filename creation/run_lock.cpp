#include "creation/run_lock.h"

#include "creation/session.h"

namespace parceldb {

void takeRunLock(StatementExecutor& executor, CreationProgress& progress) {
    if (executor.selectValue(kTryRunLock) == "1") return;
    progress.showWaitNotice(kWaitingForOtherRun);
    const bool taken = executor.selectValue(kWaitForRunLock) == "1";
    progress.showWaitNotice({});
    if (!taken) throw DatabaseError(0, std::string(kOtherRunInProgress));
}

RunLock::RunLock(StatementExecutor& executor, CreationProgress& progress) : executor_(executor) {
    takeRunLock(executor, progress);
}

RunLock::~RunLock() {
    if (!held_) return;
    try {
        executor_.execute(kReleaseRunLock);
    } catch (...) {
    }
}

void RunLock::forgetWhenLost(const DatabaseError& error) {
    if (error.connectionLost()) held_ = false;
}

void RunLock::release() {
    held_ = false;
    try {
        executor_.execute(kReleaseRunLock);
    } catch (const DatabaseError& error) {
        // A lost connection has given the turn back itself; the database is complete.
        if (!error.connectionLost()) throw;
    }
}

}  // namespace parceldb
