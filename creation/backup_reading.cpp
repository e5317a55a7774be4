#include "creation/backup_reading.h"

#include <algorithm>
#include <array>

#include "connection/database_error.h"
#include "creation/sql_quoting.h"

namespace parceldb::script_reading {
namespace {

constexpr std::string_view kStatementVariable = "@parceldb_create_statement";
constexpr std::string_view kStatementName = "parceldb_create_statement";

bool isAscii(std::string_view sql) {
    return std::all_of(sql.begin(), sql.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string warningsText(StatementExecutor& executor) {
    std::string warnings;
    const std::array<std::string_view, 1> show{"SHOW WARNINGS"};
    executor.selectRows(show, [&warnings](ResultRow row) {
        warnings += (warnings.empty() ? "" : "; ") + text(row[2]);
    });
    return warnings;
}

}  // namespace

std::string text(const std::optional<std::string_view>& value) { return value ? std::string(*value) : std::string(); }

void appendHex(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* at = out.data() + start;
    for (unsigned char byte : bytes) {
        *at++ = kDigits[byte >> 4];
        *at++ = kDigits[byte & 0x0F];
    }
}

void execute(StatementExecutor& executor, std::string_view sql) {
    const std::array<std::string_view, 1> lines{sql};
    executor.execute(lines);
}

void readRows(StatementExecutor& executor, std::string_view sql, std::string_view table, const RowHandler& handler,
              Warnings warnings) {
    const bool prepared = !isAscii(sql);
    if (prepared) {
        std::string hex = "SET " + std::string(kStatementVariable) + " = X'";
        appendHex(hex, sql);
        execute(executor, hex + "'");
        execute(executor, "PREPARE " + std::string(kStatementName) + " FROM " + std::string(kStatementVariable));
    }
    const std::string run = prepared ? "EXECUTE " + std::string(kStatementName) : std::string(sql);
    const std::array<std::string_view, 1> lines{run};
    executor.selectRows(lines, handler);
    const std::array<std::string_view, 1> count{"SELECT @@warning_count"};
    const std::optional<std::string> warned = warnings == Warnings::fail ? executor.selectValue(count) : "0";
    if (warned && *warned != "0") {
        throw DatabaseError(0, "a „" + std::string(table) + "” tábla olvasásakor a kiszolgáló figyelmeztetett (" +
                                   warningsText(executor) + ")");
    }
    if (prepared) execute(executor, "DEALLOCATE PREPARE " + std::string(kStatementName));
}

std::string inDatabase(std::string_view database, std::string_view table) {
    return quotedIdentifier(database) + "." + quotedIdentifier(table);
}

std::string inTables(std::string_view database, std::string_view table) {
    return "TABLE_SCHEMA = " + stringLiteral(database) + " AND TABLE_NAME = " + stringLiteral(table);
}

}  // namespace parceldb::script_reading
