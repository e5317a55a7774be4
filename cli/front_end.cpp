#include "cli/front_end.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/output.h"
#include "cli/printing_progress.h"
#include "cli/run_interruption.h"
#include "cli/sql_script.h"
#include "cli/terminal.h"
#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "creation/kept_copies.h"
#include "creation/restore_run.h"
#include "creation/run_record.h"
#include "creation/tables_at_risk.h"
#include "inspection/check_output.h"
#include "inspection/database_check.h"

namespace parceldb::cli {
namespace {

constexpr std::string_view kProgramName = "parceldb-create";
constexpr std::string_view kPasswordPrompt = "Jelszó: ";
constexpr std::string_view kAccountPasswordPrompt = "A „parceldb” fiók új jelszava: ";
constexpr std::string_view kNoPassword = "nem érkezett jelszó";
constexpr std::string_view kNothingDone = "a létrehozás elmaradt.";
constexpr std::string_view kStoppedBeforeChanges =
    "a létrehozás megszakadt, mielőtt bármit módosított volna; a „parceldb” adatbázis nem változott.";
constexpr std::string_view kStoppedTablesIntact =
    "a létrehozás megszakadt, mielőtt egyetlen táblát is törölt volna; a „parceldb” adatbázis táblái "
    "érintetlenek.";
constexpr std::string_view kStoppedHalfMade =
    "a létrehozás megszakadt: a „parceldb” adatbázis félig készült el. A következő futás elölről újraépíti.";
constexpr std::string_view kStoppedDuringExport =
    "a „parceldb” adatbázis elkészült, de a félretett táblák fájlba mentése megszakadt; a táblák megvannak a "
    "félretett adatbázisban (--list-kept).";
constexpr std::string_view kRestoreNotDone = "a visszaállítás elmaradt.";
constexpr std::string_view kCompletedOutputLost =
    "a létrehozás befejeződött, de a kimenete nem íródott ki teljesen.";

void printError(std::string_view message) {
    printToStandardError(std::string(kProgramName) + ": " + std::string(message) + "\n");
}

// The question itself, or the refusal without a terminal.
bool askedToDrop(const TablesAtRisk& atRisk, std::string_view target, const std::optional<std::string>& keptIn) {
    const bool keptFirst = keptIn.has_value();
    if (!standardInputIsTerminal()) {
        // An unreadable table cannot be kept in a backup either, and the run
        // drops nothing it could not keep.
        const std::string_view rebuilds =
            atRisk.unreadable.empty() ? ""
            : keptFirst ? " (a --force --no-backup a nem olvasható táblákat is újraépíti, biztonsági mentés nélkül)"
                        : " (a --force a nem olvasható táblákat is újraépíti)";
        printError(tablesAtRiskText(atRisk, keptIn) + " Terminál nélkül ehhez a --force kapcsoló kell" + std::string(rebuilds) +
                   "; " + std::string(kNothingDone));
        return false;
    }
    if (confirmed("Figyelem: " + tablesAtRiskText(atRisk, keptIn) + "\n" + std::string(target) + "\nFolytatja? [i/N] ")) {
        return true;
    }
    printError(kNothingDone);
    return false;
}

// True when the run may go on: no data would be lost, or the user said so.
// Reads through the run's own session, under its turn and its bounds; the
// question names the server (`target`) the run is about to change.
// With --force it asks nothing, but looks all the same, for the run's record.
bool dataMayBeDropped(StatementExecutor& server, std::string_view target, const Invocation& invocation,
                      RunRecorder& recorder, PrintingProgress& progress) {
    const TablesAtRisk atRisk = tablesAtRisk(server, kRetryByRunningAgain);
    recorder.lookedAt(atRisk);
    if (atRisk.empty() || invocation.force) return true;
    return progress.withoutStatus([&] { return askedToDrop(atRisk, target, invocation.backup.folder); });
}

// What a stopped run leaves behind, from what it did.
std::string_view stoppedText(const PrintingProgress& progress) {
    if (progress.tablesMade()) return kStoppedDuringExport;
    if (progress.dropsBegan()) return kStoppedHalfMade;
    return progress.changesBegan() ? kStoppedTablesIntact : kStoppedBeforeChanges;
}

// The connection's options, with the login password asked for on the
// terminal when the command line said so; nothing when none came.
std::optional<ConnectionOptions> withLoginPassword(const Invocation& invocation) {
    ConnectionOptions connection = invocation.connection.options;
    if (invocation.connection.askForPassword) {
        const std::optional<std::string> password = readSecret(kPasswordPrompt);
        if (!password) {
            printError(kNoPassword);
            return std::nullopt;
        }
        connection.password = *password;
    }
    return connection;
}

// After a run that completed: the oldest kept copies beyond keep-copies go,
// each named, and one line says how many are left and their size.
void reportKeptCopies(StatementExecutor& server, const Invocation& invocation, PrintingProgress& progress) {
    if (invocation.keepCopies) {
        for (const std::string& name : retireOldestKeptCopies(server, *invocation.keepCopies)) {
            progress.showBackupLocation("Törölve a legrégebbi félretett példány (keep-copies=" +
                                        std::to_string(*invocation.keepCopies) + "): " + name);
        }
    }
    progress.showBackupLocation(keptCopiesTotalText(keptCopiesTotal(server)));
}

// The connection of a run on the command line: while it lives, a signal
// stops the run between statements (StopOnSignal), and the status line sees
// each statement's wait.
class BatchSession {
public:
    BatchSession(ConnectionOptions options, PrintingProgress& progress)
        : connection_(defaultClientLibraryNames(), std::move(options)), query_(connection_),
          stoppable_(query_, stopsOnSignal()), watched_(stoppable_, progress) {}

    StatementExecutor& run() { return watched_; }
    // Once the run is over: neither stopped nor watched.
    StatementExecutor& afterRun() { return query_; }

private:
    const StopOnSignal stopOnSignal_;
    Connection connection_;
    Query query_;
    StoppingExecutor stoppable_;
    StatusWatchedExecutor watched_;
};

// The question before a restore, or its refusal without a terminal, as for a run.
bool restoreMayGoOn(StatementExecutor& server, std::string_view target, const Invocation& invocation,
                    PrintingProgress& progress) {
    const std::string plan = restorePlanText(planRestore(server, invocation.keptCopy));
    if (invocation.force) return true;
    return progress.withoutStatus([&] {
        if (!standardInputIsTerminal()) {
            printError(plan + " Terminál nélkül ehhez a --force kapcsoló kell; " + std::string(kRestoreNotDone));
            return false;
        }
        if (confirmed("Figyelem: " + plan + "\n" + std::string(target) + "\nFolytatja? [i/N] ")) return true;
        printError(kRestoreNotDone);
        return false;
    });
}

int runRestoreCommand(const Invocation& invocation) {
    std::optional<ConnectionOptions> connection = withLoginPassword(invocation);
    if (!connection) return kExitFailed;
    PrintingProgress* printing = nullptr;
    PrintingProgress progress([&invocation, &printing](StatementExecutor& server, std::string_view target) {
        return restoreMayGoOn(server, target, invocation, *printing);
    });
    printing = &progress;
    try {
        BatchSession session(std::move(*connection), progress);
        if (runRestore(session.run(), progress, invocation.keptCopy) == RunOutcome::Declined) return kExitFailed;
    } catch (const RunInterrupted& interrupted) {
        progress.stopStatus();
        printError(kRestoreNotDone);
        return 128 + interrupted.signal;
    } catch (const std::exception& error) {
        progress.stopStatus();
        printError(error.what());
        return kExitFailed;
    }
    if (progress.writeFailure()) {
        printError(*progress.writeFailure());
        return kExitFailed;
    }
    return kExitDone;
}

int runBatch(const Invocation& invocation) {
    std::optional<ConnectionOptions> connection = withLoginPassword(invocation);
    if (!connection) return kExitFailed;
    AccountOptions account = invocation.account;
    if (invocation.askForAccountPassword) {
        account.password = readSecret(kAccountPasswordPrompt);
        if (!account.password) {
            printError(kNoPassword);
            return kExitFailed;
        }
        if (!isValidAccountPassword(*account.password)) {
            printError(kAccountPasswordRule);
            return kExitUsage;
        }
    }
    RunRecorder recorder(connection->user.value_or(""));
    PrintingProgress* printing = nullptr;
    PrintingProgress progress(
        [&invocation, &recorder, &printing](StatementExecutor& server, std::string_view target) {
            return dataMayBeDropped(server, target, invocation, recorder, *printing);
        },
        &recorder);
    printing = &progress;
    try {
        BatchSession session(std::move(*connection), progress);
        if (runCreation(session.run(), progress, account, invocation.backup, &recorder.kept) == RunOutcome::Declined) {
            recorder.finish(RunEnd::declined, kExitFailed);
            return kExitFailed;
        }
        reportKeptCopies(session.afterRun(), invocation, progress);
    } catch (const RunInterrupted& interrupted) {
        progress.stopStatus();
        printError(stoppedText(progress));
        recorder.finish(RunEnd::stopped, 128 + interrupted.signal, stoppedText(progress));
        return 128 + interrupted.signal;
    } catch (const std::exception& error) {
        progress.stopStatus();
        printError(error.what());
        // A statement that was waiting when the stop came may have failed in the meantime.
        if (StopOnSignal::requested() != 0) {
            printError(stoppedText(progress));
            recorder.finish(RunEnd::stopped, 128 + StopOnSignal::requested(), error.what());
            return 128 + StopOnSignal::requested();
        }
        recorder.finish(RunEnd::failed, kExitFailed, error.what());
        return kExitFailed;
    }
    if (progress.writeFailure()) {
        printError(*progress.writeFailure() + "; " + std::string(kCompletedOutputLost));
        recorder.finish(RunEnd::completed, kExitFailed, *progress.writeFailure());
        return kExitFailed;
    }
    recorder.finish(RunEnd::completed, kExitDone);
    return kExitDone;
}

// Writes what a mode prints on standard output; a failed write is a failure.
int printed(const std::string& text) {
    try {
        writeAll(stdout, text);
        return kExitDone;
    } catch (const WriteError& error) {
        printError(error.what());
        return kExitFailed;
    }
}

// Read-only: no lock, no account password asked for, nothing that lasts.
// What could not be checked at all is said on standard error as well as in
// the summary a monitoring plugin runner reads.
int runCheck(const Invocation& invocation) {
    const auto unchecked = [&invocation](std::string_view reason) {
        printError(reason);
        const int written = printed(invocation.checkAsJson ? uncheckedJson(reason) : uncheckedText(reason));
        return written == kExitDone ? kExitNotChecked : written;
    };
    std::optional<ConnectionOptions> connection = withLoginPassword(invocation);
    if (!connection) return unchecked(kNoPassword);
    try {
        Connection server(defaultClientLibraryNames(), std::move(*connection));
        Query query(server);
        const CheckReport report = checkDatabase(query, invocation.account);
        const int written = printed(invocation.checkAsJson ? checkJson(report) : checkText(report));
        return written == kExitDone ? checkExitStatus(report) : written;
    } catch (const std::exception& error) {
        return unchecked(error.what());
    }
}

// The kept copies: listed (read only), or one of them removed.
int runKeptCopies(const Invocation& invocation) {
    std::optional<ConnectionOptions> connection = withLoginPassword(invocation);
    if (!connection) return kExitFailed;
    try {
        Connection server(defaultClientLibraryNames(), std::move(*connection));
        Query query(server);
        if (invocation.mode == Mode::DropKept) {
            dropKeptCopy(query, invocation.keptCopy);
            return printed("Törölve: " + invocation.keptCopy + "\n");
        }
        std::string text;
        for (const std::string& line : keptCopiesLines(listKeptCopies(query))) text += line + "\n";
        return printed(text);
    } catch (const std::exception& error) {
        printError(error.what());
        return kExitFailed;
    }
}

}  // namespace

void printWarnings(const Invocation& invocation) {
    for (const std::string& warning : invocation.warnings) printError("figyelmeztetés: " + warning);
}

int runWithoutWindow(const Invocation& invocation) {
    switch (invocation.mode) {
    case Mode::Help:
        return printed(helpText());
    case Mode::Version:
        return printed(versionText());
    case Mode::UsageError:
        printError(invocation.usageError);
        printToStandardError(usageHint() + "\n");
        return kExitUsage;
    case Mode::PrintSql:
        return printed(creationScript(invocation.account));
    case Mode::Batch:
        return runBatch(invocation);
    case Mode::Check:
        return runCheck(invocation);
    case Mode::ListKept:
    case Mode::DropKept:
        return runKeptCopies(invocation);
    case Mode::Restore:
        return runRestoreCommand(invocation);
    case Mode::Window:
        break;
    }
    printError("az ablakos futás nem ide tartozik");
    return kExitUsage;
}

}  // namespace parceldb::cli
