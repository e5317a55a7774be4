/*
 * Sets the tables of `parceldb` aside by renaming them into a separate, marked database, and
 * lists, totals, drops and swaps back such copies. The server refuses to rename a table into
 * another database while it has triggers, so a move reads the triggers, drops them, renames the
 * tables and makes the triggers again at the destination. The session is shared state: handling
 * triggers changes its character sets, SQL mode and current database, and the moves set these back
 * through sessionAsRun and USE. When the server refuses a step, the move is undone as far as
 * possible and the first error is rethrown.
 */
#include "creation/kept_copies.h"

#include <mysqld_error.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "connection/connection_settings.h"
#include "connection/database_error.h"
#include "connection/one_line.h"
#include "connection/text_encoding.h"
#include "creation/backup_reading.h"
#include "creation/schema_statements.h"
#include "creation/sql_quoting.h"
#include "creation/table_inspection.h"

namespace parceldb {
namespace {

using Row = std::vector<std::string>;

// A statement whose text is not in the connection's code page (a name or a
// trigger in any character set) goes out as it is: in hexadecimal, read by
// the server in the session's character_set_client.
std::string exactly(std::string_view bytes) {
    // `USE` becomes EXECUTE IMMEDIATE X'555345'. The wrapper is plain ASCII, so only
    // character_set_client decides how the server reads the bytes inside; callers set it
    // beforehand.
    std::string sql = "EXECUTE IMMEDIATE X'";
    appendHex(sql, bytes);
    return sql + "'";
}

// Error number 0 sets the program's own refusals apart from the server's errors. The text says
// that nothing has changed, so throw this only before the first change.
DatabaseError cannotMove(std::string_view table, std::string_view why) {
    return DatabaseError(0, "a(z) „" + std::string(table) + "” " + std::string(why) +
                                " Semmi sem változott; a táblák érintetlenek.");
}

// The session as the run keeps it: the connection's code page, no SQL mode.
std::string sessionAsRun() {
    // Setting character_set_connection also resets collation_connection to that character set's
    // default, so a collation set by makeTriggers does not linger.
    const std::string characterSet(kConnectionSettings.characterSet);
    return "SET SESSION sql_mode = '', character_set_client = " + characterSet + ", character_set_connection = " +
           characterSet + ", character_set_results = " + characterSet;
}

// The triggers on `tables` in `database`, table by table in the order they
// fire; the session reads in utf8mb4 afterwards when there are any.
std::vector<TriggerDefinition> triggersOf(StatementExecutor& executor, const std::vector<std::string>& tables,
                                          const std::string& database = "parceldb") {
    // An empty list would give IN (), which the server rejects as a syntax error.
    if (tables.empty()) return {};
    const std::string schema = stringLiteral(database);
    std::string names;
    for (const std::string& table : tables) names += (names.empty() ? "" : ",") + stringLiteral(table);
    // Looks first whether there is any trigger at all: if not, the session keeps its character
    // sets and the caller has nothing to set back.
    if (rowsOf(executor, "SELECT 1 FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = " + schema +
                             " AND EVENT_OBJECT_TABLE IN (" + names + ") LIMIT 1").empty()) {
        return {};
    }
    execute(executor, "SET SESSION character_set_client = utf8mb4, character_set_connection = utf8mb4, "
                      "character_set_results = utf8mb4");
    std::vector<TriggerDefinition> triggers;
    // The order matters when the triggers are made again: the server puts a new trigger after
    // those already on the table for the same event and time, so making them by ACTION_ORDER keeps
    // the order they fire in.
    for (const Row& row : rowsOf(executor, "SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME, SQL_MODE, CHARACTER_SET_CLIENT, "
                                           "COLLATION_CONNECTION FROM information_schema.TRIGGERS "
                                           "WHERE EVENT_OBJECT_SCHEMA = " + schema + " AND EVENT_OBJECT_TABLE IN (" + names +
                                               ") ORDER BY EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, "
                                               "ACTION_ORDER")) {
        // The statement stays empty here; the loop below fills it in, since SHOW CREATE TRIGGER
        // takes one trigger at a time.
        triggers.push_back({row.at(0), row.at(1), "", row.at(2), row.at(3), row.at(4)});
    }
    for (TriggerDefinition& trigger : triggers) {
        // The text is fetched in the character set the trigger was made under, because
        // makeTriggers sends the same bytes back with character_set_client set to it. Only the
        // results change here: the statement that names the trigger is still read as utf8mb4.
        execute(executor, "SET SESSION character_set_results = " + trigger.characterSet);
        const std::vector<Row> shown =
            rowsOf(executor, exactly("SHOW CREATE TRIGGER " + quotedIdentifier(database) + "." + quotedIdentifier(trigger.name)));
        // The third column of SHOW CREATE TRIGGER holds the original statement.
        trigger.statement = shown.at(0).at(2);
        execute(executor, "SET SESSION character_set_results = utf8mb4");
    }
    return triggers;
}

// Names each trigger with its database, so the current database does not matter. triggersOf read
// the names as utf8mb4, so character_set_client must be utf8mb4 as well for their bytes to mean
// the same names.
void dropTriggers(StatementExecutor& executor, const std::vector<TriggerDefinition>& triggers,
                  const std::string& database = "parceldb") {
    if (triggers.empty()) return;
    execute(executor, "SET SESSION character_set_client = utf8mb4, character_set_connection = utf8mb4");
    for (const TriggerDefinition& trigger : triggers) {
        execute(executor, exactly("DROP TRIGGER " + quotedIdentifier(database) + "." + quotedIdentifier(trigger.name)));
    }
}

// Makes `triggers` again, in their order, in `database`, counting in `made`
// those made; the session's current database is `database` afterwards.
void makeTriggers(StatementExecutor& executor, const std::string& database,
                  const std::vector<TriggerDefinition>& triggers, std::size_t& made) {
    // Raised only after a trigger exists, so after a failure the first `made` entries of
    // `triggers` are the ones to drop again.
    made = 0;
    execute(executor, "USE " + quotedIdentifier(database));
    for (const TriggerDefinition& trigger : triggers) {
        // The server stores these settings with a trigger when it is created and runs it under
        // them later, so they come from the original trigger and not from the run's session.
        execute(executor, "SET SESSION sql_mode = " + stringLiteral(trigger.sqlMode) + ", character_set_client = " +
                              trigger.characterSet + ", collation_connection = " + trigger.collation);
        // Without qualifiers the statement acts in the database chosen by USE above; with them it
        // could still name the one the table has just left.
        execute(executor, exactly(withoutDatabaseQualifiers(trigger.statement)));
        ++made;
    }
}

// A move that failed: the triggers made in `kept` go, the tables that moved
// go back, and the triggers dropped come back on them, as far as the server
// lets it. The move's failure is the one reported.
void putBackQuietly(StatementExecutor& executor, const std::string& kept, const std::vector<std::string>& moved,
                    const std::vector<TriggerDefinition>& dropped, std::size_t made, bool stillLocked) {
    try {
        // The locks cover only the tables they name, so they have to go before statements that
        // reach into the kept database.
        if (stillLocked) execute(executor, "UNLOCK TABLES");
        execute(executor, "SET SESSION character_set_client = utf8mb4, character_set_connection = utf8mb4");
        // The triggers in `kept` go before the rename, which they would block. With 2 of 5 made,
        // dropped[0] and dropped[1] are dropped here, while makeTriggers below is given all 5.
        for (std::size_t at = 0; at < made; ++at) {
            execute(executor, exactly("DROP TRIGGER " + quotedIdentifier(kept) + "." + quotedIdentifier(dropped[at].name)));
        }
        // Skipped when nothing moved, as RENAME TABLE needs at least one table.
        if (!moved.empty()) execute(executor, renameTablesStatement(kept, "parceldb", moved));
        std::size_t remade = 0;
        makeTriggers(executor, "parceldb", dropped, remade);
    } catch (...) {
    }
    // A separate try, so that the session is set back even when a step above has failed.
    try {
        execute(executor, sessionAsRun());
        execute(executor, "USE `parceldb`");
    } catch (...) {
    }
}

// Where a name starts and ends in a statement, as the server's parser reads
// it: blanks and comments between the words.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}

    // The next word: a name in backticks, a quoted text, a run of letters,
    // digits and bytes of multi-byte letters, or one other character.
    // Empty at the end.
    std::string_view next() {
        skipBlanks();
        // Set after the blanks are skipped, so start() and end() enclose the word alone.
        start_ = at_;
        if (at_ >= text_.size()) return {};
        const char first = text_[at_];
        if (first == '`' || first == '\'' || first == '"') {
            for (++at_; at_ < text_.size(); ++at_) {
                // A backslash takes the next character with it in quoted text, but is an ordinary
                // character between backticks. A doubled quote stays inside the word: 'it''s' is
                // one word of 7 characters, quotes included.
                if (text_[at_] == '\\' && first != '`') {
                    ++at_;
                } else if (text_[at_] == first) {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == first) {
                        ++at_;
                    } else {
                        ++at_;
                        break;
                    }
                }
            }
        } else if (isWordByte(first)) {
            while (at_ < text_.size() && isWordByte(text_[at_])) ++at_;
        } else {
            ++at_;
        }
        return text_.substr(start_, at_ - start_);
    }
    std::size_t start() const { return start_; }
    std::size_t end() const { return at_; }
    // Whether the next word is `word`, without taking it.
    bool nextIs(std::string_view word) {
        // Both positions are put back, so start() and end() still describe the last word taken.
        // The comparison is exact, including case.
        const std::size_t saved = at_;
        const std::size_t savedStart = start_;
        const bool is = next() == word;
        at_ = saved;
        start_ = savedStart;
        return is;
    }

private:
    static bool isWordByte(char c) {
        // std::isalnum is undefined for negative values, which a plain char can hold, hence the
        // cast. Bytes from 0x80 up count as part of a word, so a multi-byte letter is not split.
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
    }
    void skipBlanks() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (text_.substr(at_, 2) == "/*") {
                // A comment that is never closed runs to the end of the text.
                const std::size_t close = text_.find("*/", at_ + 2);
                at_ = close == std::string_view::npos ? text_.size() : close + 2;
            } else if (c == '#' || (text_.substr(at_, 2) == "--" && at_ + 2 < text_.size() &&
                                    std::isspace(static_cast<unsigned char>(text_[at_ + 2])))) {
                // Two hyphens get here only when white space follows them: in 5--3 they are two
                // words of one character each.
                const std::size_t close = text_.find('\n', at_);
                at_ = close == std::string_view::npos ? text_.size() : close + 1;
            } else {
                break;
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t start_ = 0;
};

// The condition on information_schema.SCHEMATA that only the program's kept copies meet.
std::string markedCopies() {
    // The backslashes make LIKE take the underscores literally instead of as any one character.
    // Name and comment must both match, so a database that merely has a similar name is neither
    // listed nor dropped.
    return "SCHEMA_NAME LIKE 'parceldb\\_kept\\_%' AND SCHEMA_COMMENT LIKE " +
           stringLiteral(std::string(kKeptDatabaseMarker) + "%");
}

// Rounds to one decimal: 1572864 bytes give "1.5 MiB".
std::string mebibytes(std::uint64_t bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MiB", static_cast<double>(bytes) / 1048576.0);
    return size;
}

// Ignores case, but converts only `word`, so `keyword` has to be given in capitals.
bool sameWord(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (std::toupper(static_cast<unsigned char>(word[at])) != keyword[at]) return false;
    }
    return true;
}

}  // namespace

// `tables` must not be empty. The text has to begin with exactly "RENAME TABLE ", because
// swapWithKeptCopy cuts off that many characters to join two lists into one statement.
std::string renameTablesStatement(std::string_view from, std::string_view to, const std::vector<std::string>& tables) {
    std::string list;
    for (const std::string& table : tables) {
        list += (list.empty() ? "" : ", ") + quotedIdentifier(from) + "." + quotedIdentifier(table) + " TO " +
                quotedIdentifier(to) + "." + quotedIdentifier(table);
    }
    return "RENAME TABLE " + list;
}

// Moves a single table by ALTER TABLE, for use while the run still holds its table locks;
// renameTablesStatement serves once they are released.
std::string moveUnderLocksStatement(std::string_view table, std::string_view kept) {
    return "ALTER TABLE " + inParceldb(table) + " RENAME " + quotedIdentifier(kept) + "." + quotedIdentifier(table);
}

// The comment is the marker, a space, the login, "; " and the time. listKeptCopies takes it apart
// by the same separators, so the two must change together.
std::string createKeptDatabaseStatement(std::string_view name, std::string_view characterSet, std::string_view collation,
                                        std::string_view login, std::string_view time) {
    return "CREATE DATABASE " + quotedIdentifier(name) + " CHARACTER SET " + std::string(characterSet) + " COLLATE " +
           std::string(collation) + " COMMENT " +
           stringLiteral(std::string(kKeptDatabaseMarker) + " " + std::string(login) + "; " + std::string(time));
}

// Sends one query for each copy's tables and one COUNT(*) for each table, which can take long on
// big copies; keptCopyNames and keptCopiesTotal do without the counting.
std::vector<KeptCopy> listKeptCopies(StatementExecutor& executor) {
    std::vector<KeptCopy> copies;
    const std::string marked = markedCopies();
    for (const Row& row : rowsOf(executor, "SELECT SCHEMA_NAME, SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE " +
                                               marked + " ORDER BY SCHEMA_NAME")) {
        KeptCopy& copy = copies.emplace_back();
        copy.name = row.at(0);
        const std::string comment = windows1250ToUtf8(row.at(1)).substr(kKeptDatabaseMarker.size());
        // Searches from the end, so a "; " within the login does no harm. After the marker, "
        // root@localhost; T" splits at 15: the 14 characters from position 1 are the login, and
        // the time starts at 17.
        const std::size_t split = comment.rfind("; ");
        copy.madeBy = comment.substr(1, split == std::string::npos ? std::string::npos : split - 1);
        if (split != std::string::npos) copy.madeAt = comment.substr(split + 2);
        std::vector<std::string> tables;
        // A view has NULL for both lengths, and IFNULL turns that into 0 so that std::stoull gets
        // a number.
        for (const Row& table : rowsOf(executor, "SELECT TABLE_NAME, IFNULL(DATA_LENGTH, 0) + IFNULL(INDEX_LENGTH, 0) "
                                                 "FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                                                     stringLiteral(copy.name) + " ORDER BY TABLE_NAME")) {
            tables.push_back(table.at(0));
            copy.bytesOnDisk += std::stoull(table.at(1));
        }
        for (const std::string& table : tables) {
            // Counts the rows themselves, since information_schema has only an estimate for InnoDB
            // tables.
            const std::vector<Row> counted = rowsOf(
                executor, "SELECT COUNT(*) FROM " + quotedIdentifier(copy.name) + "." + quotedIdentifier(table));
            copy.tableRows.emplace_back(table, std::stoull(counted.at(0).at(0)));
        }
    }
    return copies;
}

// Gives one line for each copy, or a single line saying there are none, so the result is never
// empty.
std::vector<std::string> keptCopiesLines(const std::vector<KeptCopy>& copies) {
    if (copies.empty()) return {"Nincs félretett példány."};
    std::vector<std::string> lines;
    for (const KeptCopy& copy : copies) {
        std::string tables;
        for (const auto& [table, rows] : copy.tableRows) {
            tables += (tables.empty() ? "" : ", ") + table + " " + std::to_string(rows) + " sor";
        }
        lines.push_back(copy.name + ": " + copy.madeAt + ", " + copy.madeBy + "; " + tables + "; " +
                        mebibytes(copy.bytesOnDisk));
    }
    return lines;
}

// Drops `name` only if listKeptCopies finds it, which takes both the name pattern and the marker
// in the comment. Another database, `parceldb` included, is refused before anything is sent to
// drop it.
void dropKeptCopy(StatementExecutor& executor, const std::string& name) {
    const std::vector<KeptCopy> copies = listKeptCopies(executor);
    if (std::none_of(copies.begin(), copies.end(), [&name](const KeptCopy& copy) { return copy.name == name; })) {
        throw DatabaseError(0, "„" + name + "” nem a program félretett példánya (nincs ilyen nevű, a program "
                               "jelével ellátott adatbázis); semmi sem törlődött.");
    }
    execute(executor, "DROP DATABASE " + quotedIdentifier(name));
}

std::string keptInDatabaseText(std::string_view database) {
    return "A táblák félretéve ebbe az adatbázisba: " + std::string(database);
}

// Turns CREATE TRIGGER `parceldb`.`t` BEFORE INSERT ON `parceldb`.`a` into CREATE TRIGGER `t`
// BEFORE INSERT ON `a`, so that the trigger is made in the current database. Everything else, such
// as the definer, the spacing and the trigger's body, is copied byte for byte.
std::string withoutDatabaseQualifiers(std::string_view statement) {
    Words words(statement);
    std::string result;
    std::size_t copied = 0;
    // A name, perhaps qualified: only its last part stays.
    auto takeName = [&]() {
        // For `parceldb`.`t`, `begin` is where `parceldb` starts and the last part is `t`. The
        // text before `begin` is copied, then the last part alone, and `copied` moves past it, so
        // the qualifier and its dot drop out.
        words.next();
        const std::size_t begin = words.start();
        std::size_t lastBegin = begin;
        std::size_t lastEnd = words.end();
        while (words.nextIs(".")) {
            words.next();
            words.next();
            lastBegin = words.start();
            lastEnd = words.end();
        }
        result += statement.substr(copied, begin - copied);
        result += statement.substr(lastBegin, lastEnd - lastBegin);
        copied = lastEnd;
    };
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        // A definer named `TRIGGER` in backticks does not match, as next() returns a quoted name
        // with its quotes.
        if (!sameWord(word, "TRIGGER")) continue;
        if (words.nextIs("IF") || words.nextIs("if")) {
            // Passes over IF NOT EXISTS, which stands before the trigger's name; the words stay in
            // the result because `copied` does not move here.
            words.next();
            words.next();
            words.next();
        }
        takeName();
        words.next();  // BEFORE or AFTER
        words.next();  // INSERT, UPDATE or DELETE
        words.next();  // ON
        takeName();
        // Stops after the two names, so a TRIGGER or a qualified name in the body stays as
        // written.
        break;
    }
    return result + std::string(statement.substr(copied));
}

// Belongs before the first change, since cannotMove says that the tables are untouched. It throws
// for the first view or MERGE table by name, and returns quietly when there is neither.
void refuseWhatCannotMove(StatementExecutor& executor) {
    const std::string names = "(" + elevenNameLiterals() + ")";
    for (const Row& row : rowsOf(executor, "SELECT TABLE_NAME, TABLE_TYPE, ENGINE FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA = 'parceldb' AND TABLE_NAME IN " + names +
                                               " AND (TABLE_TYPE = 'VIEW' OR ENGINE = 'MRG_MyISAM') ORDER BY TABLE_NAME")) {
        if (row.at(1) == "VIEW") {
            throw cannotMove(row.at(0), "nem tábla, hanem nézet (VIEW): a helyére nem készülhet tábla, és "
                                        "a program nem tudja félretenni. Nevezze át vagy törölje a nézetet.");
        }
        throw cannotMove(row.at(0), "tábla MERGE tábla: a sorai más táblákban vannak, ezért a program nem "
                                    "tudja pontosan félretenni. Nevezze át vagy törölje.");
    }
}

// Makes an empty database with the character set and collation of `parceldb`, and returns its
// name. No value means that the login may not create one, which leaves the choice of what to do to
// the caller; other errors are thrown.
std::optional<std::string> createKeptDatabase(StatementExecutor& executor) {
    const std::vector<Row> schema =
        rowsOf(executor, "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME, CURRENT_USER(), NOW() "
                         "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'parceldb'");
    // `parceldb` has to exist: with no row, at(0) throws std::out_of_range.
    const Row& settings = schema.at(0);
    // The name carries this machine's local time, while the comment carries the server's NOW(), so
    // the two can differ.
    const std::string stem = std::string(kKeptDatabasePrefix) + localTime("%Y%m%d_%H%M%S");
    for (int number = 1;; ++number) {
        // Tries the stem itself, then the stem with _2, _3 and so on. Only a name that is already
        // taken leads to another try, so a copy made within the same second gets its own database.
        const std::string name = number == 1 ? stem : stem + "_" + std::to_string(number);
        try {
            execute(executor, createKeptDatabaseStatement(name, settings.at(0), settings.at(1),
                                                          windows1250ToUtf8(settings.at(2)), settings.at(3)));
            return name;
        } catch (const DatabaseError& error) {
            if (error.errorNumber() == ER_DB_CREATE_EXISTS) continue;
            if (error.errorNumber() == ER_DBACCESS_DENIED_ERROR || error.errorNumber() == ER_ACCESS_DENIED_ERROR) {
                return std::nullopt;
            }
            throw;
        }
    }
}

// DROP DATABASE takes whatever is inside, so it is sent only when no table or view is left. A
// failure is swallowed because this is only tidying up: it must not hide the outcome of the move
// before it.
void dropEmptyKeptDatabaseQuietly(StatementExecutor& executor, const std::string& database) {
    try {
        const std::vector<Row> left = rowsOf(
            executor, "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + stringLiteral(database) + " LIMIT 1");
        if (left.empty()) execute(executor, "DROP DATABASE " + quotedIdentifier(database));
    } catch (...) {
    }
}

// `kept` must already exist. `underTableLocks` says that the run holds LOCK TABLES on the tables;
// they are released on the way, whether or not any table has triggers.
void moveIntoKeptDatabase(StatementExecutor& executor, const std::string& kept, const std::vector<std::string>& tables,
                          bool underTableLocks, WaitListener& waits) {
    std::vector<std::string> moved;
    std::vector<TriggerDefinition> dropped;
    std::size_t made = 0;
    // Follows the real state of the locks, so that putBackQuietly sends UNLOCK TABLES only if the
    // failure came before the one below.
    bool locked = underTableLocks;
    try {
        // What is still to be renamed. With tables a, b and c and a trigger on b, b moves under
        // the locks and is taken out, and a and c follow in one RENAME TABLE.
        std::vector<std::string> rest = tables;
        {
            // Under the run's own locks nothing but the server holds these up.
            const WaitScope scope(waits, underTableLocks ? serverWait() : databaseWait());
            const std::vector<TriggerDefinition> triggers = triggersOf(executor, tables);
            dropTriggers(executor, triggers);
            dropped = triggers;
            if (underTableLocks) {
                // A table with triggers moves under the locks, so that no write
                // meets it without them.
                for (const TriggerDefinition& trigger : triggers) {
                    // A table with several triggers comes up once for each, but can move only
                    // once.
                    if (std::find(moved.begin(), moved.end(), trigger.table) != moved.end()) continue;
                    execute(executor, moveUnderLocksStatement(trigger.table, kept));
                    moved.push_back(trigger.table);
                    std::erase(rest, trigger.table);
                }
                // The locks name tables that are no longer there (the drops that
                // follow would be refused under them); the rest move at once in
                // one RENAME TABLE, which takes them all or none, so that a write
                // meanwhile is in the kept table or finds none.
                execute(executor, "UNLOCK TABLES");
                locked = false;
            }
        }
        if (!rest.empty()) {
            const WaitScope scope(waits, databaseWait());
            execute(executor, renameTablesStatement("parceldb", kept, rest));
            // Added only after the rename has succeeded, so that putBackQuietly does not try to
            // bring back tables that never left.
            moved.insert(moved.end(), rest.begin(), rest.end());
        }
        if (!dropped.empty()) {
            const WaitScope scope(waits, databaseWait());
            makeTriggers(executor, kept, dropped, made);
            // Needed only when there were triggers: otherwise triggersOf returned before touching
            // the session.
            execute(executor, sessionAsRun());
            execute(executor, "USE `parceldb`");
        }
    } catch (const DatabaseError&) {
        // Gets the progress so far, which tells it how much to undo. It lets no exception out, so
        // the rethrown error is the one that stopped the move.
        putBackQuietly(executor, kept, moved, dropped, made, locked);
        throw;
    }
}

std::vector<std::string> keptCopyNames(StatementExecutor& executor) {
    std::vector<std::string> names;
    for (const Row& row : rowsOf(executor, "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE " + markedCopies() +
                                               " ORDER BY SCHEMA_NAME")) {
        names.push_back(row.at(0));
    }
    return names;
}

// The join gives one row for each table, hence DISTINCT for the copies. LEFT JOIN still counts a
// copy with no tables, and the outer IFNULL gives 0 instead of NULL when there are no copies.
KeptCopiesTotal keptCopiesTotal(StatementExecutor& executor) {
    const std::vector<Row> rows = rowsOf(
        executor, "SELECT COUNT(DISTINCT s.SCHEMA_NAME), IFNULL(SUM(IFNULL(t.DATA_LENGTH, 0) + IFNULL(t.INDEX_LENGTH, 0)), 0) "
                  "FROM information_schema.SCHEMATA s LEFT JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = "
                  "s.SCHEMA_NAME WHERE " + markedCopies());
    return {std::stoull(rows.at(0).at(0)), std::stoull(rows.at(0).at(1))};
}

std::string keptCopiesTotalText(const KeptCopiesTotal& total) {
    return "Félretett példányok ezen a kiszolgálón: " + std::to_string(total.copies) + ", összesen " +
           mebibytes(total.bytesOnDisk) + " a lemezen.";
}

// Returns the names it dropped. The names come sorted and carry the time from the year down, so
// earlier ones stand first: with 5 copies and `keep` 2, the first 3 go. A `keep` of 0 drops them
// all.
std::vector<std::string> retireOldestKeptCopies(StatementExecutor& executor, std::size_t keep) {
    std::vector<std::string> names = keptCopyNames(executor);
    if (names.size() <= keep) return {};
    names.resize(names.size() - keep);
    for (const std::string& name : names) execute(executor, "DROP DATABASE " + quotedIdentifier(name));
    return names;
}

// Moves `current` out into a fresh copy and `comingBack` from `kept` into `parceldb`. At least one
// of the lists must name a table, as the joined statement is sent in any case. Returns the fresh
// copy's name, or no value when `current` was empty and nothing had to be set aside.
std::optional<std::string> swapWithKeptCopy(StatementExecutor& executor, const std::string& kept,
                                            const std::vector<std::string>& current,
                                            const std::vector<std::string>& comingBack) {
    std::optional<std::string> fresh;
    if (!current.empty()) {
        fresh = createKeptDatabase(executor);
        if (!fresh) {
            throw DatabaseError(0, "ez a bejelentkezés nem hozhat létre adatbázist a mostani táblák félretételéhez, "
                                   "ezért a visszaállítás elmaradt; semmi sem változott.");
        }
    }
    std::vector<TriggerDefinition> currentTriggers;
    std::vector<TriggerDefinition> keptTriggers;
    bool renamed = false;
    std::size_t madeCurrent = 0;
    std::size_t madeKept = 0;
    std::string statement;
    if (fresh) statement = renameTablesStatement("parceldb", *fresh, current);
    if (!comingBack.empty()) {
        const std::string back = renameTablesStatement(kept, "parceldb", comingBack);
        // RENAME TABLE works from left to right, so the current tables leave first and free their
        // names for those coming back. The second list loses its "RENAME TABLE " and follows after
        // a comma.
        statement += statement.empty() ? back : ", " + back.substr(std::string_view("RENAME TABLE ").size());
    }
    try {
        currentTriggers = triggersOf(executor, current);
        keptTriggers = triggersOf(executor, comingBack, kept);
        dropTriggers(executor, currentTriggers);
        dropTriggers(executor, keptTriggers, kept);
        // One statement: every table moves, or none does.
        execute(executor, statement);
        // From here on a failure has to rename the tables back; before it, no table has moved.
        renamed = true;
        if (fresh) makeTriggers(executor, *fresh, currentTriggers, madeCurrent);
        makeTriggers(executor, "parceldb", keptTriggers, madeKept);
        execute(executor, sessionAsRun());
        execute(executor, "USE `parceldb`");
    } catch (const DatabaseError&) {
        // Everything back where it was, as far as the server lets it; the
        // failure is the one reported.
        try {
            execute(executor, "SET SESSION character_set_client = utf8mb4, character_set_connection = utf8mb4");
            // The new triggers go first, as they would block the rename back. Each list has its
            // own count, because the failure may have come between the two.
            for (std::size_t at = 0; at < madeCurrent; ++at) {
                execute(executor, exactly("DROP TRIGGER " + quotedIdentifier(*fresh) + "." +
                                          quotedIdentifier(currentTriggers[at].name)));
            }
            for (std::size_t at = 0; at < madeKept; ++at) {
                execute(executor, exactly("DROP TRIGGER `parceldb`." + quotedIdentifier(keptTriggers[at].name)));
            }
            if (renamed) {
                std::string undo;
                // The reverse order of the swap: the tables that came back return to `kept` first,
                // which frees their names in `parceldb` for the earlier ones.
                if (!comingBack.empty()) undo = renameTablesStatement("parceldb", kept, comingBack);
                if (fresh) {
                    const std::string out = renameTablesStatement(*fresh, "parceldb", current);
                    undo += undo.empty() ? out : ", " + out.substr(std::string_view("RENAME TABLE ").size());
                }
                execute(executor, undo);
            }
            std::size_t remade = 0;
            makeTriggers(executor, "parceldb", currentTriggers, remade);
            makeTriggers(executor, kept, keptTriggers, remade);
        } catch (...) {
        }
        try {
            execute(executor, sessionAsRun());
            execute(executor, "USE `parceldb`");
        } catch (...) {
        }
        // Goes only if the tables did get back to `parceldb`; if the undo failed, they stay in
        // this database.
        if (fresh) dropEmptyKeptDatabaseQuietly(executor, *fresh);
        throw;
    }
    // The copy that came back is the program's own: once empty, it goes.
    dropEmptyKeptDatabaseQuietly(executor, kept);
    return fresh;
}

// Gives an empty string if the text does not fit the buffer, since strftime then returns 0.
// localtime_r fills the caller's own struct, so another thread's call cannot overwrite it.
std::string localTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &local));
}

}  // namespace parceldb
