#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/statement.h"
#include "creation/backup_script.h"
#include "creation/wait_subject.h"

namespace parceldb {

// Where a run keeps the rows it is about to drop; no folder: nothing is kept.
struct BackupOptions {
    std::optional<std::string> folder;
    // On a Galera node, which does not support LOCK TABLES: the tables are
    // kept as they are read, and what is written to them after that is lost.
    bool withoutTableLocks = false;
    // The folder was named by the user (--backup-dir, backup-dir in an
    // option file), not the default one: tables moved into a kept database
    // are also exported into a file there once the new tables are made.
    bool exportKeptCopy = false;
};

// $XDG_DATA_HOME/parceldb-create/backups, or ~/.local/share/parceldb-create/backups
// (the home folder from $HOME, else from the password database); nothing when
// no home folder is known.
std::optional<std::string> defaultBackupFolder(
    const std::function<std::optional<std::string>(std::string_view)>& environment);

// Where a run kept the tables it was about to drop: moved into a kept
// database of its own, or, for a login that may not create one, written
// into a file.
struct KeptTables {
    enum class Way { Database, File };
    Way way;
    std::string where;  // the database's name, or the file's path
};
// The line the user sees about where the tables are.
std::string keptTablesText(const KeptTables& kept);

// The line the user sees about the file, and the text that ends a run whose
// backup could not be written whole (then no table has been dropped).
std::string backupWrittenText(std::string_view path);
std::string backupFailedText(std::string_view path, std::string_view reason);
// The text that ends a run whose export of the kept copy failed: the new
// tables are made, and the kept ones are whole in `database`.
std::string exportFailedText(std::string_view path, std::string_view reason, std::string_view database);
// What the progress of the export is shown as.
inline constexpr std::string_view kExportWork = "A félretett táblák mentése fájlba";
// One line for each temporary file of an earlier backup, killed before it was
// done, that a run removed from the folder.
std::string leftoversRemovedText(const std::vector<std::string>& paths);

// Brackets the run's drops. Before the first drop it write-locks those of the
// eleven tables that exist (any kind of table but a view: system-versioned,
// partitioned, of any engine), so that no other session's write falls between
// the keeping and the drop. When any of them holds the user's data, it moves
// every one of them into a kept database of the run's own (see
// kept_copies.h) under those locks and gives the locks back: the drops then
// find nothing. What a move cannot take exactly is refused before anything
// changes. A login that may not create a database gets a script instead,
// written before the drops, that `mariadb` restores byte for byte, and the
// locks stay until the last drop. A table that does not exist cannot be
// locked, and its drop under the locks would be refused: a temporary table
// of the session stands in for it until its drop removes it. On a failure
// everything it holds is given back when it goes out of scope, and a kept
// database it made is removed while it holds nothing.
class BackupBeforeDrops {
public:
    BackupBeforeDrops(StatementExecutor& executor, BackupOptions options);
    ~BackupBeforeDrops();
    BackupBeforeDrops(const BackupBeforeDrops&) = delete;
    BackupBeforeDrops& operator=(const BackupBeforeDrops&) = delete;

    // Returns where the tables were kept, or nothing when no table held the
    // user's data or no keeping is wanted. Each statement is declared to
    // `waits` with what it waits for: the table it locks, or the database.
    // A failure to read or write the file throws DatabaseError with
    // backupFailedText, and nothing has been dropped.
    std::optional<KeptTables> lockAndKeep(WaitListener& waits);
    // After the last drop.
    void unlock(WaitListener& waits);
    // After the new tables are made, outside any lock: when the tables were
    // moved into a kept database and the folder was given (exportKeptCopy),
    // writes them, as read from the kept database, into a file there that
    // restores them into parceldb; returns its path. Otherwise nothing.
    // Throws DatabaseError with exportFailedText.
    std::optional<std::string> exportKeptCopy(const ScriptProgress& progress);
    // Before lockAndKeep: removes the temporary files that earlier backups,
    // killed before they were done, left in the folder; returns their paths.
    std::vector<std::string> removeLeftovers();

private:
    // Those of the eleven that are tables (of any kind but a view), once
    // nothing in the way of moving them has been found; and those in creation order.
    std::vector<std::string> tablesFound(WaitListener& waits);
    static std::vector<std::string> inCreationOrder(const std::vector<std::string>& found);
    // Locks `existing` and looks at them; when they hold the user's data,
    // also makes the kept database first, where the login may. False when
    // they hold nothing of the user's.
    bool lockWithKeptDatabaseReady(const std::vector<std::string>& existing, WaitListener& waits);
    // Moves `existing`, locked, into the kept database made for them.
    KeptTables moveIntoKept(const std::vector<std::string>& existing, WaitListener& waits);
    // LOCK TABLES … NOWAIT: false when another session holds one of them.
    bool lockAllAtOnce(const std::vector<std::string>& tables);
    // Locks `existing` (unless without table locks) and puts stand-ins in
    // for the others; true when one of them holds the user's data.
    bool lockAndLook(const std::vector<std::string>& existing, WaitListener& waits);
    void lockTables(const std::vector<std::string>& existing, WaitListener& waits);
    // Under the locks, for those of the eleven that do not exist.
    void putStandIns(const std::vector<std::string>& existing);
    std::optional<KeptTables> writeFile(const std::vector<std::string>& existing);
    // Writes `tables` of `database` into a new file of the folder; returns
    // its path, and the path it was to have through `path` when it fails.
    std::string writeScriptFile(const std::string& database, const std::vector<std::string>& tables,
                                const ScriptProgress& progress, std::string& path);
    void giveBackQuietly();
    void dropEmptyKeptDatabase();

    StatementExecutor& executor_;
    BackupOptions options_;
    WaitListener* waits_ = nullptr;
    bool locked_ = false;
    std::vector<std::string> standIns_;
    // A kept database made for this run that holds nothing (yet).
    std::optional<std::string> emptyKept_;
    // The kept database the tables were moved into, and those tables.
    std::optional<std::string> kept_;
    std::vector<std::string> moved_;
};

}  // namespace parceldb
