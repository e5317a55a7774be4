/*
 * Sorts inspected tables into those that hold user rows and those that cannot be read, leaving out
 * the rest, so that a caller can ask before they are dropped.
 */
#include "cli/existing_rows.h"

#include "connection/database_error.h"
#include "creation/creation_run.h"
#include "creation/table_inspection.h"

namespace parceldb::cli {

TablesAtRisk tablesAtRisk(StatementExecutor& executor, std::string_view retryAdvice) {
    std::string waitingFor;
    TablesInspection inspection;
    try {
        inspection = inspectTables(executor, RowCounting::upToTwo, waitingFor);
    } catch (const DatabaseError& error) {
        // An empty name ties the error to no table, so it goes on unchanged.
        if (waitingFor.empty()) throw;
        throw explainedLockWait(error, heldTable(waitingFor), retryAdvice);
    }
    TablesAtRisk atRisk;
    for (const TableState& table : inspection.tables) {
        if (table.unreadable) {
            atRisk.unreadable.push_back({table.name, *table.unreadable});
        } else if (inspection.holdsUserData(table)) {
            atRisk.holdingRows.push_back(table.name);
        }
    }
    return atRisk;
}

}  // namespace parceldb::cli
