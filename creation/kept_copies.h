#pragma once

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
    std::string name;        // UTF-8
    std::string statement;   // in `characterSet`
    std::string sqlMode;
    std::string characterSet;
    std::string collation;
};

// Moves `tables` (names among the eleven) from parceldb into `kept`. With
// `underTableLocks` the session holds LOCK TABLES … WRITE on each of them:
// each moves with ALTER TABLE … RENAME, its triggers dropped first, and the
// locks are given back afterwards (they no longer name a table). Without, the
// triggers are dropped, all tables move in one RENAME TABLE statement, and the
// triggers are made again. Either way each trigger is made again on its kept
// table exactly as it was: statement, sql_mode, character set, collation,
// order. A failure before the last table moved puts everything back
// as far as the server lets it, then passes the failure on.
void moveIntoKeptDatabase(StatementExecutor& executor, const std::string& kept, const std::vector<std::string>& tables,
                          bool underTableLocks, WaitListener& waits);

// The CREATE TRIGGER statement `statement` with its trigger's and its table's
// names no longer qualified by a database, everything else byte for byte, so
// that it makes the same trigger in the session's current database.
std::string withoutDatabaseQualifiers(std::string_view statement);

}  // namespace parceldb
