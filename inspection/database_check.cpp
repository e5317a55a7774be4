#include "inspection/database_check.h"

#include <mysqld_error.h>

#include <array>

#include "connection/database_error.h"
#include "connection/text_encoding.h"
#include "creation/session.h"
#include "creation/sql_quoting.h"
#include "creation/table_inspection.h"
#include "creation/target_description.h"

namespace parceldb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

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

// The server refuses SHOW GRANTS FOR and SHOW CREATE USER of another account
// to a login without the right to read the `mysql` database.
bool accessDenied(const DatabaseError& error) {
    const unsigned int number = error.errorNumber();
    return number == ER_DBACCESS_DENIED_ERROR || number == ER_TABLEACCESS_DENIED_ERROR ||
           number == ER_SPECIFIC_ACCESS_DENIED_ERROR || number == ER_ACCESS_DENIED_ERROR;
}

constexpr std::string_view kAccountNotChecked = "nem ellenőrizhető: ehhez SELECT jog kell a mysql adatbázison";

std::string accountLine(StatementExecutor& executor, const AccountOptions& account, bool& matches) {
    const std::string name = "`parceldb`@`" + account.host + "`";
    const std::string prefix = "A(z) " + name + " fiók: ";
    const std::string usage = "GRANT USAGE ON *.* TO " + name;
    const std::string runsGrant = "GRANT ALL PRIVILEGES ON `parceldb`.* TO " + name;
    const std::string accountName = stringLiteral("parceldb") + "@" + stringLiteral(account.host);
    Rows grants, creation;
    try {
        grants = rowsOf(executor, "SHOW GRANTS FOR " + accountName);
        creation = rowsOf(executor, "SHOW CREATE USER " + accountName);
    } catch (const DatabaseError& error) {
        if (error.errorNumber() == ER_NONEXISTING_GRANT || error.errorNumber() == ER_CANNOT_USER) {
            matches = false;
            return prefix + "hiányzik";
        }
        if (!accessDenied(error)) throw;
        return prefix + std::string(kAccountNotChecked);
    }

    std::vector<std::string> found;
    const std::string& created = creation.at(0).at(0);
    if (created.find(" ACCOUNT LOCK") != std::string::npos) found.push_back("zárolva");
    if (created.find(" PASSWORD EXPIRE") != std::string::npos) found.push_back("a jelszava lejárt");
    bool granted = false;
    for (const std::vector<std::string>& row : grants) {
        const std::string& grant = row.at(0);
        // The password or plugin after USAGE is the account's own, not a right.
        const bool plainUsage = grant == usage || (grant.starts_with(usage + " IDENTIFIED ") &&
                                                   grant.find(" WITH ") == std::string::npos);
        if (grant == runsGrant) {
            granted = true;
        } else if (!plainUsage) {
            found.push_back("további jog: " + grant);
        }
    }
    if (!granted) found.push_back("nincs meg a joga: " + runsGrant);
    if (found.empty()) return prefix + "rendben";
    matches = false;
    std::string text;
    for (const std::string& difference : found) text += (text.empty() ? "" : "; ") + difference;
    return prefix + text;
}

}  // namespace

CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account) {
    if (!isValidAccountHost(account.host)) throw DatabaseError(0, "érvénytelen gépnév: " + account.host);
    CheckReport report;
    // Session variables only: a bounded wait for a table another session holds.
    for (Statement statement : kSessionSetup) executor.execute(statement);

    // The same line a run shows before it changes anything.
    report.lines.push_back(targetDescription(executor));

    std::string waitingFor;
    const TablesInspection inspection = inspectTables(executor, RowCounting::every, waitingFor);
    for (const TableState& table : inspection.tables) {
        if (!table.exists) {
            report.matches = false;
            report.lines.push_back(table.name + ": hiányzik");
            continue;
        }
        const std::string rows =
            table.unreadable ? "a sorai nem olvashatók: " + *table.unreadable : std::to_string(table.rows) + " sor";
        if (table.differences.empty()) {
            report.lines.push_back(table.name + ": rendben, " + rows);
        } else {
            report.matches = false;
            std::string text;
            for (const std::string& difference : table.differences) text += (text.empty() ? "" : "; ") + difference;
            report.lines.push_back(table.name + ": eltér (" + text + "), " + rows);
        }
    }
    if (!inspection.triggersVisible) {
        report.lines.push_back("Triggerek: nem ellenőrizhetők: ehhez TRIGGER jog kell a parceldb adatbázison");
    }
    report.lines.push_back(accountLine(executor, account, report.matches));
    return report;
}

}  // namespace parceldb
