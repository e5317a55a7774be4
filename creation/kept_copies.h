#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/statement.h"
#include "creation/wait_subject.h"

namespace parceldb {

// A kept copy is a database of its own, named kKeptDatabasePrefix followed by
// the local time of the run (and a number when that name is taken), whose
// comment starts with kKeptDatabaseMarker: no other database is ever taken
// for one.
inline constexpr std::string_view kKeptDatabasePrefix = "parceldb_kept_";
inline constexpr std::string_view kKeptDatabaseMarker = "parceldb-create kept copy;";

// One kept copy as --list-kept shows it.
struct KeptCopy {
    std::string name;
    std::string madeBy;  // the login, as the marker says
    std::string madeAt;  // the server's time, as the marker says
    std::vector<std::pair<std::string, std::uint64_t>> tableRows;  // each table and its rows, by name
    std::uint64_t bytesOnDisk = 0;  // data and indexes, as the server reports them
};

// Reads only: the kept copies of the server, oldest first (their rows counted).
std::vector<KeptCopy> listKeptCopies(StatementExecutor& executor);
// The lines --list-kept prints, one for each kept copy, or one that says there is none.
std::vector<std::string> keptCopiesLines(const std::vector<KeptCopy>& copies);

// Removes the kept copy `name`; throws DatabaseError (error number 0)
// naming it, with nothing removed, when no database of that name carries
// the marker.
void dropKeptCopy(StatementExecutor& executor, const std::string& name);

// The names of the kept copies of the server, oldest first.
std::vector<std::string> keptCopyNames(StatementExecutor& executor);

// How many kept copies the server holds, and their size on disk.
struct KeptCopiesTotal {
    std::uint64_t copies = 0;
    std::uint64_t bytesOnDisk = 0;
};
KeptCopiesTotal keptCopiesTotal(StatementExecutor& executor);
// The one line every completed run shows about them.
std::string keptCopiesTotalText(const KeptCopiesTotal& total);
// Removes the oldest kept copies beyond the newest `keep`; returns their names.
std::vector<std::string> retireOldestKeptCopies(StatementExecutor& executor, std::size_t keep);

// Puts the kept copy `kept` back, in one RENAME TABLE: the tables `current`
// (of the eleven, in parceldb) go into a new kept copy, whose name it
// returns (nothing when `current` is empty), and `comingBack` (of `kept`)
// come into parceldb. The triggers of both go with their tables, as
// moveIntoKeptDatabase moves them. `kept` is removed once it holds nothing.
// A failure puts everything back as far as the server lets it, then is
// passed on; a login that may not create a database is refused first, with
// nothing changed (DatabaseError, error number 0).
std::optional<std::string> swapWithKeptCopy(StatementExecutor& executor, const std::string& kept,
                                            const std::vector<std::string>& current,
                                            const std::vector<std::string>& comingBack);

// The statements that make a kept database and move tables into it.
std::string createKeptDatabaseStatement(std::string_view name, std::string_view characterSet, std::string_view collation,
                                        std::string_view login, std::string_view time);
std::string moveUnderLocksStatement(std::string_view table, std::string_view kept);
std::string renameTablesStatement(std::string_view from, std::string_view to, const std::vector<std::string>& tables);

// Now, in local time, as strftime writes `format`: for the names of kept
// copies and of backup files.
std::string localTime(const char* format);

// The line a run shows once the tables are kept in `database`.
std::string keptInDatabaseText(std::string_view database);

// Reads only. Throws DatabaseError (error number 0) naming the first of the
// eleven names that a move into another database cannot take exactly: a
// view, a MERGE table. Nothing has changed then. (A table that a foreign key
// from outside the eleven refers to is refused earlier, by the run's checks.)
void refuseWhatCannotMove(StatementExecutor& executor);

// Makes an empty kept database with parceldb's character set and collation;
// returns its name, or nothing when the login may not create a database.
// Throws DatabaseError for any other failure.
std::optional<std::string> createKeptDatabase(StatementExecutor& executor);
// Removes a kept database that holds nothing; quietly, on the way out of a failure.
void dropEmptyKeptDatabaseQuietly(StatementExecutor& executor, const std::string& database);

// One trigger as the server keeps it: its statement in the bytes of the
// character set it was made with, and the session it was made under.
struct TriggerDefinition {
    std::string table;
    std::string name;        // UTF-8
    std::string statement;   // in `characterSet`
    std::string sqlMode;
    std::string characterSet;
    std::string collation;
};

// Moves `tables` (names among the eleven) from parceldb into `kept`. With
// `underTableLocks` the session holds LOCK TABLES … WRITE on each of them:
// a table with triggers moves with ALTER TABLE … RENAME under them, its
// triggers dropped first; then the locks are given back (they would name
// tables no longer there), and the other tables move in one RENAME TABLE,
// which takes them all or none (one statement instead of one ALTER TABLE a
// table: each such statement costs the server a synced write of its own).
// Without locks (a Galera node), the triggers are dropped and all tables move
// in one RENAME TABLE. Either way each trigger is made again on its kept
// table exactly as it was: statement, sql_mode, character set, collation,
// order. A failure before the last table moved puts everything back as far
// as the server lets it, then passes the failure on.
void moveIntoKeptDatabase(StatementExecutor& executor, const std::string& kept, const std::vector<std::string>& tables,
                          bool underTableLocks, WaitListener& waits);

// The CREATE TRIGGER statement `statement` with its trigger's and its table's
// names no longer qualified by a database, everything else byte for byte, so
// that it makes the same trigger in the session's current database.
std::string withoutDatabaseQualifiers(std::string_view statement);

}  // namespace parceldb
