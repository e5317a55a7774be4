#include "cli/front_end.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/existing_rows.h"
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
constexpr std::string_view kCompletedOutputLost =
    "a létrehozás befejeződött, de a kimenete nem íródott ki teljesen.";

void printError(std::string_view message) {
    printToStandardError(std::string(kProgramName) + ": " + std::string(message) + "\n");
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string atRiskText(const TablesAtRisk& atRisk, bool keptFirst) {
    std::string text;
    if (!atRisk.holdingRows.empty()) {
        text += "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: " + joined(atRisk.holdingRows) + ".";
    }
    if (!atRisk.unreadable.empty()) {
        std::vector<std::string> names;
        std::string reasons;
        for (const UnreadableTable& table : atRisk.unreadable) {
            names.push_back(table.name);
            reasons += "\n  " + table.name + ": " + table.reason;
        }
        text += std::string(text.empty() ? "a" : " A") + "(z) „parceldb” adatbázis ezen táblái nem olvashatók, "
                "ezért adatok lehetnek bennük: " + joined(names) + "." + reasons + "\n";
    } else {
        text += " ";
    }
    if (keptFirst) {
        return text + "A létrehozás törli ezeket a táblákat az adataikkal együtt; előtte félreteszi őket egy "
                      "új, „parceldb_kept_ÉÉÉÉHHNN_ÓÓPPMM” nevű adatbázisba (ha a bejelentkezés nem hozhat létre "
                      "adatbázist, fájlba menti őket).";
    }
    return text + "A létrehozás törli ezeket a táblákat az adataikkal együtt; törlés után az adatokat "
                  "nem lehet visszaállítani.";
}

// True when the run may go on: no data would be lost, or the user said so.
// Reads through the run's own session, under its turn and its bounds; the
// question names the server (`target`) the run is about to change.
bool dataMayBeDropped(StatementExecutor& server, std::string_view target, const Invocation& invocation) {
    if (invocation.force) return true;
    const bool keptFirst = invocation.backup.folder.has_value();
    const TablesAtRisk atRisk = tablesAtRisk(server, kRetryByRunningAgain);
    if (atRisk.empty()) return true;
    if (!standardInputIsTerminal()) {
        // An unreadable table cannot be kept in a backup either, and the run
        // drops nothing it could not keep.
        const std::string_view rebuilds =
            atRisk.unreadable.empty() ? ""
            : keptFirst ? " (a --force --no-backup a nem olvasható táblákat is újraépíti, biztonsági mentés nélkül)"
                        : " (a --force a nem olvasható táblákat is újraépíti)";
        printError(atRiskText(atRisk, keptFirst) + " Terminál nélkül ehhez a --force kapcsoló kell" + std::string(rebuilds) +
                   "; " + std::string(kNothingDone));
        return false;
    }
    if (confirmed("Figyelem: " + atRiskText(atRisk, keptFirst) + "\n" + std::string(target) + "\nFolytatja? [i/N] ")) {
        return true;
    }
    printError(kNothingDone);
    return false;
}

// What a stopped run leaves behind, from what it did.
std::string_view stoppedText(const PrintingProgress& progress) {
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
    PrintingProgress progress([&invocation](StatementExecutor& server, std::string_view target) {
        return dataMayBeDropped(server, target, invocation);
    });
    try {
        const StopOnSignal stopOnSignal;
        Connection server(defaultClientLibraryNames(), std::move(*connection));
        Query query(server);
        StoppingExecutor stoppable(query);
        if (runCreation(stoppable, progress, account, invocation.backup) == RunOutcome::Declined) return kExitFailed;
    } catch (const RunInterrupted& interrupted) {
        printError(stoppedText(progress));
        return 128 + interrupted.signal;
    } catch (const std::exception& error) {
        printError(error.what());
        // A statement that was waiting when the stop came may have failed in the meantime.
        if (StopOnSignal::requested() != 0) {
            printError(stoppedText(progress));
            return 128 + StopOnSignal::requested();
        }
        return kExitFailed;
    }
    if (progress.writeFailure()) {
        printError(*progress.writeFailure() + "; " + std::string(kCompletedOutputLost));
        return kExitFailed;
    }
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
int runCheck(const Invocation& invocation) {
    std::optional<ConnectionOptions> connection = withLoginPassword(invocation);
    if (!connection) return kExitFailed;
    try {
        Connection server(defaultClientLibraryNames(), std::move(*connection));
        Query query(server);
        const CheckReport report = checkDatabase(query, invocation.account);
        std::string text;
        for (const std::string& line : report.lines) text += line + "\n";
        if (const int written = printed(text); written != kExitDone) return written;
        return report.matches ? kExitDone : kExitFailed;
    } catch (const std::exception& error) {
        printError(error.what());
        return kExitFailed;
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
    case Mode::Window:
        break;
    }
    printError("az ablakos futás nem ide tartozik");
    return kExitUsage;
}

}  // namespace parceldb::cli
