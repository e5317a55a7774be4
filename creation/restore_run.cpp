/*
 * Puts a kept copy's tables back into parceldb and sets the present ones aside. planRestore works
 * out from the server's catalogue which tables go each way, and runRestore carries that plan out
 * under the run's turns by handing its two table lists to swapWithKeptCopy. The plan is made
 * twice, before and after the front-end is asked, the second time for the copy already chosen, so
 * that the default choice cannot shift in between. The two text functions word the same plan
 * before and after the swap.
 */
#include "creation/restore_run.h"

#include <algorithm>

#include "connection/database_error.h"
#include "connection/joined.h"
#include "connection/one_line.h"
#include "creation/kept_copies.h"
#include "creation/run_lock.h"
#include "creation/schema_statements.h"
#include "creation/session.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

// Of the eleven names, those that are tables of `database`, in creation order.
std::vector<std::string> elevenIn(StatementExecutor& executor, const std::string& database) {
    std::vector<std::string> found;
    const std::string sql = "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                            stringLiteral(database) + " AND TABLE_TYPE <> 'VIEW'";
    eachRow(executor, sql, [&found](ResultRow row) {
        if (row[0]) found.emplace_back(*row[0]);
    });
    std::vector<std::string> ordered;
    // Walks the program's own list, not the rows found, so the server's row order does not matter
    // and tables of other names drop out: rows c, x, a against a list a, b, c give a, c.
    for (const TableStatements& table : tableStatements()) {
        if (std::find(found.begin(), found.end(), table.name) != found.end()) ordered.emplace_back(table.name);
    }
    return ordered;
}

}  // namespace

RestorePlan planRestore(StatementExecutor& executor, const std::optional<std::string>& name) {
    const std::vector<std::string> copies = keptCopyNames(executor);
    if (copies.empty()) throw DatabaseError(0, "nincs félretett példány ezen a kiszolgálón; semmi sem változott.");
    RestorePlan plan;
    // An empty name counts as none given.
    if (name && !name->empty()) {
        if (std::find(copies.begin(), copies.end(), *name) == copies.end()) {
            throw DatabaseError(0, "„" + *name + "” nem a program félretett példánya (nincs ilyen nevű, a program "
                                   "jelével ellátott adatbázis); semmi sem változott.");
        }
        plan.kept = *name;
    } else {
        // The names come oldest first, so the last is the newest; the list is not empty here.
        plan.kept = copies.back();
    }
    // Must stay a check of its own: elevenIn leaves views out, so a view would otherwise just be
    // missing from the plan.
    refuseWhatCannotMove(executor);
    plan.comingBack = elevenIn(executor, plan.kept);
    if (plan.comingBack.empty()) {
        throw DatabaseError(0, "a(z) „" + plan.kept + "” félretett példányban nincs a „parceldb” táblái közül "
                               "egy sem; semmi sem változott.");
    }
    // May be empty, unlike comingBack: then nothing is set aside and the swap returns no name.
    plan.current = elevenIn(executor, "parceldb");
    return plan;
}

std::string restorePlanText(const RestorePlan& plan) {
    const std::string setAside = plan.current.empty()
                                     ? "A „parceldb” adatbázisban most nincs a táblák közül egy sem."
                                     : "A „parceldb” mostani táblái (" + joined(plan.current) +
                                           ") egy új félretett példányba kerülnek.";
    return setAside + " Visszakerülnek a(z) „" + plan.kept + "” példány táblái: " + joined(plan.comingBack) + ".";
}

std::string restoredText(const RestorePlan& plan, const std::optional<std::string>& setAsideIn) {
    std::string text;
    if (setAsideIn) text = "A „parceldb” addigi táblái félretéve ebbe az adatbázisba: " + *setAsideIn + "\n";
    return text + "Visszakerültek a(z) „" + plan.kept + "” példány táblái: " + joined(plan.comingBack);
}

RunOutcome runRestore(StatementExecutor& executor, CreationProgress& progress, const std::optional<std::string>& name) {
    setUpSession(executor, progress);
    RunTurns turns(executor, progress, progress);
    try {
        // Has to precede turns.executor(), which reads the turn made here.
        turns.takeClusterTurn(showTargetAndRefuseUnsuitable(executor, progress, progress, ""));
        StatementExecutor& server = turns.executor();
        RestorePlan plan;
        {
            const WaitScope scope(progress, databaseWait());
            plan = planRestore(server, name);
            // Declining leaves through the destructors, which give back both turns.
            if (!progress.beforeFirstChange(server)) return RunOutcome::Declined;
            // What the front-end looked at is what moves.
            plan = planRestore(server, plan.kept);
        }
        std::optional<std::string> setAsideIn;
        {
            const WaitScope scope(progress, databaseWait());
            setAsideIn = swapWithKeptCopy(server, plan.kept, plan.current, plan.comingBack);
        }
        progress.firstDropDone();
        progress.showBackupLocation(restoredText(plan, setAsideIn));
    } catch (const DatabaseError& error) {
        // Asking for the cause also forgets turns lost with the connection, so the destructors
        // send no release for them.
        if (std::optional<DatabaseError> cause = turns.clusterCause(error)) throw *cause;
        throw;
    }
    // A release that fails on a live connection throws, and the completion message is then not
    // shown.
    turns.release();
    progress.showCompletionMessage(kRestoreCompletionMessage);
    return RunOutcome::Completed;
}

}  // namespace parceldb
