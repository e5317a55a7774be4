#include "creation/creation_run.h"

#include <mysqld_error.h>

#include "connection/database_error.h"
#include "creation/creation_sequence.h"
#include "creation/session.h"

namespace parceldb {
namespace {

// Waits behind another run when there is one; throws when it does not end in time.
void takeRunLock(StatementExecutor& executor, CreationProgress& progress) {
    if (executor.selectValue(kTryRunLock) == "1") return;
    progress.showWaitNotice(kWaitingForOtherRun);
    const bool taken = executor.selectValue(kWaitForRunLock) == "1";
    progress.showWaitNotice({});
    if (!taken) throw DatabaseError(0, std::string(kOtherRunInProgress));
}

// The user learns which table another program holds and what to do about it;
// the server's own words follow.
DatabaseError explained(const DatabaseError& error, std::string_view table) {
    if (error.errorNumber() != ER_LOCK_WAIT_TIMEOUT) return error;
    const std::string what = table.empty() ? "A(z) „parceldb” adatbázist" : "A(z) „" + std::string(table) + "” táblát";
    return DatabaseError(error.errorNumber(),
                         what + " egy másik program zárolja. Zárja be azt a programot, majd kattintson ismét a "
                                "„Létrehoz” gombra.\n" +
                             error.what());
}

}  // namespace

std::vector<Statement> runStatementsWithoutLock(const AccountStatements& account) {
    std::vector<Statement> statements(std::begin(kSessionSetup), std::end(kSessionSetup));
    for (Statement statement : account.preparation()) statements.push_back(statement);
    for (const SequenceStep& step : creationSequence(account.grant())) statements.push_back(step.statement);
    return statements;
}

std::vector<Statement> uncontestedRunStatements(const AccountStatements& account) {
    std::vector<Statement> statements = runStatementsWithoutLock(account);
    // The turn is taken right after the session is set up, and given back last.
    statements.insert(statements.begin() + static_cast<long>(std::size(kSessionSetup)), kTryRunLock);
    statements.push_back(kReleaseRunLock);
    return statements;
}

void runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account,
                 const BackupOptions& backup) {
    const AccountStatements accountStatements(account);
    const std::vector<SequenceStep> sequence = creationSequence(accountStatements.grant());

    executor.renewIfStale();
    for (Statement statement : kSessionSetup) executor.execute(statement);
    takeRunLock(executor, progress);
    std::string_view table;
    try {
        BackupBeforeDrops keeping(executor, backup);
        bool dropping = false;
        for (Statement statement : accountStatements.preparation()) executor.execute(statement);
        for (const SequenceStep& step : sequence) {
            if (step.dropsTable && !dropping) {
                dropping = true;
                if (const std::optional<std::string> file = keeping.lockAndKeep(table)) {
                    progress.showBackupLocation(backupWrittenText(*file));
                }
            } else if (!step.dropsTable && dropping) {
                dropping = false;
                keeping.unlock();
            }
            table = step.table;
            executor.execute(step.statement);
            if (step.finishesTable != 0) {
                progress.setProgressCaption(step.finishesTable, kProgressCaptions[step.finishesTable - 1]);
            }
        }
    } catch (const DatabaseError& error) {
        // The turn goes back at once, so that another run need not wait for
        // this program to end. A lost connection has taken the lock with it;
        // should the release fail too, the server frees the lock when the
        // session ends, and the user is told of the first failure.
        if (!error.connectionLost()) {
            try {
                executor.execute(kReleaseRunLock);
            } catch (const DatabaseError&) {
            }
        }
        throw explained(error, table);
    }
    try {
        executor.execute(kReleaseRunLock);
    } catch (const DatabaseError& error) {
        // A lost connection has given the turn back itself; the database is complete.
        if (!error.connectionLost()) throw;
    }
    progress.showCompletionMessage(kCompletionMessage);
    progress.closeMainWindow();
}

}  // namespace parceldb
