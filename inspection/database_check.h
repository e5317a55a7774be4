#pragma once

#include <string>
#include <vector>

#include "connection/statement.h"
#include "creation/account.h"

namespace parceldb {

// What --check found: one line per finding, in Hungarian (UTF-8), and
// whether the database is as a run makes it (the rows may differ).
struct CheckReport {
    std::vector<std::string> lines;
    bool matches = true;
};

// Compares the server's `parceldb` with what a run makes of it, changing
// nothing that lasts and taking no lock: first the server, then each of the
// eleven tables (missing, as a run creates it, or how it differs: engine,
// character set, columns, keys; and its rows), last the account and its
// grant. The expected tables are the run's own definitions, created as
// temporary tables of this session. Throws DatabaseError.
CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account);

}  // namespace parceldb
