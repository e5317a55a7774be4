#pragma once

#include <string>
#include <vector>

#include "connection/statement.h"

namespace parceldb::cli {

// A table that exists but cannot be read (damaged, or not readable for this
// login), with the server's words: it may hold rows.
struct UnreadableTable {
    std::string name;
    std::string reason;
};

// What a run would lose among the eleven tables of `parceldb`, each list in
// creation order: a table exactly as a run leaves it holds nothing of the
// user's and is in neither.
struct TablesAtRisk {
    std::vector<std::string> holdingRows;
    std::vector<UnreadableTable> unreadable;

    bool empty() const { return holdingRows.empty() && unreadable.empty(); }
};

// Throws DatabaseError when the server cannot be asked at all: a lost
// connection, or a table held by another program past the run's bound (its
// lock message names the table and ends with `retryAdvice`).
TablesAtRisk tablesAtRisk(StatementExecutor& executor, std::string_view retryAdvice);

}  // namespace parceldb::cli
