#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "connection/database_error.h"
#include "connection/statement.h"
#include "creation/account.h"
#include "creation/backup.h"
#include "creation/run_record.h"
#include "creation/wait_subject.h"

namespace parceldb {

// What a front-end tells the user to do once the program that holds a table is closed.
inline constexpr std::string_view kRetryByClickingCreate = "Zárja be azt a programot, majd kattintson ismét a "
                                                           "„Létrehoz” gombra.";

// What the creation run needs from its front-end (the main window, or the
// command line's printer). Before each statement it sends, the run declares
// what that statement may wait for (statementsWaitFor).
class CreationProgress : public WaitListener {
public:
    // Step 1..11: the progress line of that table gets `caption`.
    virtual void setProgressCaption(std::size_t step, std::string_view caption) = 0;
    // While another run on the same server holds it up, `notice` says so;
    // an empty notice means the wait is over.
    virtual void showWaitNotice(std::string_view notice) = 0;
    // Once connected, before anything changes: the one line that names the
    // server, the login and the server's version.
    virtual void showTarget(std::string_view line) = 0;
    // Before the first drop, when the rows were kept: the line that says
    // where (keptTablesText); once the new tables are made, when the kept
    // copy was also exported, the line that names the file (backupWrittenText).
    virtual void showBackupLocation(std::string_view notice) = 0;
    // While a long piece of work goes on (the backup of many rows): what it
    // is, and `done` of `total` rows (0: not known). It may come often, from
    // the run's thread; each front-end shows it at its own pace, where it
    // updates in place (see workProgressText).
    virtual void showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) {
        static_cast<void>(what), static_cast<void>(done), static_cast<void>(total);
    }
    // Waits until the user has dismissed the message.
    virtual void showCompletionMessage(std::string_view message) = 0;
    virtual void closeMainWindow() = 0;

    // Called once the run holds its turn and the server has passed the run's
    // own checks, before anything changes; reads through `server` see what the
    // run would change. The run goes on only when it returns true.
    virtual bool beforeFirstChange(StatementExecutor& server) {
        static_cast<void>(server);
        return true;
    }
    // Once the first of the eleven drops has been sent: from here on a run that
    // stops leaves the database half made; before it, every table is as it was.
    virtual void firstDropDone() {}
    // Once the last of the 36 statements has run: a run that stops after it
    // leaves the database made (and an export of the kept copy unwritten).
    virtual void allTablesMade() {}
    void statementsWaitFor(const WaitSubject* subject) override { static_cast<void>(subject); }
    // What to do when another program holds a table, in this front-end's words.
    virtual std::string_view retryAdvice() const { return kRetryByClickingCreate; }
};

// What a run sends, in order, apart from its turn among runs, the look at its
// target and its checks of the server: the session's settings, the account,
// the grant and the 36 statements of the database.
std::vector<Statement> runStatementsWithoutLock(const AccountStatements& account);
// Every statement a run sends when no other run holds it up, in order.
std::vector<Statement> uncontestedRunStatements(const AccountStatements& account);

// A statement that waited in vain for a lock is explained above the server's
// own words: `held` (as heldTable() words it for a table) is held by another
// program, and `advice` says what to do. Other errors are returned as they are.
DatabaseError explainedLockWait(const DatabaseError& error, std::string_view held, std::string_view advice);
std::string heldTable(std::string_view table);

// Names the server before anything changes (showTarget, with `onGaleraNode`
// added on a Galera node), and refuses a server a run must not change, after
// naming it all the same. Returns whether it is a Galera node.
bool showTargetAndRefuseUnsuitable(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits,
                                   std::string_view onGaleraNode);

enum class RunOutcome {
    Completed,
    Declined,  // the front-end said no before the first change: nothing changed
};

// One run: builds every statement in the server's code page, renews a stale
// connection, sets up the session, waits its turn behind any other run on the
// server, names it, refuses a read-only server or a Galera node that would keep the
// rows to itself, on a Galera node also waits its turn across the cluster
// (ClusterTurn), asks the front-end, makes the account, then sends the whole
// sequence, keeping the tables' rows in a backup before the first drop when
// `backup` names a folder (see BackupBeforeDrops; if that fails, nothing is
// dropped), and exporting a kept copy into a file once the tables are made
// when the folder was given (a failure then leaves the new tables made).
// The turn is given back however the run ends. The first failing
// statement's DatabaseError ends the run there, with the progress lines of
// the finished tables already set; a lock wait is explained in Hungarian
// above the server's text.
// Where it kept the rows it dropped goes into `kept`, when given.
RunOutcome runCreation(StatementExecutor& executor, CreationProgress& progress, const AccountOptions& account = {},
                       const BackupOptions& backup = {}, KeptRows* kept = nullptr);

}  // namespace parceldb
