#include "creation/creation_run.h"

#include <mysqld_error.h>

#include <optional>

#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_sequence.h"
#include "creation/backup.h"
#include "creation/run_lock.h"
#include "creation/server_checks.h"
#include "creation/session.h"
#include "creation/target_description.h"

namespace parceldb {
namespace {

// What the user is told another program holds when a statement waited for it in vain.
constexpr std::string_view kHeldDatabase = "A(z) „parceldb” adatbázist";
constexpr std::string_view kHeldGrantTables =
    "A kiszolgáló fiók- és jogosultságtábláit (mysql.global_priv, mysql.db)";

}  // namespace

DatabaseError explainedLockWait(const DatabaseError& error, std::string_view held, std::string_view advice) {
    if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) return error;
    return DatabaseError(error.errorNumber(),
                         std::string(held) + " egy másik program zárolja. " + std::string(advice) + "\n" + error.what());
}

std::string heldTable(std::string_view table) { return "A(z) „" + std::string(table) + "” táblát"; }

std::vector<Statement> runStatementsWithoutLock(const AccountStatements& account) {
    std::vector<Statement> statements(std::begin(kSessionSetup), std::end(kSessionSetup));
    for (Statement statement : account.preparation()) statements.push_back(statement);
    for (const SequenceStep& step : creationSequence(account.grant())) statements.push_back(step.statement);
    return statements;
}

std::vector<Statement> uncontestedRunStatements(const AccountStatements& account) {
    std::vector<Statement> statements = runStatementsWithoutLock(account);
    // The turn is taken right after the session is set up, the target named
    // and the server checked next; the turn is given back last.
    statements.insert(statements.begin() + static_cast<long>(std::size(kSessionSetup)),
                      {kTryRunLock, kTargetStatement, kWritableServerCheck, kReplicatedRowsCheck, kForeignKeyCheck});
    statements.push_back(kReleaseRunLock);
    return statements;
}

RunOutcome runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account,
                       const BackupOptions& backup) {
    const AccountStatements accountStatements(account);
    const std::vector<SequenceStep> sequence = creationSequence(accountStatements.grant());
    // A text with no form in the server's code page fails here, before the
    // server is asked for anything.
    for (Statement statement : uncontestedRunStatements(accountStatements)) Query::statementText(statement);
    Query::statementText(kWaitForRunLock);

    executor.renewIfStale();
    for (Statement statement : kSessionSetup) executor.execute(statement);
    RunLock lock(executor, progress);
    std::optional<ClusterTurn> turn;
    // What a lock wait of the statement in progress is blamed on; the checks
    // and the front-end's look explain their own.
    std::optional<std::string> held;
    try {
        const std::string target = targetDescription(executor);
        bool galeraNode = false;
        try {
            galeraNode = refuseUnsuitableServer(executor);
        } catch (const DatabaseError&) {
            progress.showTarget(target);
            throw;
        }
        progress.showTarget(galeraNode ? target + std::string(kGaleraWritesNotKept) : target);
        const bool referencesAmongTables = elevenReferenceOneAnother(executor);
        turn.emplace(executor, progress, galeraNode);
        StatementExecutor& server = turn->executor();
        if (!progress.beforeFirstChange(server)) return RunOutcome::Declined;
        BackupOptions keptHow = backup;
        keptHow.withoutTableLocks = galeraNode;
        BackupBeforeDrops keeping(server, keptHow);
        ForeignKeyChecksOffForDrops foreignKeyChecks(server);
        bool dropping = false;
        bool dropsBegan = false;
        held = kHeldGrantTables;
        for (Statement statement : accountStatements.preparation()) server.execute(statement);
        for (const SequenceStep& step : sequence) {
            if (step.dropsTable && !dropping) {
                dropping = true;
                const std::vector<std::string> leftovers = keeping.removeLeftovers();
                if (!leftovers.empty()) progress.showBackupLocation(leftoversRemovedText(leftovers));
                std::string_view waitedFor;
                std::optional<std::string> file;
                try {
                    file = keeping.lockAndKeep(waitedFor);
                } catch (const DatabaseError&) {
                    // A lock wait names the table being locked; a failed backup speaks for itself.
                    held = waitedFor.empty() ? std::nullopt : std::optional<std::string>(heldTable(waitedFor));
                    throw;
                }
                if (file) progress.showBackupLocation(backupWrittenText(*file));
                if (referencesAmongTables) foreignKeyChecks.turnOff();
            } else if (!step.dropsTable && dropping) {
                dropping = false;
                foreignKeyChecks.turnBackOn();
                keeping.unlock();
            }
            if (step.changesGrants) held = kHeldGrantTables;
            else if (step.table.empty()) held = kHeldDatabase;
            else held = heldTable(step.table);
            server.execute(step.statement);
            if (step.dropsTable && !dropsBegan) {
                dropsBegan = true;
                progress.firstDropDone();
            }
            if (step.finishesTable != 0) {
                progress.setProgressCaption(step.finishesTable, kProgressCaptions[step.finishesTable - 1]);
            }
        }
    } catch (const DatabaseError& error) {
        lock.forgetWhenLost(error);
        if (turn) turn->forgetWhenLost(error);
        if (!held) throw;
        throw explainedLockWait(error, *held, progress.retryAdvice());
    }
    turn->release();
    lock.release();
    progress.showCompletionMessage(kCompletionMessage);
    progress.closeMainWindow();
    return RunOutcome::Completed;
}

}  // namespace parceldb
