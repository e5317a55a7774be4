#include "creation/session.h"

#include <string>

#include "connection/one_line.h"

namespace parceldb {
namespace {

const std::string kLockName = "'parceldb-create'";
const OneLine kSqlMode("SET SESSION sql_mode=''");
const OneLine kLockWaitTimeout("SET SESSION lock_wait_timeout=" + std::to_string(kTableLockWaitSeconds));
const OneLine kTryLock("SELECT GET_LOCK(" + kLockName + ", 0)");
const OneLine kWaitLock("SELECT GET_LOCK(" + kLockName + ", " + std::to_string(kRunLockWaitSeconds) + ")");
const OneLine kReleaseLock("SELECT RELEASE_LOCK(" + kLockName + ")");

}  // namespace

const Statement kSessionSetup[2] = {kSqlMode, kLockWaitTimeout};
const Statement kTryRunLock = kTryLock;
const Statement kWaitForRunLock = kWaitLock;
const Statement kReleaseRunLock = kReleaseLock;

void setUpSession(StatementExecutor& executor, WaitListener& waits) {
    executor.renewIfStale();
    const WaitScope scope(waits, serverWait());
    for (Statement statement : kSessionSetup) executor.execute(statement);
}

}  // namespace parceldb
