#pragma once

#include <string_view>

#include "connection/statement.h"
#include "creation/backup_file.h"

namespace parceldb {

// Writes `table` of `parceldb` into the backup script: its definition, then
// its rows as INSERTs that `mariadb` restores byte for byte. The session's
// results must be in utf8mb4.
void writeTable(StatementExecutor& executor, BackupFile& file, std::string_view table);

}  // namespace parceldb
