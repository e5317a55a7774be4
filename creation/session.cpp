/*
 * Builds the run lock's SQL and the session settings during static initialisation, with the wait
 * bounds already written into the text, and applies the settings to a session.
 */
#include "creation/session.h"

#include <string>

#include "connection/one_line.h"
#include "connection/test_bounds.h"

namespace parceldb {
namespace {

// Must stay above the lock statements: constants in one file are initialised in order, and they
// join this name, SQL quotes included, into their text.
const std::string kLockName = "'parceldb-create'";
const OneLine kSqlMode("SET SESSION sql_mode=''");
const OneLine kLockWaitTimeout("SET SESSION lock_wait_timeout=" + std::to_string(tableLockWaitSeconds()));
const OneLine kTryLock("SELECT GET_LOCK(" + kLockName + ", 0)");
const OneLine kWaitLock("SELECT GET_LOCK(" + kLockName + ", " + std::to_string(runLockWaitSeconds()) + ")");
const OneLine kReleaseLock("SELECT RELEASE_LOCK(" + kLockName + ")");

}  // namespace

int runLockWaitSeconds() { return boundSeconds(Bound::RunLock, kRunLockWaitSeconds); }
int tableLockWaitSeconds() { return boundSeconds(Bound::TableLock, kTableLockWaitSeconds); }

const Statement kSessionSetup[2] = {kSqlMode, kLockWaitTimeout};
const Statement kTryRunLock = kTryLock;
const Statement kWaitForRunLock = kWaitLock;
const Statement kReleaseRunLock = kReleaseLock;

void setUpSession(StatementExecutor& executor, WaitListener& waits) {
    // Renewal comes first, since session variables set on the old connection would not carry over
    // to a new one.
    executor.renewIfStale();
    const WaitScope scope(waits, serverWait());
    for (Statement statement : kSessionSetup) executor.execute(statement);
}

}  // namespace parceldb
