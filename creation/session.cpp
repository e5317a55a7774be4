#include "creation/session.h"

#include <array>
#include <string>

#include "connection/test_bounds.h"

namespace parceldb {
namespace {

struct OneLine {
    explicit OneLine(std::string value) : text(std::move(value)), line{text} {}
    std::string text;
    std::array<std::string_view, 1> line;
};

const std::string kLockName = "'parceldb-create'";
const OneLine kSqlMode("SET SESSION sql_mode=''");
const OneLine kLockWaitTimeout("SET SESSION lock_wait_timeout=" + std::to_string(tableLockWaitSeconds()));
const OneLine kTryLock("SELECT GET_LOCK(" + kLockName + ", 0)");
const OneLine kWaitLock("SELECT GET_LOCK(" + kLockName + ", " + std::to_string(runLockWaitSeconds()) + ")");
const OneLine kReleaseLock("SELECT RELEASE_LOCK(" + kLockName + ")");

}  // namespace

int runLockWaitSeconds() { return boundSeconds(Bound::RunLock, kRunLockWaitSeconds); }
int tableLockWaitSeconds() { return boundSeconds(Bound::TableLock, kTableLockWaitSeconds); }

const Statement kSessionSetup[2] = {kSqlMode.line, kLockWaitTimeout.line};
const Statement kTryRunLock = kTryLock.line;
const Statement kWaitForRunLock = kWaitLock.line;
const Statement kReleaseRunLock = kReleaseLock.line;

}  // namespace parceldb
