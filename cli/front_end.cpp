#include "cli/front_end.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/existing_rows.h"
#include "cli/help_text.h"
#include "cli/printing_progress.h"
#include "cli/sql_script.h"
#include "cli/terminal.h"
#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "inspection/database_check.h"

namespace parceldb::cli {
namespace {

constexpr std::string_view kProgramName = "parceldb-create";
constexpr std::string_view kPasswordPrompt = "Jelszó: ";
constexpr std::string_view kAccountPasswordPrompt = "A „parceldb” fiók új jelszava: ";
constexpr std::string_view kNoPassword = "nem érkezett jelszó";
constexpr std::string_view kNothingDone = "a létrehozás elmaradt.";

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void printError(std::string_view message) {
    write(stderr, std::string(kProgramName) + ": " + std::string(message) + "\n");
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string tablesWithDataText(const std::vector<std::string>& tables) {
    return "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: " + joined(tables) +
           ". A létrehozás törli ezeket a táblákat az adataikkal együtt; törlés után az adatokat "
           "nem lehet visszaállítani.";
}

// True when the run may go on: no data would be lost, or the user said so.
bool dataMayBeDropped(StatementExecutor& executor, bool force) {
    if (force) return true;
    const std::vector<std::string> tables = tablesHoldingRows(executor);
    if (tables.empty()) return true;
    if (!standardInputIsTerminal()) {
        printError(tablesWithDataText(tables) + " Terminál nélkül ehhez a --force kapcsoló kell; " +
                   std::string(kNothingDone));
        return false;
    }
    if (confirmed("Figyelem: " + tablesWithDataText(tables) + "\nFolytatja? [i/N] ")) return true;
    printError(kNothingDone);
    return false;
}

int runBatch(const Invocation& invocation) {
    ConnectionOptions connection = invocation.connection.options;
    AccountOptions account = invocation.account;
    if (invocation.connection.askForPassword) {
        const std::optional<std::string> password = readSecret(kPasswordPrompt);
        if (!password) {
            printError(kNoPassword);
            return kExitFailed;
        }
        connection.password = *password;
    }
    if (invocation.askForAccountPassword) {
        account.password = readSecret(kAccountPasswordPrompt);
        if (!account.password) {
            printError(kNoPassword);
            return kExitFailed;
        }
    }
    try {
        Connection server(defaultClientLibraryNames(), std::move(connection));
        Query query(server);
        if (!dataMayBeDropped(query, invocation.force)) return kExitFailed;
        PrintingProgress progress;
        runCreation(query, progress, account, invocation.backup);
        return kExitDone;
    } catch (const std::exception& error) {
        printError(error.what());
        return kExitFailed;
    }
}

// Read-only: no lock, no account password asked for, nothing that lasts.
int runCheck(const Invocation& invocation) {
    ConnectionOptions connection = invocation.connection.options;
    if (invocation.connection.askForPassword) {
        const std::optional<std::string> password = readSecret(kPasswordPrompt);
        if (!password) {
            printError(kNoPassword);
            return kExitFailed;
        }
        connection.password = *password;
    }
    try {
        Connection server(defaultClientLibraryNames(), std::move(connection));
        Query query(server);
        const CheckReport report = checkDatabase(query, invocation.account);
        for (const std::string& line : report.lines) write(stdout, line + "\n");
        return report.matches ? kExitDone : kExitFailed;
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
        write(stdout, helpText());
        return kExitDone;
    case Mode::Version:
        write(stdout, versionText());
        return kExitDone;
    case Mode::UsageError:
        printError(invocation.usageError);
        write(stderr, usageHint() + "\n");
        return kExitUsage;
    case Mode::PrintSql:
        write(stdout, creationScript(invocation.account));
        return kExitDone;
    case Mode::Batch:
        return runBatch(invocation);
    case Mode::Check:
        return runCheck(invocation);
    case Mode::Window:
        break;
    }
    printError("az ablakos futás nem ide tartozik");
    return kExitUsage;
}

}  // namespace parceldb::cli
