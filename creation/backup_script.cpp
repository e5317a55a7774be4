#include "creation/backup_script.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "connection/connection_settings.h"
#include "connection/database_error.h"
#include "connection/one_line.h"
#include "creation/backup_definition.h"
#include "creation/backup_reading.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

// What mariadb-dump also sets for its restore: the file's own character set,
// TIMESTAMPs in UTC, which every server knows without time-zone tables, no
// checks that a restore in table order would trip over, and a SQL mode in
// which an ID of 0 stays 0 and zero dates go in. Beyond it: rows the table
// holds against a CHECK constraint added while checks were off, and dates
// stored under ALLOW_INVALID_DATES, go back in too.
constexpr std::string_view kScriptSettings =
    "/*!40101 SET NAMES utf8mb4 */;\n"
    "/*!40103 SET TIME_ZONE='+00:00' */;\n"
    "/*!40014 SET UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET FOREIGN_KEY_CHECKS=0 */;\n"
    "/*M!100201 SET check_constraint_checks=0 */;\n"
    "/*!40101 SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES' */;\n"
    "/*!40111 SET SQL_NOTES=0 */;\n"
    "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`;\n"
    "USE `parceldb`;\n";

// How the session reads while the script is written: statements as utf8mb4
// (the writer itself sends nothing but ASCII, see readRows), every value as
// the bytes the server holds, TIMESTAMPs in the script's UTC.
constexpr std::string_view kReadingForScript =
    "SET SESSION character_set_client = utf8mb4, character_set_connection = utf8mb4, "
    "character_set_results = binary, time_zone = '+00:00'";

// A value longer than this goes into the script in pieces of this size.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr std::string_view kValueVariable = "@parceldb_create_value";

// How a column's value is read and written back so that it comes back bit for bit.
enum class ValueForm {
    Plain,       // numbers, as the server prints them (shortest exact form for DOUBLE)
    FloatWide,   // FLOAT read as DOUBLE, which prints its exact value
    Quoted,      // dates and times, addresses and UUIDs: ASCII text the column reads back
    Bits,        // BIT, as b'...'
    Bytes,       // everything else as the bytes the server holds, X'...' under the column's character set
};

struct Column {
    std::string name;
    ValueForm form;
    std::string characterSet;  // empty for byte columns
    std::string selected;      // what the SELECT names; the name itself when empty
};

ValueForm formOf(std::string_view dataType) {
    for (std::string_view number : {"tinyint", "smallint", "mediumint", "int", "bigint", "decimal", "double", "year"}) {
        if (dataType == number) return ValueForm::Plain;
    }
    if (dataType == "float") return ValueForm::FloatWide;
    if (dataType == "bit") return ValueForm::Bits;
    for (std::string_view quoted : {"date", "time", "datetime", "timestamp", "inet4", "inet6", "uuid"}) {
        if (dataType == quoted) return ValueForm::Quoted;
    }
    return ValueForm::Bytes;
}

std::string selected(const Column& column) {
    const std::string name = column.selected.empty() ? quotedIdentifier(column.name) : column.selected;
    switch (column.form) {
    case ValueForm::FloatWide: return "CAST(" + name + " AS DOUBLE)";
    case ValueForm::Bits: return "BIN(" + name + ")";
    default: return name;
    }
}

// Printable ASCII but the quote and the backslash: bytes that every client
// character set passes on as they are and that need no escape between quotes.
bool isPlainText(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c <= '~' && c != '\'' && c != '\\'; });
}

// The value as the script writes it, appended to `out`: bytes under the
// column's character set (_latin2'...' or _latin2 X'...'), between quotes
// when they are plain text, else in hex.
void appendLiteral(std::string& out, const Column& column, const std::optional<std::string_view>& value) {
    if (!value) {
        out += "NULL";
        return;
    }
    switch (column.form) {
    case ValueForm::Plain:
    case ValueForm::FloatWide: out += *value; return;
    case ValueForm::Quoted: appendStringLiteral(out, *value); return;
    case ValueForm::Bits:
        out += "b'";
        out += *value;
        out += '\'';
        return;
    case ValueForm::Bytes:
        if (value->empty()) {
            out += "''";  // the same in every character set, and the commonest value by far
            return;
        }
        if (!column.characterSet.empty()) {
            out += '_';
            out += column.characterSet;
        }
        if (isPlainText(*value)) {
            out += '\'';
            out += *value;
            out += '\'';
            return;
        }
        out += column.characterSet.empty() ? "X'" : " X'";
        appendHex(out, *value);
        out += '\'';
        return;
    }
}

std::string literal(const Column& column, const std::optional<std::string_view>& value) {
    std::string text;
    appendLiteral(text, column, value);
    return text;
}

// No literal of the value is longer than this.
std::size_t literalBound(const Column& column, const std::optional<std::string_view>& value) {
    return value ? 2 * value->size() + column.characterSet.size() + 8 : 4;
}

struct TableShape {
    std::vector<Column> columns;
    bool versioned = false;
    bool merge = false;            // its rows are those of its underlying tables
    // Name and expression of each column computed as the row is written,
    // maybe in the session's time zone.
    std::vector<std::pair<std::string, std::string>> storedGenerated;
};

TableShape shapeOf(StatementExecutor& executor, std::string_view database, std::string_view table) {
    TableShape shape;
    readRows(executor, "SELECT TABLE_TYPE, ENGINE FROM information_schema.TABLES WHERE " + inTables(database, table),
             table, [&shape](ResultRow row) {
                 shape.versioned = valueText(row[0]) == "SYSTEM VERSIONED";
                 shape.merge = valueText(row[1]) == "MRG_MyISAM";
             });
    // Generated columns are made anew by the restore; the period's own
    // columns of a versioned table are written with its history.
    bool periodColumns = false;
    readRows(executor,
             "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_SET_NAME, IS_GENERATED, GENERATION_EXPRESSION, EXTRA "
             "FROM information_schema.COLUMNS WHERE " +
                 inTables(database, table) + " ORDER BY ORDINAL_POSITION",
             table, [&](ResultRow row) {
                 const std::string expression = valueText(row[4]);
                 const bool period = expression == "ROW START" || expression == "ROW END";
                 periodColumns = periodColumns || period;
                 if (valueText(row[5]).find("STORED GENERATED") != std::string::npos) {
                     shape.storedGenerated.emplace_back(valueText(row[0]), expression);
                 }
                 if (valueText(row[3]) != "NEVER" && !(shape.versioned && period)) return;
                 shape.columns.push_back({valueText(row[0]), formOf(valueText(row[1])), valueText(row[2]), {}});
             });
    if (shape.versioned && !periodColumns) {
        // Versioning added without columns of its own: the server's hidden pair.
        shape.columns.push_back({"row_start", ValueForm::Quoted, {}, "ROW_START"});
        shape.columns.push_back({"row_end", ValueForm::Quoted, {}, "ROW_END"});
    }
    return shape;
}

// Rows gathered into INSERTs of at most kScriptStatementBytes, written as
// they come; a row too long for one statement has its longest values built
// up in a user variable first.
class RowWriter {
public:
    RowWriter(BackupFile& file, const std::vector<Column>& columns, std::string insertStart)
        : file_(file), columns_(columns), insertStart_(std::move(insertStart)) {}

    void add(ResultRow row) {
        std::size_t bound = insertStart_.size() + 4;
        for (std::size_t at = 0; at < columns_.size(); ++at) bound += literalBound(columns_[at], row[at]) + 1;
        if (bound > kScriptStatementBytes) {
            addLong(row);
            return;
        }
        values_.clear();
        values_ += '(';
        for (std::size_t at = 0; at < columns_.size(); ++at) {
            if (at != 0) values_ += ',';
            appendLiteral(values_, columns_[at], row[at]);
        }
        values_ += ')';
        place(values_);
    }

    void finish() {
        if (!open_) return;
        file_.write(";\n");
        open_ = false;
    }

private:
    // Into the INSERT being written, or into a new one where it would grow too long.
    void place(std::string_view values) {
        if (open_ && statementLength_ + values.size() + 3 > kScriptStatementBytes) finish();
        if (open_) {
            file_.write(",");
            ++statementLength_;
        } else {
            file_.write(insertStart_);
            statementLength_ = insertStart_.size();
            open_ = true;
        }
        file_.write(values);
        statementLength_ += values.size();
    }

    void addLong(ResultRow row) {
        std::vector<std::string> literals(columns_.size());
        std::size_t length = insertStart_.size() + 4;
        for (std::size_t at = 0; at < columns_.size(); ++at) {
            if (columns_[at].form == ValueForm::Bytes && row[at] && row[at]->size() > kPieceBytes) continue;
            literals[at] = literal(columns_[at], row[at]);
            length += literals[at].size() + 1;
        }
        std::vector<std::size_t> longest(columns_.size());
        std::iota(longest.begin(), longest.end(), 0);
        std::stable_sort(longest.begin(), longest.end(), [&literals](std::size_t a, std::size_t b) {
            return literals[a].size() > literals[b].size();
        });
        for (std::size_t at : longest) {
            if (length <= kScriptStatementBytes) break;
            if (columns_[at].form != ValueForm::Bytes || !row[at]) continue;
            length -= literals[at].size();
            literals[at].clear();
        }
        std::vector<std::size_t> inVariables;
        for (std::size_t at = 0; at < columns_.size(); ++at) {
            if (!literals[at].empty()) continue;
            literals[at] = std::string(kValueVariable) + std::to_string(at);
            inVariables.push_back(at);
        }
        if (!inVariables.empty()) {
            finish();
            for (std::size_t at : inVariables) writeInPieces(literals[at], *row[at]);
        }
        std::string values = "(";
        for (std::size_t at = 0; at < literals.size(); ++at) values += (at == 0 ? "" : ",") + literals[at];
        place(values + ")");
        if (!inVariables.empty()) {
            finish();
            std::string release = "SET ";
            for (std::size_t at : inVariables) {
                release += literals[at] + " = NULL" + (at == inVariables.back() ? ";\n" : ", ");
            }
            file_.write(release);
        }
    }

private:
    // Bytes only: the variable takes the column's character set when the row goes in.
    void writeInPieces(const std::string& variable, std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
            std::string piece = "SET " + variable + " = ";
            piece += at == 0 ? "X'" : "CONCAT(" + variable + ", X'";
            appendHex(piece, bytes.substr(at, kPieceBytes));
            piece += at == 0 ? "';\n" : "');\n";
            file_.write(piece);
        }
    }

    BackupFile& file_;
    const std::vector<Column>& columns_;
    const std::string insertStart_;
    std::string values_;  // the row being written, its room kept from row to row
    bool open_ = false;   // an INSERT is written up to its last row
    std::size_t statementLength_ = 0;
};

// Rows written so far against the server's estimate, told at most every kReportEvery.
class ProgressReport {
public:
    ProgressReport(const ScriptProgress& progress, std::uint64_t estimated)
        : progress_(progress), estimated_(estimated) {
        report();
    }

    void addRow() {
        ++written_;
        if (!progress_ || written_ % kRowsBetweenClockReadings != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= kReportEvery) report();
    }

    void finish() { report(); }

private:
    static constexpr std::uint64_t kRowsBetweenClockReadings = 1024;
    static constexpr std::chrono::milliseconds kReportEvery{250};

    void report() {
        last_ = std::chrono::steady_clock::now();
        if (progress_) progress_(written_, std::max(written_, estimated_));
    }

    const ScriptProgress& progress_;
    const std::uint64_t estimated_;
    std::uint64_t written_ = 0;
    std::chrono::steady_clock::time_point last_;
};

// MariaDB from 10.2.3 on, as VERSION() names it ("10.11.6-MariaDB-0+deb12u1").
bool takesExecuteImmediate(const std::string& version) {
    unsigned major = 0, minor = 0, patch = 0;
    if (version.find("MariaDB") == std::string::npos ||
        std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch) != 3) {
        return false;
    }
    return std::make_tuple(major, minor, patch) >= std::make_tuple(10u, 2u, 3u);
}

// What the tables read from one database become in the script.
class ScriptWriter {
public:
    ScriptWriter(StatementExecutor& executor, BackupFile& file, std::string_view database)
        : executor_(executor), file_(file), database_(database) {
        eachRow(executor_, "SELECT VERSION(), @@GLOBAL.time_zone", [this](ResultRow row) {
            executeImmediate_ = takesExecuteImmediate(valueText(row[0]));
            defaultTimeZone_ = valueText(row[1]);
        });
    }

    std::uint64_t estimatedRows(std::span<const std::string> tables) {
        std::string names;
        for (const std::string& table : tables) {
            if (!names.empty()) names += ',';
            names += stringLiteral(table);
        }
        std::uint64_t rows = 0;
        readRows(executor_,
                 "SELECT CAST(COALESCE(SUM(TABLE_ROWS), 0) AS UNSIGNED) FROM information_schema.TABLES WHERE "
                 "TABLE_SCHEMA = " +
                     stringLiteral(database_) + " AND TABLE_NAME IN (" + names +
                     ") AND COALESCE(ENGINE, '') <> 'MRG_MyISAM'",
                 database_, [&rows](ResultRow row) { rows = std::stoull(valueText(row[0])); });
        return rows;
    }

    void writeTable(std::string_view table, ProgressReport& progress) {
        std::string definition;
        readRows(executor_, "SHOW CREATE TABLE " + inDatabase(database_, table), table,
                 [&definition](ResultRow row) { definition = valueText(row[1]); });
        const TableShape shape = shapeOf(executor_, database_, table);
        definition = withLettersBeyondTheBmp(executor_, database_, table, std::move(definition));
        const std::string name = quotedIdentifier(table);
        file_.write("\nDROP TABLE IF EXISTS " + name + ";\n" + definition + ";\n");
        if (!shape.merge) writeRows(table, shape, progress);
        writeTriggers(table);
    }

private:
    void writeRows(std::string_view table, const TableShape& shape, ProgressReport& progress) {
        const std::string name = quotedIdentifier(table);
        std::string columnList, selection;
        for (const Column& column : shape.columns) {
            if (!columnList.empty()) {
                columnList += ',';
                selection += ", ";
            }
            columnList += quotedIdentifier(column.name);
            selection += selected(column);
        }
        if (shape.versioned) file_.write("SET @@SESSION.system_versioning_insert_history = 1;\n");
        file_.write("/*!40000 ALTER TABLE " + name + " DISABLE KEYS */;\n");
        RowWriter rows(file_, shape.columns, "INSERT INTO " + name + " (" + columnList + ") VALUES ");
        try {
            readRows(executor_,
                     "SELECT " + selection + " FROM " + inDatabase(database_, table) +
                         (shape.versioned ? " FOR SYSTEM_TIME ALL" : ""),
                     table, [&rows, &progress](ResultRow row) {
                         rows.add(row);
                         progress.addRow();
                     });
        } catch (const DatabaseError& error) {
            if (error.errorNumber() == 0) throw;  // a warning, which names the table already
            throw DatabaseError(error.errorNumber(),
                                "a „" + std::string(table) + "” tábla sorai nem olvashatók (" + error.what() + ")");
        }
        rows.finish();
        file_.write("/*!40000 ALTER TABLE " + name + " ENABLE KEYS */;\n");
        if (!computedInUtc(table, shape)) {
            // The rows went in under UTC, so that each TIMESTAMP is exact; a
            // stored value that UTC does not give was most likely computed in
            // the server's default time zone, and is computed again so.
            file_.write("SET TIME_ZONE = " + stringLiteral(defaultTimeZone_) + ";\n" +
                        (shape.versioned ? "SET @@SESSION.system_versioning_alter_history = KEEP;\n" : "") +
                        "ALTER TABLE " + name + " FORCE, ALGORITHM = COPY;\n" +
                        (shape.versioned ? "SET @@SESSION.system_versioning_alter_history = ERROR;\n" : "") +
                        "/*!40103 SET TIME_ZONE='+00:00' */;\n");
        }
        if (shape.versioned) file_.write("SET @@SESSION.system_versioning_insert_history = 0;\n");
    }

    // True when every stored generated value of the table is what UTC, the
    // script's time zone, computes (so also when there is none).
    bool computedInUtc(std::string_view table, const TableShape& shape) {
        if (shape.storedGenerated.empty() || defaultTimeZone_ == "+00:00") return true;
        std::string differs;
        for (const auto& [name, expression] : shape.storedGenerated) {
            differs += (differs.empty() ? "NOT (" : " OR NOT (") + quotedIdentifier(name) + " <=> (" + expression + "))";
        }
        bool found = false;
        readRows(
            executor_,
            "SELECT EXISTS (SELECT 1 FROM " + inDatabase(database_, table) +
                (shape.versioned ? " FOR SYSTEM_TIME ALL" : "") + " WHERE " + differs + ")",
            table, [&found](ResultRow row) { found = valueText(row[0]) == "1"; }, WarningsOnRead::allowed);
        return !found;
    }

    // Each trigger as the server reports it, under the sql_mode and character
    // set it was made with, which the restore sets around it. On MariaDB
    // 10.2.3 and later the statement goes over as its bytes, so that the
    // client neither cuts a comment from its end nor finds a delimiter in it;
    // elsewhere the delimiter stands on a line of its own, after any comment
    // that ends the body.
    void writeTriggers(std::string_view table) {
        std::vector<std::string> names;
        readRows(executor_,
                 "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = " +
                     stringLiteral(database_) + " AND EVENT_OBJECT_TABLE = " + stringLiteral(table) +
                     " ORDER BY EVENT_MANIPULATION, ACTION_TIMING, ACTION_ORDER",
                 table, [&names](ResultRow row) { names.push_back(valueText(row[0])); });
        for (const std::string& name : names) {
            readRows(executor_, "SHOW CREATE TRIGGER " + inDatabase(database_, name), table, [this](ResultRow row) {
                const std::string characterSet = valueText(row[3]);
                std::string trigger =
                    "SET @parceldb_create_sql_mode = @@SQL_MODE, SQL_MODE = " + stringLiteral(valueText(row[1])) +
                    ", CHARACTER_SET_CLIENT = " + characterSet + ", COLLATION_CONNECTION = " + valueText(row[4]) + ";\n";
                if (executeImmediate_) {
                    trigger += "EXECUTE IMMEDIATE _" + characterSet + " X'";
                    appendHex(trigger, valueText(row[2]));
                    trigger += "';\n";
                } else {
                    trigger += "DELIMITER ;;\n" + valueText(row[2]) + "\n;;\nDELIMITER ;\n";
                }
                file_.write(trigger + "SET SQL_MODE = @parceldb_create_sql_mode;\n/*!40101 SET NAMES utf8mb4 */;\n");
            });
        }
    }

    StatementExecutor& executor_;
    BackupFile& file_;
    const std::string database_;
    bool executeImmediate_ = false;
    std::string defaultTimeZone_;
};

// Back to how the connection reads: its own character set, the server's time zone.
std::string readingAsConnection() {
    const std::string characterSet(kConnectionSettings.characterSet);
    return "SET SESSION character_set_client = " + characterSet + ", character_set_connection = " + characterSet +
           ", character_set_results = " + characterSet + ", time_zone = DEFAULT";
}

}  // namespace

void writeScript(StatementExecutor& executor, BackupFile& file, std::string_view database,
                 std::span<const std::string> tables, const ScriptProgress& progress) {
    file.write(kScriptSettings);
    execute(executor, kReadingForScript);
    try {
        ScriptWriter writer(executor, file, database);
        ProgressReport report(progress, progress ? writer.estimatedRows(tables) : 0);
        for (const std::string& table : tables) writer.writeTable(table, report);
        report.finish();
    } catch (...) {
        // The session may live on (the window keeps its connection); the
        // failure of the script is the one reported, not this one's.
        try {
            execute(executor, readingAsConnection());
        } catch (const DatabaseError&) {
        }
        throw;
    }
    execute(executor, readingAsConnection());
}

}  // namespace parceldb
