#pragma once

#include <string_view>

#include "connection/statement.h"
#include "creation/wait_subject.h"

namespace parceldb {

// How long a run waits for another run on the same server to finish, and how
// long any of its statements waits for a table that another session holds.
inline constexpr int kRunLockWaitSeconds = 30;
inline constexpr int kTableLockWaitSeconds = 20;
// The same as this process keeps them: the program's own, unless the test
// suite shortened them (connection/test_bounds.h).
int runLockWaitSeconds();
int tableLockWaitSeconds();

// What the run's own session needs, whatever the server's global settings:
// the permissive SQL mode the statements are written for (zero dates,
// double-quoted defaults, the account made before its grant), and a bound on
// every wait for a table lock. Only this session changes.
extern const Statement kSessionSetup[2];

// One creation run at a time per server: a named lock owned by the run's
// session. The server frees it when the session ends, whatever happens to us.
extern const Statement kTryRunLock;      // returns 1 when taken at once, 0 when another run holds it
extern const Statement kWaitForRunLock;  // the same, waiting up to runLockWaitSeconds()
extern const Statement kReleaseRunLock;

// Renews a stale connection, then sets the session up (kSessionSetup).
void setUpSession(StatementExecutor& executor, WaitListener& waits);

// The texts the user sees about the lock and about tables held elsewhere.
inline constexpr std::string_view kWaitingForOtherRun =
    "Ezen a kiszolgálón éppen egy másik létrehozás fut. Várakozás, legfeljebb 30 másodpercig…";
inline constexpr std::string_view kOtherRunInProgress =
    "Ezen a kiszolgálón egy másik létrehozás van folyamatban, ezért ez a létrehozás el sem kezdődött. "
    "Várja meg, amíg befejeződik, majd próbálja újra.";

}  // namespace parceldb
