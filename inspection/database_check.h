#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection/statement.h"
#include "creation/account.h"

namespace parceldb {

// What --check makes of one part: a table or the account.
enum class CheckVerdict {
    matches,       // as a run makes it
    differs,       // missing, or not as a run makes it
    notCheckable,  // the login may not see all of it
};

struct CheckedPart {
    std::string name;   // the table's, or the account's as `parceldb`@`host`
    bool isTable = true;
    CheckVerdict verdict = CheckVerdict::matches;
    // What differs, or what could not be seen and the right it would take,
    // each in Hungarian (UTF-8).
    std::vector<std::string> findings;
    // A table's rows, unless the table is missing or its rows unreadable.
    std::optional<std::uint64_t> rows;
    std::optional<std::string> rowsUnreadable;  // the server's words
    std::string line;  // the whole finding, as people read it
};

// What --check found: the server's line, then the eleven tables in creation
// order and last the account. The rows never make a difference.
struct CheckReport {
    std::string target;
    std::vector<CheckedPart> parts;

    // differs when anything differs; else notCheckable when something could
    // not be seen; else matches.
    CheckVerdict verdict() const;
};

// Compares the server's `parceldb` with what a run makes of it, reading only:
// nothing is created, changed or written to the binary log, and no lock is
// taken. First the server, then each of the eleven tables (missing, as a run
// creates it, or how it differs: type, engine, collation, columns, keys,
// CHECK constraints, triggers; and its rows), last the account: its grants
// beyond the run's, and whether it is locked or its password expired. A
// table whose triggers the login may not all see is not checkable, however
// the rest of it looks. Throws DatabaseError.
CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account);

}  // namespace parceldb
