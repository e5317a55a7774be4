/*
 * Compares the server's tables and account with what a run would make, and gathers the result as a
 * CheckReport. checkDatabase sets up the session, notes the server's line, turns each inspected
 * table into a part and adds the account last. Each part carries its verdict, its separate
 * findings and a finished line for people. Missing objects and refused access to the account
 * become findings; other database errors end the check and reach the caller.
 */
#include "inspection/database_check.h"

#include <mysqld_error.h>

#include "connection/database_error.h"
#include "connection/joined.h"
#include "connection/one_line.h"
#include "creation/session.h"
#include "creation/sql_quoting.h"
#include "creation/table_inspection.h"
#include "creation/target_description.h"

namespace parceldb {
namespace {

// The server refuses SHOW GRANTS FOR and SHOW CREATE USER of another account
// to a login without the right to read the `mysql` database.
bool accessDenied(const DatabaseError& error) {
    const unsigned int number = error.errorNumber();
    return number == ER_DBACCESS_DENIED_ERROR || number == ER_TABLEACCESS_DENIED_ERROR ||
           number == ER_SPECIFIC_ACCESS_DENIED_ERROR || number == ER_ACCESS_DENIED_ERROR;
}

constexpr std::string_view kAccountNotChecked = "nem ellenőrizhető: ehhez SELECT jog kell a mysql adatbázison";
constexpr std::string_view kTriggersNotVisible = "nem ellenőrizhető: a triggereihez TRIGGER jog kell rá";

CheckedPart accountPart(StatementExecutor& executor, const AccountOptions& account) {
    CheckedPart part;
    part.name = "`parceldb`@`" + account.host + "`";
    part.isTable = false;
    const std::string prefix = "A(z) " + part.name + " fiók: ";
    // This and the next text are compared with the server's SHOW GRANTS output character by
    // character, so the quoting must be the server's own. For the host localhost it is GRANT USAGE
    // ON *.* TO `parceldb`@`localhost`.
    const std::string usage = "GRANT USAGE ON *.* TO " + part.name;
    const std::string runsGrant = "GRANT ALL PRIVILEGES ON `parceldb`.* TO " + part.name;
    const std::string accountName = stringLiteral("parceldb") + "@" + stringLiteral(account.host);
    TextRows grants, creation;
    try {
        grants = rowsOf(executor, "SHOW GRANTS FOR " + accountName, ColumnText::utf8);
        creation = rowsOf(executor, "SHOW CREATE USER " + accountName, ColumnText::utf8);
    } catch (const DatabaseError& error) {
        // The account does not exist: SHOW GRANTS reports that with the first number, SHOW CREATE
        // USER with the second.
        if (error.errorNumber() == ER_NONEXISTING_GRANT || error.errorNumber() == ER_CANNOT_USER) {
            part.verdict = CheckVerdict::differs;
            part.findings.push_back("hiányzik");
        } else {
            // Anything but a refusal, such as a lost connection, says nothing about the account
            // and must not pass for a finding.
            if (!accessDenied(error)) throw;
            part.verdict = CheckVerdict::notCheckable;
            part.findings.emplace_back(kAccountNotChecked);
        }
        part.line = prefix + joined(part.findings, "; ");
        return part;
    }

    const std::string& created = creation.at(0).at(0);
    if (created.find(" ACCOUNT LOCK") != std::string::npos) part.findings.push_back("zárolva");
    if (created.find(" PASSWORD EXPIRE") != std::string::npos) part.findings.push_back("a jelszava lejárt");
    bool granted = false;
    for (const std::vector<std::string>& row : grants) {
        const std::string& grant = row.at(0);
        // The password or plugin after USAGE is the account's own, not a right.
        const bool plainUsage = grant == usage || (grant.starts_with(usage + " IDENTIFIED ") &&
                                                   grant.find(" WITH ") == std::string::npos);
        if (grant == runsGrant) {
            granted = true;
        } else if (!plainUsage) {
            part.findings.push_back("további jog: " + grant);
        }
    }
    if (!granted) part.findings.push_back("nincs meg a joga: " + runsGrant);
    // A part starts out as matching, so only a finding turns the verdict.
    if (!part.findings.empty()) part.verdict = CheckVerdict::differs;
    part.line = prefix + (part.findings.empty() ? "rendben" : joined(part.findings, "; "));
    return part;
}

CheckedPart tablePart(const TableState& table) {
    CheckedPart part;
    part.name = table.name;
    if (!table.exists) {
        part.verdict = CheckVerdict::differs;
        part.findings.push_back("hiányzik");
        part.line = table.name + ": hiányzik";
        return part;
    }
    // An existing table gets exactly one of the two, a missing one neither: it has returned above.
    if (table.unreadable) part.rowsUnreadable = *table.unreadable;
    else part.rows = table.rows;
    const std::string rows =
        table.unreadable ? "a sorai nem olvashatók: " + *table.unreadable : std::to_string(table.rows) + " sor";
    // Differences are tested before visibility, so a table with both is reported as differing.
    if (!table.differences.empty()) {
        part.verdict = CheckVerdict::differs;
        part.findings = table.differences;
        part.line = table.name + ": eltér (" + joined(table.differences, "; ") + "), " + rows;
    } else if (!table.triggersVisible) {
        part.verdict = CheckVerdict::notCheckable;
        part.findings.emplace_back(kTriggersNotVisible);
        part.line = table.name + ": " + std::string(kTriggersNotVisible) + ", " + rows;
    } else {
        part.line = table.name + ": rendben, " + rows;
    }
    // Differences found are differences whether or not a trigger hides besides.
    if (part.verdict == CheckVerdict::differs && !table.triggersVisible) {
        // Added after the line was built: checkJson shows this in the findings, while the line for
        // people names only the differences.
        part.findings.emplace_back(kTriggersNotVisible);
    }
    return part;
}

}  // namespace

// "Differs" ends the search at once, but "not checkable" must look on, since a later part may
// still differ: not checkable, matches, differs gives differs. A report without parts counts as
// matching.
CheckVerdict CheckReport::verdict() const {
    CheckVerdict verdict = CheckVerdict::matches;
    for (const CheckedPart& part : parts) {
        if (part.verdict == CheckVerdict::differs) return CheckVerdict::differs;
        if (part.verdict == CheckVerdict::notCheckable) verdict = CheckVerdict::notCheckable;
    }
    return verdict;
}

CheckReport checkDatabase(StatementExecutor& executor, const AccountOptions& account) {
    // Checked before any statement is sent: accountPart puts the host between backticks as it
    // stands. Error number 0 marks an error that did not come from the server.
    if (!isValidAccountHost(account.host)) throw DatabaseError(0, "érvénytelen gépnév: " + account.host);
    CheckReport report;
    // Session variables only: a bounded wait for a table another session holds.
    for (Statement statement : kSessionSetup) executor.execute(statement);

    // The same line a run shows before it changes anything.
    report.target = targetDescription(executor);

    std::string waitingFor;
    const TablesInspection inspection = inspectTables(executor, RowCounting::every, waitingFor);
    for (const TableState& table : inspection.tables) report.parts.push_back(tablePart(table));
    report.parts.push_back(accountPart(executor, account));
    return report;
}

}  // namespace parceldb
