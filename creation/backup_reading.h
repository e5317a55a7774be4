#pragma once

#include <string>
#include <string_view>

#include "connection/statement.h"

// How the backup script reads the server: one statement at a time, each
// value as the server's bytes, a warning taken as a failure.
namespace parceldb {

// `bytes` as two upper-case hex digits each, appended to `out`.
void appendHex(std::string& out, std::string_view bytes);
// Reads rows while the session reads as the script needs it (utf8mb4, results
// as bytes). The executor sends its text in the connection's cp1250: a
// statement naming anything beyond ASCII goes over as hex and is prepared on
// the server. A warning means a value may have been replaced, so it fails the
// read with DatabaseError naming `table`, unless they are `allowed`: for a
// question about the values, which reads none of them into the script.
enum class WarningsOnRead { fail, allowed };
void readRows(StatementExecutor& executor, std::string_view sql, std::string_view table, const RowHandler& handler,
              WarningsOnRead warnings = WarningsOnRead::fail);
// `database`.`table`
std::string inDatabase(std::string_view database, std::string_view table);
// The condition that picks the table out of information_schema.TABLES or COLUMNS.
std::string inTables(std::string_view database, std::string_view table);

}  // namespace parceldb
