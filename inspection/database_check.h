#pragma once

#include <string>
#include <vector>

#include "connection/statement.h"
#include "creation/account.h"

namespace parceldb {

// What --check found: one line per finding, in Hungarian (UTF-8), and
// whether the database is as a run makes it (the rows may differ). What the
// login may not read is said on its line and does not by itself make a
// difference.
struct CheckReport {
    std::vector<std::string> lines;
    bool matches = true;
};

// Compares the server's `parceldb` with what a run makes of it, reading only:
// nothing is created, changed or written to the binary log, and no lock is
// taken. First the server, then each of the eleven tables (missing, as a run
// creates it, or how it differs: type, engine, collation, columns, keys,
// CHECK constraints, triggers; and its rows), last the account: its grants
// beyond the run's, and whether it is locked or its password expired.
// Throws DatabaseError.
CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account);

}  // namespace parceldb
