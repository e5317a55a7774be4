#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "connection/statement.h"
#include "creation/account.h"
#include "creation/backup.h"

namespace parceldb {

// What the creation run needs from its front-end (the main window, or the
// command line's printer).
class CreationProgress {
public:
    virtual ~CreationProgress() = default;
    // Step 1..11: the progress line of that table gets `caption`.
    virtual void setProgressCaption(std::size_t step, std::string_view caption) = 0;
    // While another run on the same server holds it up, `notice` says so;
    // an empty notice means the wait is over.
    virtual void showWaitNotice(std::string_view notice) = 0;
    // Before the first drop, when the rows were kept: the line that says in
    // which file (backupWrittenText).
    virtual void showBackupLocation(std::string_view notice) = 0;
    // Waits until the user has dismissed the message.
    virtual void showCompletionMessage(std::string_view message) = 0;
    virtual void closeMainWindow() = 0;
};

// What a run sends, in order, apart from its turn among runs: the session's
// settings, the account, the grant and the 36 statements of the database.
std::vector<Statement> runStatementsWithoutLock(const AccountStatements& account);
// Every statement a run sends when no other run holds it up, in order.
std::vector<Statement> uncontestedRunStatements(const AccountStatements& account);

// One run: renews a stale connection, sets up the session, waits its turn
// behind any other run on the server, makes the account, then sends the
// whole sequence and gives the turn back. The first failing statement's
// DatabaseError ends the run there, with the progress lines of the finished
// tables already set; a lock wait on a table is explained in Hungarian above
// the server's text. With a backup folder, the tables are kept there before
// the first drop (see BackupBeforeDrops); if that fails, nothing is dropped.
void runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account = {},
                 const BackupOptions& backup = {});

}  // namespace parceldb
