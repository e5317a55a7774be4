#pragma once

#include <span>
#include <string>

#include "connection/statement.h"
#include "creation/backup_file.h"

namespace parceldb {

// The longest statement the script holds, in bytes: far below the 16 MiB
// packets of the client and of a stock server. A longer value is built up
// in a user variable, piece by piece.
inline constexpr std::size_t kScriptStatementBytes = 1 << 20;

// Writes the script that restores `tables` of `parceldb` through `mariadb`,
// in their order: each one's definition, its rows byte for byte (a
// system-versioned table's history too), then its triggers. TIMESTAMPs are
// read and written in UTC. The session reads in utf8mb4 and the server's
// bytes meanwhile and is given back as the connection reads. Throws
// DatabaseError naming the table when a value cannot be kept; writing
// errors pass on as BackupFile throws them.
void writeScript(StatementExecutor& executor, BackupFile& file, std::span<const std::string> tables);

}  // namespace parceldb
