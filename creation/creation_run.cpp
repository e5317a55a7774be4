#include "creation/creation_run.h"

#include <mysqld_error.h>

#include <cstdint>
#include <exception>
#include <optional>

#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_sequence.h"
#include "creation/backup.h"
#include "creation/cluster_writes.h"
#include "creation/run_lock.h"
#include "creation/server_checks.h"
#include "creation/session.h"
#include "creation/target_description.h"

namespace parceldb {
namespace {

// Passes the run's declarations on to its front-end, and keeps the subject of
// the statement in progress for explaining a wait in vain. What is declared
// while a failure unwinds (giving back what the run holds) explains nothing.
class ExplainedWaits : public WaitListener {
public:
    explicit ExplainedWaits(CreationProgress& progress) : progress_(progress) {}
    void statementsWaitFor(const WaitSubject* subject) override {
        if (std::uncaught_exceptions() == 0) inProgress_ = subject ? std::optional(*subject) : std::nullopt;
        progress_.statementsWaitFor(subject);
    }
    void leaveExplainingToFrontEnd() { inProgress_.reset(); }
    DatabaseError explained(const DatabaseError& error) const {
        const std::optional<std::string> held = inProgress_ ? heldText(*inProgress_) : std::nullopt;
        return held ? explainedLockWait(error, *held, progress_.retryAdvice()) : error;
    }

private:
    CreationProgress& progress_;
    std::optional<WaitSubject> inProgress_;
};

}  // namespace

DatabaseError explainedLockWait(const DatabaseError& error, std::string_view held, std::string_view advice) {
    if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) return error;
    return DatabaseError(error.errorNumber(),
                         std::string(held) + " egy másik program zárolja. " + std::string(advice) + "\n" + error.what());
}

bool showTargetAndRefuseUnsuitable(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits,
                                   std::string_view onGaleraNode) {
    // The server's own settings and state: no table is read.
    const WaitScope scope(waits, serverWait());
    const std::string target = targetDescription(executor);
    bool galeraNode = false;
    try {
        galeraNode = refuseUnsuitableServer(executor);
    } catch (const DatabaseError&) {
        progress.showTarget(target);
        throw;
    }
    progress.showTarget(galeraNode ? target + std::string(onGaleraNode) : target);
    return galeraNode;
}

std::string heldTable(std::string_view table) { return *heldText(tableWait(table)); }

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
                      {kTryRunLock, kTargetStatement, kWritableServerCheck, kReplicatedRowsCheck, foreignKeyCheck()});
    statements.push_back(kReleaseRunLock);
    return statements;
}

RunOutcome runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account,
                       const BackupOptions& backup, KeptRows* kept) {
    const AccountStatements accountStatements(account);
    const std::vector<SequenceStep> sequence = creationSequence(accountStatements.grant());
    // A text with no form in the server's code page fails here, before the
    // server is asked for anything.
    for (Statement statement : uncontestedRunStatements(accountStatements)) Query::statementText(statement);
    Query::statementText(kWaitForRunLock);

    executor.renewIfStale();
    ExplainedWaits waits(progress);
    {
        const WaitScope scope(waits, serverWait());
        for (Statement statement : kSessionSetup) executor.execute(statement);
    }
    RunLock lock(executor, progress, waits);
    std::optional<ClusterTurn> turn;
    std::optional<ClusterWritesWatch> clusterWrites;
    try {
        bool galeraNode = false;
        bool referencesAmongTables = false;
        galeraNode = showTargetAndRefuseUnsuitable(executor, progress, waits, kGaleraWritesNotKept);
        {
            // The foreign keys are read from the data dictionary of every database.
            const WaitScope scope(waits, databaseWait());
            referencesAmongTables = elevenReferenceOneAnother(executor);
        }
        {
            // Another run on another node of the cluster holds the turn.
            const WaitScope scope(waits, otherRunWait());
            turn.emplace(executor, progress, galeraNode);
        }
        StatementExecutor& server = turn->executor();
        if (galeraNode) {
            const WaitScope scope(waits, databaseWait());
            clusterWrites.emplace(server);
        }
        {
            // The front-end's look reads the tables; which one waits is not known here,
            // and the look explains its own waits.
            const WaitScope scope(waits, databaseWait());
            waits.leaveExplainingToFrontEnd();
            if (!progress.beforeFirstChange(server)) return RunOutcome::Declined;
        }
        BackupOptions keptHow = backup;
        keptHow.withoutTableLocks = galeraNode;
        BackupBeforeDrops keeping(server, keptHow);
        ForeignKeyChecksOffForDrops foreignKeyChecks(server);
        bool dropping = false;
        bool dropsBegan = false;
        {
            const WaitScope scope(waits, accountTablesWait());
            for (Statement statement : accountStatements.preparation()) server.execute(statement);
        }
        for (const SequenceStep& step : sequence) {
            if (step.dropsTable && !dropping) {
                dropping = true;
                const std::vector<std::string> leftovers = keeping.removeLeftovers();
                if (!leftovers.empty()) progress.showBackupLocation(leftoversRemovedText(leftovers));
                // On a Galera node the last look comes before the tables move:
                // the move takes them whole, with whatever was written up to it.
                if (clusterWrites) {
                    const WaitScope scope(waits, databaseWait());
                    clusterWrites->refuseWhenWritten();
                }
                if (std::optional<KeptTables> keptTables = keeping.lockAndKeep(waits)) {
                    progress.showBackupLocation(keptTablesText(*keptTables));
                    if (kept) kept->where = keptTables->where;
                }
                if (referencesAmongTables) {
                    const WaitScope scope(waits, serverWait());
                    foreignKeyChecks.turnOff();
                }
            } else if (!step.dropsTable && dropping) {
                dropping = false;
                {
                    const WaitScope scope(waits, serverWait());
                    foreignKeyChecks.turnBackOn();
                }
                keeping.unlock(waits);
            }
            const WaitScope scope(waits, step.changesGrants   ? accountTablesWait()
                                         : step.table.empty() ? databaseWait()
                                                              : tableWait(step.table));
            server.execute(step.statement);
            if (step.dropsTable && !dropsBegan) {
                dropsBegan = true;
                progress.firstDropDone();
            }
            if (step.finishesTable != 0) {
                progress.setProgressCaption(step.finishesTable, kProgressCaptions[step.finishesTable - 1]);
            }
        }
        progress.allTablesMade();
        {
            // Only the kept database is read, which nothing but this run knows of yet.
            const WaitScope scope(waits, serverWait());
            const std::optional<std::string> exported = keeping.exportKeptCopy(
                [&progress](std::uint64_t done, std::uint64_t total) { progress.showWorkProgress(kExportWork, done, total); });
            if (exported) progress.showBackupLocation(backupWrittenText(*exported));
        }
    } catch (const DatabaseError& error) {
        lock.forgetWhenLost(error);
        if (turn) turn->forgetWhenLost(error);
        if (std::optional<DatabaseError> cause = turn ? turn->clusterCause(error) : std::nullopt) throw *cause;
        throw waits.explained(error);
    }
    {
        const WaitScope scope(waits, serverWait());
        turn->release();
    }
    lock.release();
    progress.showCompletionMessage(kCompletionMessage);
    progress.closeMainWindow();
    return RunOutcome::Completed;
}

}  // namespace parceldb
