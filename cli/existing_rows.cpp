#include "cli/existing_rows.h"

#include <mysqld_error.h>

#include <array>
#include <string_view>

#include "connection/database_error.h"
#include "creation/creation_run.h"
#include "creation/schema_statements.h"

namespace parceldb::cli {
namespace {

std::optional<std::string> valueOf(StatementExecutor& executor, const std::string& sql) {
    const std::array<std::string_view, 1> lines{sql};
    return executor.selectValue(lines);
}

}  // namespace

TablesAtRisk tablesAtRisk(StatementExecutor& executor, std::string_view retryAdvice) {
    std::string names;
    for (const TableStatements& table : kTableStatements) {
        names += (names.empty() ? "'" : ",'") + std::string(table.name) + "'";
    }
    const std::string existing =
        valueOf(executor, "SELECT GROUP_CONCAT(table_name SEPARATOR ',') FROM information_schema.tables "
                          "WHERE table_schema = 'parceldb' AND table_type = 'BASE TABLE' AND table_name IN (" +
                              names + ")")
            .value_or("");
    TablesAtRisk atRisk;
    for (const TableStatements& table : kTableStatements) {
        const std::string name(table.name);
        if (("," + existing + ",").find("," + name + ",") == std::string::npos) continue;
        try {
            if (valueOf(executor, "SELECT 1 FROM `parceldb`.`" + name + "` LIMIT 1")) atRisk.holdingRows.push_back(name);
        } catch (const DatabaseError& error) {
            if (error.connectionLost()) throw;
            if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
                throw explainedLockWait(error, heldTable(name), retryAdvice);
            }
            atRisk.unreadable.push_back({name, error.what()});
        }
    }
    return atRisk;
}

}  // namespace parceldb::cli
