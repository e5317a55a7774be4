#include "creation/backup_script.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

// Past this size an INSERT is ended and the next one begun, well below any
// server's max_allowed_packet.
constexpr std::size_t kInsertBytes = 1 << 20;

void eachRow(StatementExecutor& executor, std::string_view sql, const RowHandler& handler) {
    const std::array<std::string_view, 1> lines{sql};
    executor.selectRows(lines, handler);
}

std::string text(const std::optional<std::string_view>& value) { return value ? std::string(*value) : std::string(); }

// How a column's value is read and written back so that it comes back bit for bit.
enum class ValueForm {
    Plain,       // numbers, as the server prints them (shortest exact form for DOUBLE)
    FloatWide,   // FLOAT read as DOUBLE, which prints its exact value
    Quoted,      // dates and times, ASCII text
    Bits,        // BIT, as b'...'
    Hex,         // bytes, as X'...', under the column's character set if it has one
};

struct Column {
    std::string name;
    ValueForm form;
    std::string characterSet;  // empty for byte columns
};

ValueForm formOf(std::string_view dataType) {
    for (std::string_view number : {"tinyint", "smallint", "mediumint", "int", "bigint", "decimal", "double", "year"}) {
        if (dataType == number) return ValueForm::Plain;
    }
    if (dataType == "float") return ValueForm::FloatWide;
    if (dataType == "bit") return ValueForm::Bits;
    for (std::string_view temporal : {"date", "time", "datetime", "timestamp"}) {
        if (dataType == temporal) return ValueForm::Quoted;
    }
    return ValueForm::Hex;
}

std::string selected(const Column& column) {
    const std::string name = quotedIdentifier(column.name);
    switch (column.form) {
    case ValueForm::Plain:
    case ValueForm::Quoted: return name;
    case ValueForm::FloatWide: return "CAST(" + name + " AS DOUBLE)";
    case ValueForm::Bits: return "BIN(" + name + ")";
    case ValueForm::Hex: return "HEX(" + name + ")";
    }
    return name;
}

void appendLiteral(std::string& out, const Column& column, const std::optional<std::string_view>& value) {
    if (!value) {
        out += "NULL";
        return;
    }
    switch (column.form) {
    case ValueForm::Plain:
    case ValueForm::FloatWide: out += *value; return;
    case ValueForm::Quoted: out += stringLiteral(*value); return;
    case ValueForm::Bits: out += "b'" + std::string(*value) + "'"; return;
    case ValueForm::Hex:
        if (value->empty()) {
            out += "''";  // the same in every character set, and the commonest value by far
            return;
        }
        if (!column.characterSet.empty()) out += "_" + column.characterSet + " ";
        out += "X'";
        out += *value;
        out += "'";
        return;
    }
}

std::vector<Column> columnsOf(StatementExecutor& executor, std::string_view table) {
    std::vector<Column> columns;
    eachRow(executor,
            "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_SET_NAME FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = 'parceldb' AND TABLE_NAME = " + stringLiteral(table) +
                " AND IS_GENERATED = 'NEVER' ORDER BY ORDINAL_POSITION",
            [&columns](ResultRow row) {
                columns.push_back({text(row[0]), formOf(text(row[1])), text(row[2])});
            });
    return columns;
}

}  // namespace

void writeTable(StatementExecutor& executor, BackupFile& file, std::string_view table) {
    std::string definition;
    eachRow(executor, "SHOW CREATE TABLE " + inParceldb(table), [&definition](ResultRow row) { definition = text(row[1]); });
    const std::string name = quotedIdentifier(table);
    file.write("\nDROP TABLE IF EXISTS " + name + ";\n" + definition + ";\n");

    const std::vector<Column> columns = columnsOf(executor, table);
    std::string columnList, selection;
    for (const Column& column : columns) {
        columnList += (columnList.empty() ? "" : ",") + quotedIdentifier(column.name);
        selection += (selection.empty() ? "" : ", ") + selected(column);
    }
    const std::string insertStart = "INSERT INTO " + name + " (" + columnList + ") VALUES ";
    file.write("/*!40000 ALTER TABLE " + name + " DISABLE KEYS */;\n");
    std::string insert;
    eachRow(executor, "SELECT " + selection + " FROM " + inParceldb(table), [&](ResultRow row) {
        insert += insert.empty() ? insertStart : ",";
        insert += '(';
        for (std::size_t at = 0; at < columns.size(); ++at) {
            if (at != 0) insert += ',';
            appendLiteral(insert, columns[at], row[at]);
        }
        insert += ')';
        if (insert.size() >= kInsertBytes) {
            file.write(insert + ";\n");
            insert.clear();
        }
    });
    if (!insert.empty()) file.write(insert + ";\n");
    file.write("/*!40000 ALTER TABLE " + name + " ENABLE KEYS */;\n");
}

}  // namespace parceldb
