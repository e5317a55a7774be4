#include "creation/creation_run.h"

#include <mysqld_error.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>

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

namespace {

// The 36 statements around the drops: the keeping comes just before the
// first drop, and the locks go just after the last (the eleven drops stand
// together in the sequence).
struct SequenceParts {
    std::span<const SequenceStep> beforeDrops, drops, afterDrops;
};

SequenceParts partsOf(const std::vector<SequenceStep>& sequence) {
    const auto dropsTable = [](const SequenceStep& step) { return step.dropsTable; };
    const auto firstDrop = std::find_if(sequence.begin(), sequence.end(), dropsTable);
    const auto afterDrops = std::find_if_not(firstDrop, sequence.end(), dropsTable);
    return {{sequence.begin(), firstDrop}, {firstDrop, afterDrops}, {afterDrops, sequence.end()}};
}

WaitSubject waitOf(const SequenceStep& step) {
    if (step.changesGrants) return accountTablesWait();
    return step.table.empty() ? databaseWait() : tableWait(step.table);
}

// One run, phase by phase: set-up, the turn on this server, the checks, the
// turn across the cluster, the front-end's consent, keeping, drops and
// creates, release. A failure after the turn is taken gives back what the
// run holds on its way out, and is reported with its cause.
class CreationRun {
public:
    CreationRun(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account,
                const BackupOptions& backup, KeptRows* kept)
        : executor_(executor), progress_(progress), account_(account),
          sequence_(creationSequence(account_.grant())), parts_(partsOf(sequence_)), backup_(backup), kept_(kept),
          waits_(progress) {}
    CreationRun(const CreationRun&) = delete;
    CreationRun& operator=(const CreationRun&) = delete;

    RunOutcome run() {
        refuseTextsWithoutServerForm();
        setUpSession(executor_, waits_);
        turns_.emplace(executor_, progress_, waits_);
        try {
            checkServer();
            takeClusterTurn();
            if (!frontEndAgrees()) return RunOutcome::Declined;
            keepDropAndCreate();
        } catch (const DatabaseError& error) {
            throw reported(error);
        }
        turns_->release();
        progress_.showCompletionMessage(kCompletionMessage);
        progress_.closeMainWindow();
        return RunOutcome::Completed;
    }

private:
    StatementExecutor& server() { return turns_->executor(); }

    // A text with no form in the server's code page fails here, before the
    // server is asked for anything.
    void refuseTextsWithoutServerForm() const {
        for (Statement statement : uncontestedRunStatements(account_)) Query::statementText(statement);
        Query::statementText(kWaitForRunLock);
    }

    void checkServer() {
        galeraNode_ = showTargetAndRefuseUnsuitable(executor_, progress_, waits_, kGaleraWritesNotKept);
        // The foreign keys are read from the data dictionary of every database.
        const WaitScope scope(waits_, databaseWait());
        referencesAmongTables_ = elevenReferenceOneAnother(executor_);
    }

    void takeClusterTurn() {
        turns_->takeClusterTurn(galeraNode_);
        if (galeraNode_) {
            const WaitScope scope(waits_, databaseWait());
            clusterWrites_.emplace(server());
        }
    }

    bool frontEndAgrees() {
        // The front-end's look reads the tables; which one waits is not known here,
        // and the look explains its own waits.
        const WaitScope scope(waits_, databaseWait());
        waits_.leaveExplainingToFrontEnd();
        return progress_.beforeFirstChange(server());
    }

    // What the keeping and the foreign key checks hold is given back as this
    // phase ends, however it ends.
    void keepDropAndCreate() {
        BackupBeforeDrops keeping(server(), keptHow());
        ForeignKeyChecksOffForDrops foreignKeyChecks(server());
        prepareAccount();
        send(parts_.beforeDrops);
        keepBeforeDrops(keeping, foreignKeyChecks);
        send(parts_.drops);
        endDrops(keeping, foreignKeyChecks);
        send(parts_.afterDrops);
        progress_.allTablesMade();
        exportKeptCopy(keeping);
    }

    BackupOptions keptHow() const {
        BackupOptions keptHow = backup_;
        keptHow.withoutTableLocks = galeraNode_;
        return keptHow;
    }

    void prepareAccount() {
        const WaitScope scope(waits_, accountTablesWait());
        for (Statement statement : account_.preparation()) server().execute(statement);
    }

    void send(std::span<const SequenceStep> steps) {
        for (const SequenceStep& step : steps) {
            const WaitScope scope(waits_, waitOf(step));
            server().execute(step.statement);
            if (!parts_.drops.empty() && &step == &parts_.drops.front()) progress_.firstDropDone();
            if (step.finishesTable != 0) {
                progress_.setProgressCaption(step.finishesTable, kProgressCaptions[step.finishesTable - 1]);
            }
        }
    }

    void keepBeforeDrops(BackupBeforeDrops& keeping, ForeignKeyChecksOffForDrops& foreignKeyChecks) {
        const std::vector<std::string> leftovers = keeping.removeLeftovers();
        if (!leftovers.empty()) progress_.showBackupLocation(leftoversRemovedText(leftovers));
        // On a Galera node the last look comes before the tables move:
        // the move takes them whole, with whatever was written up to it.
        if (clusterWrites_) {
            const WaitScope scope(waits_, databaseWait());
            clusterWrites_->refuseWhenWritten();
        }
        if (std::optional<KeptTables> keptTables = keeping.lockAndKeep(waits_)) {
            progress_.showBackupLocation(keptTablesText(*keptTables));
            if (kept_) kept_->where = keptTables->where;
        }
        if (referencesAmongTables_) {
            const WaitScope scope(waits_, serverWait());
            foreignKeyChecks.turnOff();
        }
    }

    void endDrops(BackupBeforeDrops& keeping, ForeignKeyChecksOffForDrops& foreignKeyChecks) {
        {
            const WaitScope scope(waits_, serverWait());
            foreignKeyChecks.turnBackOn();
        }
        keeping.unlock(waits_);
    }

    void exportKeptCopy(BackupBeforeDrops& keeping) {
        // Only the kept database is read, which nothing but this run knows of yet.
        const WaitScope scope(waits_, serverWait());
        const std::optional<std::string> exported = keeping.exportKeptCopy(
            [this](std::uint64_t done, std::uint64_t total) { progress_.showWorkProgress(kExportWork, done, total); });
        if (exported) progress_.showBackupLocation(backupWrittenText(*exported));
    }

    // The cluster's part in a failure, when it had one; otherwise a lock wait
    // explained above the server's text.
    DatabaseError reported(const DatabaseError& error) {
        if (std::optional<DatabaseError> cause = turns_->clusterCause(error)) return *cause;
        return waits_.explained(error);
    }

    StatementExecutor& executor_;
    CreationProgress& progress_;
    const AccountStatements account_;
    const std::vector<SequenceStep> sequence_;
    const SequenceParts parts_;
    const BackupOptions& backup_;
    KeptRows* kept_;
    ExplainedWaits waits_;
    bool galeraNode_ = false;
    bool referencesAmongTables_ = false;
    std::optional<RunTurns> turns_;
    std::optional<ClusterWritesWatch> clusterWrites_;
};

}  // namespace

RunOutcome runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account,
                       const BackupOptions& backup, KeptRows* kept) {
    return CreationRun(executor, progress, account, backup, kept).run();
}

}  // namespace parceldb
