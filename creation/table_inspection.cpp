#include "creation/table_inspection.h"

#include <mysqld_error.h>

#include <algorithm>

#include "connection/database_error.h"
#include "connection/joined.h"
#include "connection/one_line.h"
#include "creation/run_table_shapes.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

using Row = std::vector<std::string>;

// One read for the whole look: each part's rows are tagged with the part's
// number, the table and a key to sort by, and sorted here (the server would
// sort the union in a temporary table on disk, which costs more than the
// whole look otherwise does); the values follow, each part's in the shape of
// the parts of RunTableShape, so that both sides compare as text.
// information_schema.TRIGGERS leaves out, without a word, the triggers of
// tables the login has no TRIGGER right on; so the login's own rights (the
// last part, counted without a derived table for the same reason) say
// whether no trigger means none: on the whole database (the sixth part) or
// on a table of it (the seventh). A grant on a database or table whose name
// differs only in case is not one on `parceldb` where names are
// case-sensitive, so names are compared byte for byte.
enum Part { kTablePart = 1, kColumnPart, kKeyPart, kCheckPart, kTriggerPart, kTriggerRightPart, kTableTriggerRightPart };
constexpr std::string_view kNamesPlaceholder = "@names@";
constexpr std::string_view kShapesQuery =
    "SELECT 1 AS part, TABLE_NAME AS t, '' AS k, TABLE_TYPE AS a, ENGINE AS b, TABLE_COLLATION AS c, "
    "CREATE_OPTIONS AS d, TABLE_COMMENT AS e "
    "FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'parceldb' "
    "AND TABLE_TYPE NOT IN ('VIEW', 'TEMPORARY') AND TABLE_NAME IN @names@ "
    "UNION ALL SELECT 2, TABLE_NAME, LPAD(ORDINAL_POSITION, 10, '0'), COLUMN_NAME, "
    "CONCAT_WS(' ', COLUMN_TYPE, IF(IS_NULLABLE = 'YES', 'NULL', 'NOT NULL'), "
    "CONCAT('DEFAULT ', IFNULL(COLUMN_DEFAULT, 'NULL')), CONCAT('COLLATE ', COLLATION_NAME), NULLIF(EXTRA, ''), "
    "IF(COLUMN_COMMENT = '', NULL, CONCAT('COMMENT ', QUOTE(COLUMN_COMMENT)))), NULL, NULL, NULL "
    "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'parceldb' AND TABLE_NAME IN @names@ "
    "UNION ALL SELECT 3, TABLE_NAME, INDEX_NAME, INDEX_NAME, CONCAT_WS(' ', IF(MIN(NON_UNIQUE) = 0, 'UNIQUE', NULL), "
    "CONCAT('(', GROUP_CONCAT(CONCAT(COLUMN_NAME, IFNULL(CONCAT('(', SUB_PART, ')'), '')) "
    "ORDER BY SEQ_IN_INDEX SEPARATOR ','), ')'), MIN(INDEX_TYPE)), NULL, NULL, NULL "
    "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = 'parceldb' AND TABLE_NAME IN @names@ "
    "GROUP BY TABLE_NAME, INDEX_NAME "
    "UNION ALL SELECT 4, TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_NAME, NULL, NULL, NULL, NULL "
    "FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = 'parceldb' AND TABLE_NAME IN @names@ "
    "UNION ALL SELECT 5, EVENT_OBJECT_TABLE, TRIGGER_NAME, TRIGGER_NAME, NULL, NULL, NULL, NULL "
    "FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = 'parceldb' AND EVENT_OBJECT_TABLE IN @names@ "
    "UNION ALL SELECT 6, '', '', "
    "(SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES WHERE PRIVILEGE_TYPE = 'TRIGGER' AND GRANTEE = @grantee@) + "
    "(SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES WHERE PRIVILEGE_TYPE = 'TRIGGER' "
    "AND 'parceldb' LIKE BINARY TABLE_SCHEMA AND GRANTEE = @grantee@), NULL, NULL, NULL, NULL "
    "UNION ALL SELECT 7, TABLE_NAME, '', '', NULL, NULL, NULL, NULL "
    "FROM information_schema.TABLE_PRIVILEGES WHERE PRIVILEGE_TYPE = 'TRIGGER' AND GRANTEE = @grantee@ "
    "AND BINARY TABLE_SCHEMA = 'parceldb' AND BINARY TABLE_NAME IN @names@";
// The login's account as the privilege tables name it: 'user'@'host'.
constexpr std::string_view kGranteePlaceholder = "@grantee@";
constexpr std::string_view kGrantee =
    "CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')";

void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

std::string shapesQuery(const std::string& names) {
    std::string sql(kShapesQuery);
    replaceAll(sql, kNamesPlaceholder, names);
    replaceAll(sql, kGranteePlaceholder, kGrantee);
    return sql;
}

// The parts of `table` the server reports, keyed by name, in its order.
std::vector<std::pair<std::string, std::string>> partsOf(const std::vector<Row>& rows, std::string_view table) {
    std::vector<std::pair<std::string, std::string>> parts;
    for (const Row& row : rows) {
        if (row.at(0) == table) parts.emplace_back(row.at(1), row.at(2));
    }
    return parts;
}

// The names whose description is not the same on both sides: missing, added
// or changed, first as found, then as expected. When none differs but the
// order does, `orderDiffers`.
std::vector<std::string> differingNames(const std::vector<std::pair<std::string, std::string>>& found,
                                        std::span<const ShapePart> expected, bool& orderDiffers) {
    auto expectedShape = [&expected](const std::string& name) -> std::optional<std::string_view> {
        for (const ShapePart& part : expected) {
            if (part.name == name) return part.shape;
        }
        return std::nullopt;
    };
    auto foundShape = [&found](std::string_view name) -> std::optional<std::string_view> {
        for (const auto& [partName, shape] : found) {
            if (partName == name) return shape;
        }
        return std::nullopt;
    };
    std::vector<std::string> names;
    for (const auto& [name, shape] : found) {
        if (expectedShape(name) != std::optional<std::string_view>(shape)) names.push_back(name);
    }
    for (const ShapePart& part : expected) {
        if (!foundShape(part.name)) names.emplace_back(part.name);
    }
    orderDiffers = false;
    if (names.empty()) {
        for (std::size_t at = 0; at < found.size(); ++at) {
            if (found[at].first != expected[at].name) orderDiffers = true;
        }
    }
    return names;
}

std::vector<std::string> definitionDifferences(const Row& table, const std::vector<Row>& columns,
                                               const std::vector<Row>& keys, const RunTableShape& shape) {
    std::vector<std::string> found;
    if (table.at(1) != "BASE TABLE") found.push_back("típus: " + table.at(1));
    if (table.at(2) != shape.engine) found.push_back("motor: " + table.at(2) + ", várt: " + shape.engine);
    if (table.at(3) != shape.collation) found.push_back("rendezés: " + table.at(3) + ", várt: " + shape.collation);
    if (!table.at(4).empty()) found.push_back("táblabeállítások: " + table.at(4));
    if (!table.at(5).empty()) found.push_back("megjegyzés: " + table.at(5));
    bool orderDiffers = false;
    const std::vector<std::string> differingColumns = differingNames(partsOf(columns, shape.name), shape.columns, orderDiffers);
    if (!differingColumns.empty()) found.push_back("oszlopok: " + joined(differingColumns));
    if (orderDiffers) found.push_back("oszlopok sorrendje");
    const std::vector<std::string> differingKeys = differingNames(partsOf(keys, shape.name), shape.keys, orderDiffers);
    if (!differingKeys.empty()) found.push_back("kulcsok: " + joined(differingKeys));
    return found;
}

// The rows of a table, each named by the table and, when the table has the
// run's columns, written down as its seed row is. Counting up to two, the
// first two rows found, one a row, read as they are: a derived table to
// count them in would be written to a temporary table, on disk for rows
// with long text. Counting every one, one row: the count and the least of
// the rows (which is all that matters when there is one). The table is named
// once only: under LOCK TABLES a second mention would need a lock of its own.
std::string rowsProbe(const RunTableShape& shape, bool runsColumns, RowCounting counting) {
    const std::string table = inParceldb(shape.name);
    std::string seed = "NULL";
    if (runsColumns && !shape.seedRow.empty()) {
        seed = "CONCAT_WS(','";
        for (const ShapePart& column : shape.columns) seed += ", QUOTE(" + quotedIdentifier(column.name) + ")";
        seed += ")";
    }
    if (counting == RowCounting::upToTwo) return "SELECT " + stringLiteral(shape.name) + ", " + seed + " FROM " + table + " LIMIT 2";
    return "SELECT " + stringLiteral(shape.name) + ", COUNT(*), MIN(" + seed + ") FROM " + table;
}

// `probed` holds the rows of the table's probe, as counted.
void takeRows(TableState& state, const RunTableShape& shape, RowCounting counting, const std::vector<Row>& probed) {
    std::string seed;
    if (counting == RowCounting::upToTwo) {
        state.rows = probed.size();
        if (!probed.empty()) seed = probed.front().at(1);
    } else {
        state.rows = std::stoull(probed.at(0).at(1));
        seed = probed.at(0).at(2);
    }
    const std::uint64_t seedRows = shape.seedRow.empty() ? 0 : 1;
    state.onlySeedRows = state.rows == 0 || (state.rows == seedRows && seed == shape.seedRow);
}

// The rows of `rows` that name `table` first.
std::vector<Row> rowsNaming(const std::vector<Row>& rows, std::string_view table) {
    std::vector<Row> naming;
    for (const Row& row : rows) {
        if (row.at(0) == table) naming.push_back(row);
    }
    return naming;
}

}  // namespace

bool TablesInspection::holdsUserData(const TableState& table) const {
    return table.exists && (!table.differences.empty() || !table.onlySeedRows || table.unreadable || !table.triggersVisible);
}

TablesInspection inspectTables(StatementExecutor& executor, RowCounting counting, std::string& waitingFor) {
    std::vector<Row> tables, columns, keys, checks, triggers, tableTriggerRights;
    bool triggerRight = false;
    std::vector<std::pair<int, Row>> shapes;
    for (Row& row : rowsOf(executor, shapesQuery("(" + elevenNameLiterals() + ")"), ColumnText::utf8)) {
        const int part = std::stoi(row.at(0));
        shapes.emplace_back(part, std::move(row));
    }
    // By part, table and key; then without the part and the key.
    std::stable_sort(shapes.begin(), shapes.end(), [](const auto& left, const auto& right) {
        if (left.first != right.first) return left.first < right.first;
        const Row& a = left.second;
        const Row& b = right.second;
        if (beforeAsServerSorts(a.at(1), b.at(1)) || beforeAsServerSorts(b.at(1), a.at(1))) {
            return beforeAsServerSorts(a.at(1), b.at(1));
        }
        return beforeAsServerSorts(a.at(2), b.at(2));
    });
    for (auto& [part, row] : shapes) {
        row.erase(row.begin() + 2);
        row.erase(row.begin());
        switch (part) {
        case kTablePart: tables.push_back(std::move(row)); break;
        case kColumnPart: columns.push_back(std::move(row)); break;
        case kKeyPart: keys.push_back(std::move(row)); break;
        case kCheckPart: checks.push_back(std::move(row)); break;
        case kTriggerPart: triggers.push_back(std::move(row)); break;
        case kTriggerRightPart: triggerRight = row.at(1) != "0"; break;
        case kTableTriggerRightPart: tableTriggerRights.push_back(std::move(row)); break;
        }
    }

    TablesInspection inspection;
    inspection.triggersVisible = triggerRight;
    std::vector<std::pair<std::string, std::string>> probes;  // table, query
    for (const RunTableShape& shape : runTableShapes()) {
        TableState& state = inspection.tables.emplace_back();
        state.name = shape.name;
        const auto table = std::find_if(tables.begin(), tables.end(), [&shape](const Row& row) { return row.at(0) == shape.name; });
        if (table == tables.end()) continue;
        state.exists = true;
        state.differences = definitionDifferences(*table, columns, keys, shape);
        for (const Row& check : checks) {
            if (check.at(0) == shape.name) state.differences.push_back("CHECK megszorítás: " + check.at(1));
        }
        state.triggersVisible = triggerRight;
        for (const Row& right : tableTriggerRights) {
            if (right.at(0) == shape.name) state.triggersVisible = true;
        }
        for (const Row& trigger : triggers) {
            if (trigger.at(0) != shape.name) continue;
            state.differences.push_back("trigger: " + trigger.at(1));
            state.triggersVisible = true;
        }
        probes.emplace_back(state.name, rowsProbe(shape, state.differences.empty(), counting));
    }
    if (probes.empty()) return inspection;

    auto stateOf = [&inspection](const std::string& name) -> TableState& {
        return *std::find_if(inspection.tables.begin(), inspection.tables.end(),
                             [&name](const TableState& state) { return state.name == name; });
    };
    auto shapeOf = [](const std::string& name) -> const RunTableShape& {
        return *std::find_if(runTableShapes().begin(), runTableShapes().end(),
                             [&name](const RunTableShape& shape) { return shape.name == name; });
    };
    std::string together;
    for (const auto& [name, probe] : probes) {
        together += (together.empty() ? "(" : " UNION ALL (") + probe + ")";
    }
    try {
        const std::vector<Row> probed = rowsOf(executor, together, ColumnText::utf8);
        for (const auto& [name, probe] : probes) takeRows(stateOf(name), shapeOf(name), counting, rowsNaming(probed, name));
        return inspection;
    } catch (const DatabaseError& error) {
        if (error.connectionLost()) throw;
        if (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT) {
            // The wait is over; which table it was is asked without waiting again.
            for (const auto& [name, probe] : probes) {
                try {
                    rowsOf(executor, "SET STATEMENT lock_wait_timeout = 0 FOR " + probe, ColumnText::utf8);
                } catch (const DatabaseError& probeError) {
                    if (probeError.connectionLost()) throw;
                    if (probeError.errorNumber() != ER_LOCK_WAIT_TIMEOUT) continue;
                    waitingFor = name;
                    break;
                }
            }
            throw;
        }
    }
    // One of them cannot be read: table by table, to name it.
    for (const auto& [name, probe] : probes) {
        try {
            takeRows(stateOf(name), shapeOf(name), counting, rowsOf(executor, probe, ColumnText::utf8));
        } catch (const DatabaseError& error) {
            if (error.connectionLost()) throw;
            stateOf(name).unreadable = error.what();
        }
    }
    return inspection;
}

}  // namespace parceldb
