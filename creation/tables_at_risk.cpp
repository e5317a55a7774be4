/*
 * Finds which tables a run would destroy with the user's data in them, and words the warning.
 * tablesAtRisk sorts the inspected tables into two lists, those that could not be read and those
 * that hold something of the user's, then countRows replaces the capped row counts of the second
 * list with full ones. tablesAtRiskText turns the finished result into Hungarian text and asks the
 * server nothing.
 */
#include "creation/tables_at_risk.h"

#include "connection/database_error.h"
#include "connection/joined.h"
#include "connection/one_line.h"
#include "creation/creation_run.h"
#include "creation/sql_quoting.h"
#include "creation/table_inspection.h"

namespace parceldb {
namespace {

// Every row of the tables that hold the user's rows, in one read; the look
// itself counts no further than two.
void countRows(StatementExecutor& executor, std::vector<TableWithRows>& tables) {
    std::string sql;
    for (const TableWithRows& table : tables) {
        // Each table adds one SELECT that returns its own name as a literal beside its count, so
        // two tables a and b give two rows joined by UNION ALL. The name is what ties a count back
        // to its table.
        sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT ") + stringLiteral(table.name) +
               ", COUNT(*) FROM " + inParceldb(table.name);
    }
    // With no table to count there is no statement to send.
    if (sql.empty()) return;
    eachRow(executor, sql, [&tables](ResultRow row) {
        for (TableWithRows& table : tables) {
            // A row with a null column, or a name that matches no entry, changes nothing, and that
            // table then keeps the count from the inspection.
            if (row[0] && *row[0] == table.name && row[1]) table.rows = std::stoull(std::string(*row[1]));
        }
    });
}

}  // namespace

TablesAtRisk tablesAtRisk(StatementExecutor& executor, std::string_view retryAdvice) {
    // Declared outside the try block so that the handler can still read the table name
    // inspectTables left in it.
    std::string waitingFor;
    TablesAtRisk atRisk;
    try {
        const TablesInspection inspection = inspectTables(executor, RowCounting::upToTwo, waitingFor);
        for (const TableState& table : inspection.tables) {
            // Tested first: an unreadable table goes on the list that carries the server's reason,
            // and is not sent to countRows, whose single statement reads every table it names.
            if (table.unreadable) {
                atRisk.unreadable.push_back({table.name, *table.unreadable});
            } else if (inspection.holdsUserData(table)) {
                atRisk.holdingRows.push_back({table.name, table.rows});
            }
        }
        countRows(executor, atRisk.holdingRows);
    } catch (const DatabaseError& error) {
        // An empty name means the failure was not tied to a held table, so the original error goes
        // on unchanged.
        if (waitingFor.empty()) throw;
        throw explainedLockWait(error, heldTable(waitingFor), retryAdvice);
    }
    return atRisk;
}

std::string tablesAtRiskText(const TablesAtRisk& atRisk, const std::optional<std::string>& backupFolder) {
    std::string text;
    if (!atRisk.holdingRows.empty()) {
        std::vector<std::string> names;
        for (const TableWithRows& table : atRisk.holdingRows) names.push_back(table.name);
        text += "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: " + joined(names) + ".";
    }
    if (!atRisk.unreadable.empty()) {
        std::vector<std::string> names;
        std::string reasons;
        for (const UnreadableTable& table : atRisk.unreadable) {
            names.push_back(table.name);
            reasons += "\n  " + table.name + ": " + table.reason;
        }
        // The article is capitalised, after a space, only when the sentence about tables with rows
        // stands before it.
        text += std::string(text.empty() ? "a" : " A") + "(z) „parceldb” adatbázis ezen táblái nem olvashatók, "
                "ezért adatok lehetnek bennük: " + joined(names) + "." + reasons + "\n";
    } else {
        text += " ";
    }
    if (backupFolder) {
        return text + "A létrehozás törli ezeket a táblákat az adataikkal együtt; előtte félreteszi őket egy "
                      "új, „parceldb_kept_ÉÉÉÉHHNN_ÓÓPPMM” nevű adatbázisba (ha a bejelentkezés nem hozhat létre "
                      "adatbázist, ebbe a mappába menti őket: " + *backupFolder + ").";
    }
    return text + "A létrehozás törli ezeket a táblákat az adataikkal együtt; törlés után az adatokat "
                  "nem lehet visszaállítani.";
}

}  // namespace parceldb
