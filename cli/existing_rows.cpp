#include "cli/existing_rows.h"

#include <array>
#include <string_view>

#include "creation/schema_statements.h"

namespace parceldb::cli {
namespace {

std::optional<std::string> valueOf(StatementExecutor& executor, const std::string& sql) {
    const std::array<std::string_view, 1> lines{sql};
    return executor.selectValue(lines);
}

}  // namespace

std::vector<std::string> tablesHoldingRows(StatementExecutor& executor) {
    std::string names;
    for (const TableStatements& table : kTableStatements) {
        names += (names.empty() ? "'" : ",'") + std::string(table.name) + "'";
    }
    const std::string existing =
        valueOf(executor, "SELECT GROUP_CONCAT(table_name SEPARATOR ',') FROM information_schema.tables "
                          "WHERE table_schema = 'parceldb' AND table_type = 'BASE TABLE' AND table_name IN (" +
                              names + ")")
            .value_or("");
    std::vector<std::string> holdingRows;
    for (const TableStatements& table : kTableStatements) {
        const std::string name(table.name);
        if (("," + existing + ",").find("," + name + ",") == std::string::npos) continue;
        if (valueOf(executor, "SELECT 1 FROM `parceldb`.`" + name + "` LIMIT 1")) holdingRows.push_back(name);
    }
    return holdingRows;
}

}  // namespace parceldb::cli
