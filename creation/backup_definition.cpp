/*
 * Repairs a table definition in which letters outside the Basic Multilingual Plane were printed as
 * question marks, in ENUM or SET members and in column defaults. It picks the columns that show a
 * question mark, has the server store the affected values in a temporary one-column table, and
 * reads them back as utf8mb4. Each column's line in the definition is then patched, and other
 * lines stay as they were.
 */
#include "creation/backup_definition.h"

#include <vector>

#include "connection/database_error.h"
#include "connection/one_line.h"
#include "creation/backup_reading.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

// The members of an ENUM or SET type as SHOW CREATE TABLE quotes them:
// enum('a','it''s',...). Only their count matters here.
std::size_t memberCount(std::string_view type) {
    // Counts opening quotes: enum('a','it''s') gives 2, since the doubled quote is skipped as part
    // of the second member. A type with no bracket gives 0.
    std::size_t count = 0;
    for (std::size_t at = type.find('('); at != std::string_view::npos && at < type.size(); ++at) {
        if (type[at] != '\'') continue;
        ++count;
        for (++at; at < type.size(); ++at) {
            if (type[at] == '\\') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the member.
                ++at;
            } else if (type[at] == '\'') {
                if (at + 1 < type.size() && type[at + 1] == '\'') {
                    ++at;
                } else {
                    break;
                }
            }
        }
    }
    return count;
}

}  // namespace

// The column itself holds each letter whole, so an empty temporary copy of
// the column is given each member (by its number) and its default, and their
// bytes, in utf8mb4, take the place of the question marks.
std::string withLettersBeyondTheBmp(StatementExecutor& executor, std::string_view database, std::string_view table,
                                    std::string definition) {
    struct Damaged {
        std::string name, dataType, type, defaultValue;
    };
    std::vector<Damaged> columns;
    readRows(executor,
             "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE " +
                 inTables(database, table) +
                 " AND CHARACTER_SET_NAME IN ('utf8mb4', 'utf16', 'utf16le', 'utf32') AND (COLUMN_DEFAULT LIKE '''%?%' "
                 "OR (DATA_TYPE IN ('enum', 'set') AND COLUMN_TYPE LIKE '%?%'))",
             table, [&columns](ResultRow row) {
                 columns.push_back({valueText(row[0]), valueText(row[1]), valueText(row[2]), valueText(row[3])});
             });
    // One name serves every column in turn, so the copy must be dropped before the next round
    // creates it.
    const std::string copy = inDatabase(database, "parceldb_create_letters");
    for (const Damaged& column : columns) {
        const std::string name = quotedIdentifier(column.name);
        // The line break and indent tie the match to the start of a column's line, so a key that
        // mentions the column is not hit. Searching afresh each round matters because earlier
        // replacements shift the text.
        const std::size_t line = definition.find("\n  " + name + " ");
        if (line == std::string::npos) continue;
        execute(executor, "CREATE TEMPORARY TABLE " + copy + " SELECT " + name + " FROM " +
                              inDatabase(database, table) + " LIMIT 0");
        std::string type = column.type;
        std::string defaultValue = column.defaultValue;
        try {
            const std::size_t members = column.type.find('?') == std::string::npos ? 0 : memberCount(column.type);
            if (members > 0) {
                std::string values;
                for (std::size_t number = 1; number <= members; ++number) {
                    // An ENUM value is its position and a SET value is a bit, so three members
                    // give 1, 2, 3 or 1, 2, 4. A SET has at most 64 members, which keeps the shift
                    // within 63.
                    const std::string value =
                        column.dataType == "set" ? std::to_string(1ULL << (number - 1)) : std::to_string(number);
                    values += (values.empty() ? "(" : "),(") + value;
                }
                execute(executor, "INSERT INTO " + copy + " (" + name + ") VALUES " + values + ")");
                type = column.dataType + "(";
                // Adding 0 sorts by number instead of by text, which returns the members in their
                // defined order.
                readRows(
                    executor, "SELECT CONVERT(" + name + " USING utf8mb4) FROM " + copy + " ORDER BY " + name + " + 0",
                    table,
                    [&type](ResultRow row) {
                        if (type.back() != '(') type += ',';
                        type += stringLiteral(valueText(row[0]));
                    });
                type += ")";
                // Emptied so that the default is read from a single row below.
                execute(executor, "DELETE FROM " + copy);
            }
            // A default with a genuine question mark also goes this way and comes back unchanged.
            if (defaultValue.starts_with('\'') && defaultValue.find('?') != std::string::npos) {
                execute(executor, "INSERT INTO " + copy + " () VALUES ()");
                readRows(executor, "SELECT CONVERT(" + name + " USING utf8mb4) FROM " + copy, table,
                         [&defaultValue](ResultRow row) { defaultValue = stringLiteral(valueText(row[0])); });
            }
        } catch (...) {
            // A failed cleanup is swallowed so that the throw below passes on the first error.
            try {
                execute(executor, "DROP TEMPORARY TABLE IF EXISTS " + copy);
            } catch (const DatabaseError&) {
            }
            throw;
        }
        execute(executor, "DROP TEMPORARY TABLE " + copy);
        const std::size_t lineEnd = definition.find('\n', line + 1);
        std::string text = definition.substr(line, lineEnd - line);
        // Starting the search near the end of the quoted name keeps type-like text inside the name
        // from being replaced.
        if (const std::size_t at = text.find(column.type, name.size()); at != std::string::npos) {
            text.replace(at, column.type.size(), type);
        }
        if (const std::size_t at = text.find("DEFAULT " + column.defaultValue); at != std::string::npos) {
            // The 8 skips "DEFAULT " with its space, so just the value is replaced.
            text.replace(at + 8, column.defaultValue.size(), defaultValue);
        }
        definition.replace(line, lineEnd - line, text);
    }
    return definition;
}

}  // namespace parceldb
