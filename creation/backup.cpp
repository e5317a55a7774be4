/*
 * Keeps the user's tables before a run drops them, by moving them into a separate database or
 * writing them to a script file. lockAndKeep finds the tables, locks them, looks for user data and
 * then picks the way: a set emptyKept_ means a move, an unset one a file. The members locked_,
 * standIns_ and emptyKept_ record what the session still holds, and unlock() or the destructor
 * gives it back. The expected order is removeLeftovers, lockAndKeep, the drops, unlock, and
 * exportKeptCopy once the new tables exist.
 */
#include "creation/backup.h"

#include <mysqld_error.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <system_error>

#include "connection/database_error.h"
#include "connection/one_line.h"
#include "connection/text_encoding.h"
#include "creation/backup_file.h"
#include "creation/backup_script.h"
#include "creation/kept_copies.h"
#include "creation/schema_statements.h"
#include "creation/sql_quoting.h"
#include "creation/table_inspection.h"

namespace parceldb {
namespace {

constexpr std::string_view kUnlockTables = "UNLOCK TABLES";
constexpr std::string_view kServer = "SELECT @@hostname, @@port";
constexpr std::string_view kSubfolder = "/parceldb-create/backups";

// Only letters, digits, dots and hyphens of the server's name go into a file name.
std::string fileNamePart(std::string_view text) {
    std::string part;
    for (char c : text) {
        // The test goes byte by byte, so "db 1/x" becomes "db_1_x" and a two-byte UTF-8 letter
        // becomes two underscores.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        part += plain ? c : '_';
    }
    return part.empty() ? "kiszolgalo" : part;
}

// Tables exactly as a run leaves them hold nothing of the user's.
bool holdUserData(StatementExecutor& executor) {
    std::string waitingFor;
    const TablesInspection inspection = inspectTables(executor, RowCounting::upToTwo, waitingFor);
    return std::any_of(inspection.tables.begin(), inspection.tables.end(),
                       [&inspection](const TableState& state) { return inspection.holdsUserData(state); });
}

struct ServerName {
    std::string host, port;
};

ServerName serverName(StatementExecutor& executor) {
    ServerName server;
    eachRow(executor, kServer, [&server](ResultRow row) {
        server.host = valueText(row[0]);
        server.port = valueText(row[1]);
    });
    return server;
}

// parceldb-HOST[-PORT]-DATE-TIME.sql
std::string backupFileName(const ServerName& server) {
    std::string name = "parceldb-" + fileNamePart(server.host);
    // A port of 0 is left out of the name: host db1 with port 3306 starts "parceldb-db1-3306-",
    // with port 0 just "parceldb-db1-".
    if (server.port != "0") name += "-" + server.port;
    return name + "-" + localTime("%Y%m%d-%H%M%S") + ".sql";
}

// A comment line of the script ends at the first line break; none may hide in what it quotes.
std::string commentText(std::string_view text) {
    std::string comment(text);
    for (char& c : comment) {
        // Without the cast, the bytes of accented UTF-8 letters would be negative where char is
        // signed, and would turn into question marks too.
        if (static_cast<unsigned char>(c) < ' ') c = '?';
    }
    return comment;
}

}  // namespace

std::optional<std::string> defaultBackupFolder(
    const std::function<std::optional<std::string>(std::string_view)>& environment) {
    const std::optional<std::string> dataHome = environment("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, and the home folder is used instead.
    if (dataHome && dataHome->starts_with('/')) return *dataHome + std::string(kSubfolder);
    std::optional<std::string> home = environment("HOME");
    if (!home || home->empty()) {
        const passwd* entry = getpwuid(getuid());
        if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::nullopt;
        home = entry->pw_dir;
    }
    return *home + "/.local/share" + std::string(kSubfolder);
}

std::string keptTablesText(const KeptTables& kept) {
    if (kept.way == KeptTables::Way::Database) return keptInDatabaseText(kept.where);
    return backupWrittenText(kept.where) + " (ez a bejelentkezés nem hozhat létre adatbázist a táblák félretételéhez, "
                                           "ezért fájlba kerültek)";
}

std::string backupWrittenText(std::string_view path) { return "A táblák biztonsági mentése: " + localToUtf8(path); }

std::string leftoversRemovedText(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += std::string(text.empty() ? "" : "\n") + "Egy korábbi, félbeszakadt biztonsági mentés ideiglenes "
                "fájlja törölve: " + localToUtf8(path);
    }
    return text;
}

std::string backupFailedText(std::string_view path, std::string_view reason) {
    return "A táblák biztonsági mentése nem sikerült (" + localToUtf8(path) + "): " + std::string(reason) +
           ". Egyetlen tábla sem törlődött.";
}

std::string exportFailedText(std::string_view path, std::string_view reason, std::string_view database) {
    return "A félretett táblák fájlba mentése nem sikerült (" + localToUtf8(path) + "): " + std::string(reason) +
           ". Az új táblák elkészültek; a régiek megvannak a „" + std::string(database) + "” adatbázisban.";
}

BackupBeforeDrops::BackupBeforeDrops(StatementExecutor& executor, BackupOptions options)
    : executor_(executor), options_(std::move(options)) {}

BackupBeforeDrops::~BackupBeforeDrops() {
    giveBackQuietly();
    dropEmptyKeptDatabase();
}

std::optional<KeptTables> BackupBeforeDrops::lockAndKeep(WaitListener& waits) {
    if (!options_.folder) return std::nullopt;
    // Remembered for giveBackQuietly, which the destructor also calls, so the listener must
    // outlive this object once tables are locked.
    waits_ = &waits;
    const std::vector<std::string> found = tablesFound(waits);
    if (found.empty()) return std::nullopt;
    const std::vector<std::string> existing = inCreationOrder(found);
    if (!lockWithKeptDatabaseReady(existing, waits)) return std::nullopt;
    if (!emptyKept_) return writeFile(existing);
    return moveIntoKept(existing, waits);
}

std::vector<std::string> BackupBeforeDrops::tablesFound(WaitListener& waits) {
    const std::string names = elevenNameLiterals();
    std::vector<std::string> found;
    const WaitScope scope(waits, databaseWait());
    // Runs before any lock is taken or database made, so a refusal here leaves nothing to give
    // back.
    refuseWhatCannotMove(executor_);
    eachRow(executor_,
            "SELECT table_name FROM information_schema.tables WHERE table_schema = 'parceldb' "
            "AND table_type <> 'VIEW' AND table_name IN (" + names + ")",
            [&found](ResultRow row) { found.push_back(valueText(row[0])); });
    return found;
}

std::vector<std::string> BackupBeforeDrops::inCreationOrder(const std::vector<std::string>& found) {
    std::vector<std::string> existing;
    for (const TableStatements& statements : tableStatements()) {
        if (std::find(found.begin(), found.end(), statements.name) != found.end()) existing.emplace_back(statements.name);
    }
    return existing;
}

// Makes at most two passes. If the first look finds user data, the second pass locks and looks
// again, because other sessions could write while the locks were gone. True with emptyKept_ set
// leads to a move; true without it means no database could be made, and leads to a file. If the
// second look finds nothing, the result is false and the new database stays in emptyKept_ until
// unlock() or the destructor removes it.
bool BackupBeforeDrops::lockWithKeptDatabaseReady(const std::vector<std::string>& existing, WaitListener& waits) {
    // A database cannot be made under LOCK TABLES: when the tables turn out
    // to hold the user's data, the locks go, the kept database is made, and
    // the tables are locked and looked at once more.
    bool mayMakeDatabase = true;
    for (;;) {
        if (!lockAndLook(existing, waits)) return false;
        if (emptyKept_ || !mayMakeDatabase) return true;
        giveBackQuietly();
        const WaitScope scope(waits, databaseWait());
        emptyKept_ = createKeptDatabase(executor_);
        mayMakeDatabase = emptyKept_.has_value();
    }
}

KeptTables BackupBeforeDrops::moveIntoKept(const std::vector<std::string>& existing, WaitListener& waits) {
    const std::string kept = *emptyKept_;
    moveIntoKeptDatabase(executor_, kept, existing, locked_, waits);
    // The state changes only after the move has returned. If it throws, emptyKept_ still names the
    // database and the destructor tries to remove it. Clearing locked_ stops unlock() from sending
    // another UNLOCK TABLES.
    kept_ = kept;
    moved_ = existing;
    emptyKept_.reset();
    locked_ = false;
    return KeptTables{KeptTables::Way::Database, kept};
}

bool BackupBeforeDrops::lockAndLook(const std::vector<std::string>& existing, WaitListener& waits) {
    lockTables(existing, waits);
    // Under the run's own write locks nothing but the server can hold the
    // statements up; without them, any table of the database can.
    const WaitScope scope(waits, locked_ ? serverWait() : databaseWait());
    // The look comes after the locks, so no other session can change the answer while they last.
    // Without table locks it holds just for the moment of reading.
    putStandIns(existing);
    return holdUserData(executor_);
}

void BackupBeforeDrops::lockTables(const std::vector<std::string>& existing, WaitListener& waits) {
    // All at once when no other session holds any of them; otherwise the
    // lock grows one table at a time, so that a wait for a table that
    // another session holds names that table.
    std::optional<WaitScope> scope;
    scope.emplace(waits, databaseWait());
    try {
        if (options_.withoutTableLocks || lockAllAtOnce(existing)) return;
        std::string lockList;
        for (const std::string& name : existing) {
            // LOCK TABLES releases the locks the session already has, so each round must name the
            // earlier tables again: first "a WRITE", then "a WRITE, b WRITE". Sending b alone
            // would let go of a.
            lockList += (lockList.empty() ? "" : ", ") + inParceldb(name) + " WRITE";
            scope.reset();
            scope.emplace(waits, tableWait(name));
            execute(executor_, "LOCK TABLES " + lockList);
            locked_ = true;
        }
    } catch (const DatabaseError& error) {
        // A table another session holds is named by the run; a table that
        // cannot even be opened cannot be kept, and so is not dropped.
        if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT || error.connectionLost()) throw;
        throw DatabaseError(error.errorNumber(), backupFailedText(*options_.folder, error.what()));
    }
}

void BackupBeforeDrops::putStandIns(const std::vector<std::string>& existing) {
    // Without locks, the drop of a missing table is not refused, so nothing needs to stand in for
    // it.
    if (!locked_) return;
    for (const TableStatements& statements : tableStatements()) {
        if (std::find(existing.begin(), existing.end(), statements.name) != existing.end()) continue;
        execute(executor_, "CREATE TEMPORARY TABLE " + inParceldb(statements.name) + " (`standIn` int)");
        standIns_.emplace_back(statements.name);
    }
}

std::string BackupBeforeDrops::writeScriptFile(const std::string& database, const std::vector<std::string>& tables,
                                               const ScriptProgress& progress, std::string& path) {
    // The caller's path is the bare folder until the server's name has been read, then the full
    // file path. An error message built from it names as much as was known when the failure came.
    path = *options_.folder;
    const ServerName server = serverName(executor_);
    const std::string name = backupFileName(server);
    path += "/" + name;
    BackupFile file(*options_.folder, name);
    // The host name and path go through commentText because a line break in either would end the
    // comment, and mariadb would run the rest as a statement on restoring.
    file.write("-- parceldb-create: a „parceldb” adatbázis táblái a törlésük előtt\n"
               "-- Kiszolgáló: " + commentText(server.host) + ", idő: " + localTime("%Y-%m-%d %H:%M:%S") + "\n"
               "-- Visszaállítás: mariadb < " + commentText(file.path()) + "\n");
    writeScript(executor_, file, database, tables, progress);
    file.write("\n-- A mentés teljes.\n");
    // Reached only when the tables and the closing line have been written; an exception on the way
    // skips it.
    file.commit();
    return file.path();
}

std::optional<KeptTables> BackupBeforeDrops::writeFile(const std::vector<std::string>& existing) {
    std::string path = *options_.folder;
    try {
        // Evaluated inside the try, so path already holds what writeScriptFile stored in it when a
        // handler below builds its message.
        return KeptTables{KeptTables::Way::File, writeScriptFile("parceldb", existing, {}, path)};
    } catch (const DatabaseError& error) {
        throw DatabaseError(error.errorNumber(), backupFailedText(path, error.what()));
    } catch (const std::system_error& error) {
        // Failures of the file system or of text conversion carry no server error number, so 0 is
        // passed. Callers thus have a single exception type to handle for these failures.
        throw DatabaseError(0, backupFailedText(path, error.code().message()));
    } catch (const std::invalid_argument& error) {
        throw DatabaseError(0, backupFailedText(path, error.what()));
    }
}

std::optional<std::string> BackupBeforeDrops::exportKeptCopy(const ScriptProgress& progress) {
    // kept_ is set by a completed move alone, so tables already written to a file are not written
    // twice. It also implies that a folder was given, since lockAndKeep stops early without one.
    if (!kept_ || !options_.exportKeptCopy) return std::nullopt;
    std::string path = *options_.folder;
    try {
        return writeScriptFile(*kept_, moved_, progress, path);
    } catch (const DatabaseError& error) {
        throw DatabaseError(error.errorNumber(), exportFailedText(path, error.what(), *kept_));
    } catch (const std::system_error& error) {
        throw DatabaseError(0, exportFailedText(path, error.code().message(), *kept_));
    } catch (const std::invalid_argument& error) {
        throw DatabaseError(0, exportFailedText(path, error.what(), *kept_));
    }
}

bool BackupBeforeDrops::lockAllAtOnce(const std::vector<std::string>& tables) {
    std::string lockList;
    for (const std::string& name : tables) lockList += (lockList.empty() ? "" : ", ") + inParceldb(name) + " WRITE";
    try {
        // NOWAIT makes the server answer at once with the lock wait error if a table is held, and
        // that becomes false here. Other errors pass on to lockTables, which turns them into the
        // backup failure text.
        execute(executor_, "LOCK TABLES " + lockList + " NOWAIT");
    } catch (const DatabaseError& error) {
        if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) return false;
        throw;
    }
    locked_ = true;
    return true;
}

std::vector<std::string> BackupBeforeDrops::removeLeftovers() {
    if (!options_.folder) return {};
    return removeLeftoverTemporaryFiles(*options_.folder);
}

void BackupBeforeDrops::unlock(WaitListener& waits) {
    const WaitScope scope(waits, serverWait());
    if (locked_) {
        execute(executor_, kUnlockTables);
        locked_ = false;
        standIns_.clear();  // the drops have removed them
    }
    // Made for rows that were gone by the time the tables were locked.
    dropEmptyKeptDatabase();
}

void BackupBeforeDrops::dropEmptyKeptDatabase() {
    if (!emptyKept_) return;
    dropEmptyKeptDatabaseQuietly(executor_, *emptyKept_);
    // Cleared whether or not the quiet drop worked, so a later call, such as the destructor's
    // after unlock(), does not try again.
    emptyKept_.reset();
}

// On the way out of a failed run: the session may live on (the window keeps
// its connection), so it must not keep the tables locked, stand-ins in the
// way. Should this fail too, the run's first failure is the one reported.
void BackupBeforeDrops::giveBackQuietly() {
    try {
        std::optional<WaitScope> scope;
        // A wait is declared only if there is something to send. waits_ is still null when
        // lockAndKeep has not got as far as looking for tables.
        if (waits_ && (locked_ || !standIns_.empty())) scope.emplace(*waits_, serverWait());
        for (const std::string& standIn : standIns_) {
            // TEMPORARY is essential. After a move the list is not cleared, so this can run from
            // the destructor when new permanent tables of the same names exist; a plain DROP TABLE
            // could remove those.
            execute(executor_, "DROP TEMPORARY TABLE IF EXISTS " + inParceldb(standIn));
        }
        standIns_.clear();
        if (locked_) execute(executor_, kUnlockTables);
    } catch (...) {
    }
    locked_ = false;
}

}  // namespace parceldb
