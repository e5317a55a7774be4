#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "connection/statement.h"
#include "creation/backup_file.h"

namespace parceldb {

// The longest statement the script holds, in bytes: far below the 16 MiB
// packets of the client and of a stock server. A longer value is built up
// in a user variable, piece by piece.
inline constexpr std::size_t kScriptStatementBytes = 1 << 20;

// How far the script has come: rows written so far, and the rows the server
// estimates the tables hold (never fewer than those written). Called once
// before the first row, at most four times a second while rows are written,
// and once when the last one is.
using ScriptProgress = std::function<void(std::uint64_t rowsWritten, std::uint64_t rowsEstimated)>;

// Writes the script that restores `tables` of `database` into `parceldb`
// through `mariadb`, in their order: each one's definition, its rows byte for
// byte (a system-versioned table's history too; a MERGE table's none, they
// are its underlying tables'), then its triggers. The script sets what the
// server needs to take the rows back: TIMESTAMPs in UTC, no CHECK
// constraints or unique and foreign key checks, a SQL mode that takes zero
// and invalid dates; STORED generated columns whose values UTC does not give
// are computed anew in the server's default time zone. The session reads in utf8mb4 and the server's
// bytes meanwhile and is given back as the connection reads. Throws
// DatabaseError naming the table when a value cannot be kept; writing
// errors pass on as BackupFile throws them.
void writeScript(StatementExecutor& executor, BackupFile& file, std::string_view database,
                 std::span<const std::string> tables, const ScriptProgress& progress = {});

}  // namespace parceldb
