/*
 * Runs the backup script's queries through a StatementExecutor and builds the SQL fragments they
 * share. readRows sends the text directly or through a prepared statement, hands each row to the
 * caller's handler, and looks for warnings only afterwards. A read that fails on a warning has
 * therefore already delivered its rows, and the caller must discard what it made of them.
 */
#include "creation/backup_reading.h"


#include "connection/database_error.h"
#include "connection/one_line.h"
#include "connection/text_encoding.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

constexpr std::string_view kStatementVariable = "@parceldb_create_statement";
constexpr std::string_view kStatementName = "parceldb_create_statement";

std::string warningsText(StatementExecutor& executor) {
    std::string warnings;
    eachRow(executor, "SHOW WARNINGS", [&warnings](ResultRow row) {
        warnings += (warnings.empty() ? "" : "; ") + valueText(row[2]);
    });
    return warnings;
}

}  // namespace

void appendHex(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    // Grown once, then filled in place: byte 0xC5 gives C (0xC5 >> 4 = 12) and 5. The unsigned
    // loop variable keeps bytes from 0x80 up from indexing below the table.
    out.resize(start + 2 * bytes.size());
    char* at = out.data() + start;
    for (unsigned char byte : bytes) {
        *at++ = kDigits[byte >> 4];
        *at++ = kDigits[byte & 0x0F];
    }
}

void readRows(StatementExecutor& executor, std::string_view sql, std::string_view table, const RowHandler& handler,
              WarningsOnRead warnings) {
    const bool prepared = !isPlainAscii(sql);
    if (prepared) {
        std::string hex = "SET " + std::string(kStatementVariable) + " = X'";
        appendHex(hex, sql);
        execute(executor, hex + "'");
        execute(executor, "PREPARE " + std::string(kStatementName) + " FROM " + std::string(kStatementVariable));
    }
    const std::string run = prepared ? "EXECUTE " + std::string(kStatementName) : std::string(sql);
    eachRow(executor, run, handler);
    // Asked before DEALLOCATE or any other statement, since the count belongs to the statement
    // last run.
    const std::optional<std::string> warned =
        warnings == WarningsOnRead::fail ? executor.selectValue(OneLine("SELECT @@warning_count")) : "0";
    if (warned && *warned != "0") {
        // Error number 0 sets this apart from a server error: writeRows in backup_script.cpp
        // passes it on unchanged.
        throw DatabaseError(0, "a „" + std::string(table) + "” tábla olvasásakor a kiszolgáló figyelmeztetett (" +
                                   warningsText(executor) + ")");
    }
    // Skipped when something above throws; the next PREPARE under this name replaces the statement
    // left behind.
    if (prepared) execute(executor, "DEALLOCATE PREPARE " + std::string(kStatementName));
}

// Also used for trigger names, which live in the database's namespace as tables do.
std::string inDatabase(std::string_view database, std::string_view table) {
    return quotedIdentifier(database) + "." + quotedIdentifier(table);
}

std::string inTables(std::string_view database, std::string_view table) {
    return "TABLE_SCHEMA = " + stringLiteral(database) + " AND TABLE_NAME = " + stringLiteral(table);
}

}  // namespace parceldb
