#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection/statement.h"

namespace parceldb {

// A table that exists but cannot be read (damaged, or not readable for this
// login), with the server's words: it may hold rows.
struct UnreadableTable {
    std::string name;
    std::string reason;
};

// A table that holds something of the user's, with its rows as counted.
struct TableWithRows {
    std::string name;
    std::uint64_t rows = 0;
};

// What a run would lose among the eleven tables of `parceldb`, each list in
// creation order: a table exactly as a run leaves it holds nothing of the
// user's and is in neither.
struct TablesAtRisk {
    std::vector<TableWithRows> holdingRows;
    std::vector<UnreadableTable> unreadable;

    bool empty() const { return holdingRows.empty() && unreadable.empty(); }
};

// The look both front-ends take before a run's first change. Throws
// DatabaseError when the server cannot be asked at all: a lost connection,
// or a table held by another program past the run's bound (its lock message
// names the table and ends with `retryAdvice`).
TablesAtRisk tablesAtRisk(StatementExecutor& executor, std::string_view retryAdvice);

// The facts the user is asked about, in Hungarian: the tables with rows, the
// unreadable ones with the server's words, and that the run drops them,
// keeping them first (in a kept database, or where the login may not create
// one, in a file in `backupFolder`) when `backupFolder` is given.
std::string tablesAtRiskText(const TablesAtRisk& atRisk, const std::optional<std::string>& backupFolder);

}  // namespace parceldb
