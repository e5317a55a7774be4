#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection/statement.h"

namespace parceldb {

// How far the rows of a table are counted: up to two (enough to tell no rows,
// the seed row alone, and more) or every one.
enum class RowCounting { upToTwo, every };

// One of the eleven tables as the server has it.
struct TableState {
    std::string name;
    bool exists = false;
    // What is not as a run makes the table, each in Hungarian: its type,
    // engine, collation, columns, keys, and any CHECK constraint or trigger
    // on it. Empty when the definition is the run's own.
    std::vector<std::string> differences;
    std::uint64_t rows = 0;
    // No rows, or only the run's seed rows, unchanged.
    bool onlySeedRows = false;
    // The server's words when the rows could not be read.
    std::optional<std::string> unreadable;
    // The login may see every trigger on the table (the TRIGGER right on it,
    // on the database or on every database), so none found means none.
    bool triggersVisible = false;
};

struct TablesInspection {
    std::vector<TableState> tables;  // the eleven, in creation order
    // Triggers are shown only to a login with the TRIGGER right on the table:
    // here, the right on the whole database (each table says for itself).
    bool triggersVisible = false;

    // The table exists and holds something of the user's: rows other than
    // the seed rows, a definition of their own, something attached to it, or
    // something that could not be looked at.
    bool holdsUserData(const TableState& table) const;
};

// Reads, and changes nothing, not even a temporary table. The rows of every existing table are probed in one query. A
// table that another session holds past the session's lock wait throws
// DatabaseError with `waitingFor` naming it; any other failure to read a
// table's rows is kept in its `unreadable`. Throws DatabaseError.
TablesInspection inspectTables(StatementExecutor& executor, RowCounting counting, std::string& waitingFor);

}  // namespace parceldb
