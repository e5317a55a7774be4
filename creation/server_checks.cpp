#include "creation/server_checks.h"

#include <mysqld_error.h>

#include <string>
#include <vector>

#include "connection/database_error.h"
#include "connection/one_line.h"
#include "connection/text_encoding.h"
#include "creation/cluster_state.h"
#include "creation/schema_statements.h"

namespace parceldb {
namespace {

constexpr std::string_view kWritable[] = {"SELECT NOT @@read_only"};
// 1: no Galera node; 2: a Galera node that replicates MyISAM rows; 0: one that does not.
constexpr std::string_view kReplicatedRows[] = {
    "SELECT IF(@@wsrep_on, IF(FIND_IN_SET('REPLICATE_MYISAM', @@wsrep_mode) > 0, 2, 0), 1)"};
constexpr std::string_view kForeignKeyChecksOff[] = {"SET SESSION foreign_key_checks = 0"};
constexpr std::string_view kForeignKeyChecksAsServerSets[] = {"SET SESSION foreign_key_checks = DEFAULT"};

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.emplace_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

}  // namespace

const Statement kWritableServerCheck = kWritable;
const Statement kReplicatedRowsCheck = kReplicatedRows;
// One value, or NULL when nothing references the eleven: "1" when they do not
// reference one another (as the other checks answer 1 when the run can go as
// it stands), else "0"; then one line per reference from another table, its
// fields (database, table, key, referenced table) apart by tabs.
// The engine's condition is a constant subquery: with no InnoDB table among
// the eleven the server answers without opening any table of any database.
Statement foreignKeyCheck() {
    static const OneLine check = [] {
        const std::string eleven = "(" + elevenNameLiterals() + ")";
        return OneLine(
            "SELECT CONCAT(MIN(NOT inside), IFNULL(GROUP_CONCAT(IF(inside, NULL, CONCAT_WS('\\t', constraint_schema, "
            "table_name, constraint_name, referenced_table_name)) ORDER BY constraint_schema, table_name, constraint_name "
            "SEPARATOR '\\n'), '')) "
            "FROM (SELECT constraint_schema, table_name, constraint_name, referenced_table_name, "
            "constraint_schema = 'parceldb' AND table_name IN " + eleven + " AS inside "
            "FROM information_schema.REFERENTIAL_CONSTRAINTS "
            "WHERE unique_constraint_schema = 'parceldb' AND referenced_table_name IN " + eleven + " "
            "AND EXISTS (SELECT 1 FROM information_schema.TABLES WHERE table_schema = 'parceldb' AND engine = 'InnoDB' "
            "AND table_name IN " + eleven + ")) AS refs");
    }();
    return check;
}

bool refuseUnsuitableServer(StatementExecutor& executor) {
    if (executor.selectValue(kWritableServerCheck) != "1") throw DatabaseError(0, std::string(kReadOnlyServer));
    std::optional<std::string> rowsReplicated;
    try {
        rowsReplicated = executor.selectValue(kReplicatedRowsCheck);
    } catch (const DatabaseError& error) {
        // A server built without Galera knows neither variable.
        if (error.errorNumber() != ER_UNKNOWN_SYSTEM_VARIABLE) throw;
        return false;
    }
    if (rowsReplicated == "1") return false;
    if (rowsReplicated != "2") throw DatabaseError(0, std::string(kGaleraWithoutMyIsam));
    refuseUnlessTakingWrites(executor, kNotStarted);
    return true;
}

bool elevenReferenceOneAnother(StatementExecutor& executor) {
    const std::optional<std::string> references = executor.selectValue(foreignKeyCheck());
    if (!references || references->empty()) return false;
    std::string outside;
    if (references->size() > 1) {
        for (const std::string& line : split(std::string_view(*references).substr(1), '\n')) {
            const std::vector<std::string> field = split(windows1250ToUtf8(line), '\t');
            if (field.size() != 4) continue;
            // A table of the database itself is named alone, one elsewhere with its database.
            outside += std::string(outside.empty() ? "" : ", ") + "„" +
                       (field[0] == "parceldb" ? "" : field[0] + ".") + field[1] + "” → „" + field[3] + "” (" +
                       field[2] + ")";
        }
        throw DatabaseError(0, std::string(kReferencedFromOutside) + outside + std::string(kReferencesAdvice));
    }
    return references->front() == '0';
}

ForeignKeyChecksOffForDrops::~ForeignKeyChecksOffForDrops() {
    try {
        turnBackOn();
    } catch (...) {
    }
}

void ForeignKeyChecksOffForDrops::turnOff() {
    executor_.execute(kForeignKeyChecksOff);
    off_ = true;
}

void ForeignKeyChecksOffForDrops::turnBackOn() {
    if (!off_) return;
    off_ = false;
    executor_.execute(kForeignKeyChecksAsServerSets);
}

}  // namespace parceldb
