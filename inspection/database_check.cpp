#include "inspection/database_check.h"

#include <array>
#include <algorithm>
#include <mysqld_error.h>

#include "connection/database_error.h"
#include "connection/text_encoding.h"
#include "creation/schema_statements.h"
#include "creation/session.h"
#include "creation/sql_quoting.h"
#include "creation/target_description.h"

namespace parceldb {
namespace {

// The expected table's name beside the real one; only this session sees it.
constexpr std::string_view kReferencePrefix = "parceldb_check_";

using Rows = std::vector<std::vector<std::string>>;

// Every row, each column as UTF-8 text ("NULL" for NULL, which no name here is).
Rows rowsOf(StatementExecutor& executor, const std::string& sql) {
    Rows rows;
    const std::array<std::string_view, 1> lines{sql};
    executor.selectRows(lines, [&rows](ResultRow row) {
        std::vector<std::string>& columns = rows.emplace_back();
        for (const std::optional<std::string_view>& value : row) {
            columns.push_back(value ? windows1250ToUtf8(*value) : "NULL");
        }
    });
    return rows;
}

void execute(StatementExecutor& executor, const std::string& sql) {
    const std::array<std::string_view, 1> lines{sql};
    executor.execute(lines);
}

// The run's definition of `table`, creating a temporary table of another name.
std::vector<std::string> referenceDefinition(const TableStatements& table) {
    std::vector<std::string> lines(table.definition.begin(), table.definition.end());
    const std::string created = "CREATE TABLE `" + std::string(table.name) + "`";
    lines.front().replace(lines.front().find(created), created.size(),
                          "CREATE TEMPORARY TABLE " + inParceldb(std::string(kReferencePrefix) + std::string(table.name)));
    return lines;
}

// ENGINE=… and the character set and collation, from SHOW CREATE TABLE's last line.
struct TableOptions {
    std::string engine, characterSet, collation;
};

std::string optionValue(std::string_view line, std::string_view option) {
    const std::size_t at = line.find(option);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = line.substr(at + option.size());
    return std::string(rest.substr(0, rest.find(' ')));
}

TableOptions optionsOf(StatementExecutor& executor, const std::string& table) {
    const Rows rows = rowsOf(executor, "SHOW CREATE TABLE " + table);
    const std::string& definition = rows.at(0).at(1);
    const std::string_view last = std::string_view(definition).substr(definition.rfind('\n') + 1);
    return {optionValue(last, "ENGINE="), optionValue(last, "CHARSET="), optionValue(last, "COLLATE=")};
}

// Field, Type, Collation, Null, Default, Extra, Comment: what SHOW FULL COLUMNS
// says but the privileges and the key marks, which the keys' own comparison covers.
Rows columnsOf(StatementExecutor& executor, const std::string& table) {
    Rows rows = rowsOf(executor, "SHOW FULL COLUMNS FROM " + table);
    for (std::vector<std::string>& row : rows) {
        row.erase(row.begin() + 7);
        row.erase(row.begin() + 4);
    }
    return rows;
}

// Key_name, Non_unique, Seq_in_index, Column_name, Sub_part, Index_type per key part.
Rows keysOf(StatementExecutor& executor, const std::string& table) {
    Rows parts;
    for (const std::vector<std::string>& row : rowsOf(executor, "SHOW INDEX FROM " + table)) {
        parts.push_back({row.at(2), row.at(1), row.at(3), row.at(4), row.at(7), row.at(10)});
    }
    return parts;
}

// The names (first column) whose rows are not the same in both lists:
// missing, added or changed, in the order found, then expected. When every
// name has the same rows but they come in another order, the order differs.
std::vector<std::string> differingNames(const Rows& found, const Rows& expected, bool& orderDiffers) {
    auto rowsNamed = [](const Rows& rows, const std::string& name) {
        Rows named;
        for (const std::vector<std::string>& row : rows) {
            if (row.at(0) == name) named.push_back(row);
        }
        return named;
    };
    std::vector<std::string> names;
    for (const Rows* list : {&found, &expected}) {
        for (const std::vector<std::string>& row : *list) {
            const std::string& name = row.at(0);
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            if (rowsNamed(found, name) != rowsNamed(expected, name)) names.push_back(name);
        }
    }
    orderDiffers = names.empty() && found != expected;
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Empty when the table is as the run creates it, else how it differs.
std::string differences(StatementExecutor& executor, const TableStatements& table) {
    const std::string real = inParceldb(table.name);
    const std::string reference = inParceldb(std::string(kReferencePrefix) + std::string(table.name));
    const std::vector<std::string> definition = referenceDefinition(table);
    const std::vector<std::string_view> lines(definition.begin(), definition.end());
    executor.execute(lines);

    std::vector<std::string> found;
    try {
        const TableOptions is = optionsOf(executor, real), expected = optionsOf(executor, reference);
        if (is.engine != expected.engine) found.push_back("motor: " + is.engine + ", várt: " + expected.engine);
        if (is.characterSet != expected.characterSet || is.collation != expected.collation) {
            found.push_back("karakterkészlet: " + is.characterSet + " " + is.collation + ", várt: " +
                            expected.characterSet + " " + expected.collation);
        }
        bool orderDiffers = false;
        const std::vector<std::string> columns =
            differingNames(columnsOf(executor, real), columnsOf(executor, reference), orderDiffers);
        if (!columns.empty()) found.push_back("oszlopok: " + joined(columns));
        if (orderDiffers) found.push_back("oszlopok sorrendje");
        const std::vector<std::string> keys = differingNames(keysOf(executor, real), keysOf(executor, reference), orderDiffers);
        if (!keys.empty()) found.push_back("kulcsok: " + joined(keys));
    } catch (...) {
        execute(executor, "DROP TEMPORARY TABLE " + reference);
        throw;
    }
    execute(executor, "DROP TEMPORARY TABLE " + reference);
    std::string text;
    for (const std::string& difference : found) text += (text.empty() ? "" : "; ") + difference;
    return text;
}

std::string accountLine(StatementExecutor& executor, const AccountOptions& account, bool& matches) {
    const std::string name = "`parceldb`@`" + account.host + "`";
    const std::string expected = "GRANT ALL PRIVILEGES ON `parceldb`.* TO " + name;
    const std::string prefix = "A(z) " + name + " fiók: ";
    Rows grants;
    try {
        grants = rowsOf(executor, "SHOW GRANTS FOR 'parceldb'@'" + account.host + "'");
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_NONEXISTING_GRANT) throw;
        matches = false;
        return prefix + "hiányzik";
    }
    for (const std::vector<std::string>& grant : grants) {
        if (grant.at(0) == expected || grant.at(0).starts_with(expected + " ")) return prefix + "rendben";
    }
    matches = false;
    return prefix + "megvan, de nincs meg a joga: " + expected;
}

}  // namespace

CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account) {
    if (!isValidAccountHost(account.host)) throw DatabaseError(0, "érvénytelen gépnév: " + account.host);
    CheckReport report;
    // This session only: the definitions are written for it.
    for (Statement statement : kSessionSetup) executor.execute(statement);

    // The same line a run shows before it changes anything.
    report.lines.push_back(targetDescription(executor));

    std::string names;
    for (const TableStatements& table : kTableStatements) names += (names.empty() ? "'" : ",'") + std::string(table.name) + "'";
    const Rows existing = rowsOf(executor,
                                 "SELECT table_name FROM information_schema.tables WHERE table_schema = 'parceldb' "
                                 "AND table_type = 'BASE TABLE' AND table_name IN (" + names + ")");
    for (const TableStatements& table : kTableStatements) {
        const std::string name(table.name);
        const bool exists = std::any_of(existing.begin(), existing.end(),
                                        [&name](const std::vector<std::string>& row) { return row.at(0) == name; });
        if (!exists) {
            report.matches = false;
            report.lines.push_back(name + ": hiányzik");
            continue;
        }
        const std::string rows = rowsOf(executor, "SELECT COUNT(*) FROM " + inParceldb(name)).at(0).at(0);
        const std::string difference = differences(executor, table);
        if (difference.empty()) {
            report.lines.push_back(name + ": rendben, " + rows + " sor");
        } else {
            report.matches = false;
            report.lines.push_back(name + ": eltér (" + difference + "), " + rows + " sor");
        }
    }
    report.lines.push_back(accountLine(executor, account, report.matches));
    return report;
}

}  // namespace parceldb
