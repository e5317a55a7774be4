#include "creation/backup.h"

#include <mysqld_error.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <system_error>

#include "connection/connection_settings.h"
#include "connection/database_error.h"
#include "connection/text_encoding.h"
#include "creation/backup_file.h"
#include "creation/backup_script.h"
#include "creation/schema_statements.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

constexpr std::string_view kUnlockTables = "UNLOCK TABLES";
constexpr std::string_view kResultsInUtf8 = "SET SESSION character_set_results = utf8mb4";
constexpr std::string_view kServerAndZone = "SELECT @@hostname, @@port, @@session.time_zone";
constexpr std::string_view kSubfolder = "/parceldb-create/backups";

// What mariadb-dump also sets for its restore: the file's own character set,
// no checks that a restore in table order would trip over, and a SQL mode in
// which an ID of 0 stays 0 and zero dates go in.
constexpr std::string_view kScriptSettings =
    "/*!40101 SET NAMES utf8mb4 */;\n"
    "/*!40014 SET UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET FOREIGN_KEY_CHECKS=0 */;\n"
    "/*!40101 SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
    "/*!40111 SET SQL_NOTES=0 */;\n"
    "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`;\n"
    "USE `parceldb`;\n";

void execute(StatementExecutor& executor, std::string_view sql) {
    const std::array<std::string_view, 1> lines{sql};
    executor.execute(lines);
}

void eachRow(StatementExecutor& executor, std::string_view sql, const RowHandler& handler) {
    const std::array<std::string_view, 1> lines{sql};
    executor.selectRows(lines, handler);
}

std::string text(const std::optional<std::string_view>& value) { return value ? std::string(*value) : std::string(); }

// Only letters, digits, dots and hyphens of the server's name go into a file name.
std::string fileNamePart(std::string_view text) {
    std::string part;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        part += plain ? c : '_';
    }
    return part.empty() ? "kiszolgalo" : part;
}

// A comment line of the script ends at the first line break; none may hide in what it quotes.
std::string commentText(std::string_view text) {
    std::string comment(text);
    for (char& c : comment) {
        if (static_cast<unsigned char>(c) < ' ') c = '?';
    }
    return comment;
}

std::string localTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}

}  // namespace

std::optional<std::string> defaultBackupFolder(
    const std::function<std::optional<std::string>(std::string_view)>& environment) {
    const std::optional<std::string> dataHome = environment("XDG_DATA_HOME");
    if (dataHome && dataHome->starts_with('/')) return *dataHome + std::string(kSubfolder);
    std::optional<std::string> home = environment("HOME");
    if (!home || home->empty()) {
        const passwd* entry = getpwuid(getuid());
        if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::nullopt;
        home = entry->pw_dir;
    }
    return *home + "/.local/share" + std::string(kSubfolder);
}

std::string backupWrittenText(std::string_view path) { return "A táblák biztonsági mentése: " + localToUtf8(path); }

std::string backupFailedText(std::string_view path, std::string_view reason) {
    return "A táblák biztonsági mentése nem sikerült (" + localToUtf8(path) + "): " + std::string(reason) +
           ". Egyetlen tábla sem törlődött.";
}

BackupBeforeDrops::BackupBeforeDrops(StatementExecutor& executor, BackupOptions options)
    : executor_(executor), options_(std::move(options)) {}

BackupBeforeDrops::~BackupBeforeDrops() { giveBackQuietly(); }

std::optional<std::string> BackupBeforeDrops::lockAndKeep(WaitListener& waits) {
    if (!options_.folder) return std::nullopt;
    waits_ = &waits;
    std::string names;
    for (const TableStatements& statements : kTableStatements) {
        names += (names.empty() ? "" : ",") + stringLiteral(statements.name);
    }
    std::vector<std::string> found;
    std::optional<WaitScope> scope;
    scope.emplace(waits, databaseWait());
    eachRow(executor_,
            "SELECT table_name FROM information_schema.tables WHERE table_schema = 'parceldb' "
            "AND table_type = 'BASE TABLE' AND table_name IN (" + names + ")",
            [&found](ResultRow row) { found.push_back(text(row[0])); });
    if (found.empty()) return std::nullopt;

    // In creation order; the lock grows one table at a time, so that a wait
    // for a table that another session holds names that table.
    std::vector<std::string> existing;
    std::string lockList;
    try {
        for (const TableStatements& statements : kTableStatements) {
            if (std::find(found.begin(), found.end(), statements.name) == found.end()) continue;
            existing.emplace_back(statements.name);
            lockList += (lockList.empty() ? "" : ", ") + inParceldb(statements.name) + " WRITE";
            scope.reset();
            scope.emplace(waits, tableWait(statements.name));
            execute(executor_, "LOCK TABLES " + lockList);
            locked_ = true;
        }
    } catch (const DatabaseError& error) {
        // A table another session holds is named by the run; a table that
        // cannot even be opened cannot be kept, and so is not dropped.
        if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT || error.connectionLost()) throw;
        throw DatabaseError(error.errorNumber(), backupFailedText(*options_.folder, error.what()));
    }
    // Under the run's own write locks nothing but the server can hold the statements up.
    scope.reset();
    scope.emplace(waits, serverWait());
    for (const TableStatements& statements : kTableStatements) {
        if (std::find(existing.begin(), existing.end(), statements.name) != existing.end()) continue;
        execute(executor_, "CREATE TEMPORARY TABLE " + inParceldb(statements.name) + " (`standIn` int)");
        standIns_.emplace_back(statements.name);
    }

    std::string path = *options_.folder;
    try {
        bool anyRows = false;
        for (const std::string& name : existing) {
            if (executor_.selectValue(std::array<std::string_view, 1>{"SELECT 1 FROM " + inParceldb(name) + " LIMIT 1"})) {
                anyRows = true;
                break;
            }
        }
        if (!anyRows) return std::nullopt;
        std::array<std::string, 3> server;
        eachRow(executor_, kServerAndZone, [&server](ResultRow row) {
            for (std::size_t at = 0; at < server.size(); ++at) server[at] = text(row[at]);
        });
        std::string name = "parceldb-" + fileNamePart(server[0]);
        if (server[1] != "0") name += "-" + server[1];
        name += "-" + localTime("%Y%m%d-%H%M%S") + ".sql";
        path += "/" + name;
        BackupFile file(*options_.folder, name);
        file.write("-- parceldb-create: a „parceldb” adatbázis táblái a törlésük előtt\n"
                   "-- Kiszolgáló: " + commentText(server[0]) + ", idő: " + localTime("%Y-%m-%d %H:%M:%S") + "\n"
                   "-- Visszaállítás: mariadb < " + commentText(file.path()) + "\n");
        file.write(kScriptSettings);
        file.write("/*!40103 SET TIME_ZONE=" + stringLiteral(server[2]) + " */;\n");
        execute(executor_, kResultsInUtf8);
        resultsInUtf8_ = true;
        for (const std::string& tableName : existing) writeTable(executor_, file, tableName);
        execute(executor_, "SET SESSION character_set_results = " + std::string(kConnectionSettings.characterSet));
        resultsInUtf8_ = false;
        file.write("\n-- A mentés teljes.\n");
        file.commit();
        return file.path();
    } catch (const DatabaseError& error) {
        throw DatabaseError(error.errorNumber(), backupFailedText(path, error.what()));
    } catch (const std::system_error& error) {
        throw DatabaseError(0, backupFailedText(path, error.code().message()));
    } catch (const std::invalid_argument& error) {
        throw DatabaseError(0, backupFailedText(path, error.what()));
    }
}

void BackupBeforeDrops::unlock(WaitListener& waits) {
    if (!locked_) return;
    const WaitScope scope(waits, serverWait());
    execute(executor_, kUnlockTables);
    locked_ = false;
    standIns_.clear();  // the drops have removed them
}

// On the way out of a failed run: the session may live on (the window keeps
// its connection), so it must not keep the tables locked, stand-ins in the
// way, or results in a character set the connection does not read. Should
// this fail too, the run's first failure is the one reported.
void BackupBeforeDrops::giveBackQuietly() {
    try {
        std::optional<WaitScope> scope;
        if (waits_ && (locked_ || resultsInUtf8_ || !standIns_.empty())) scope.emplace(*waits_, serverWait());
        for (const std::string& standIn : standIns_) {
            execute(executor_, "DROP TEMPORARY TABLE IF EXISTS " + inParceldb(standIn));
        }
        standIns_.clear();
        if (resultsInUtf8_) {
            execute(executor_, "SET SESSION character_set_results = " + std::string(kConnectionSettings.characterSet));
        }
        if (locked_) execute(executor_, kUnlockTables);
    } catch (...) {
    }
    locked_ = false;
}

}  // namespace parceldb
