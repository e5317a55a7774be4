#include "creation/server_checks.h"

#include <mysqld_error.h>

#include <algorithm>
#include <array>
#include <string>

#include "connection/database_error.h"
#include "creation/schema_statements.h"

namespace parceldb {
namespace {

constexpr std::string_view kWritable[] = {"SELECT NOT @@read_only"};
constexpr std::string_view kReplicatedRows[] = {
    "SELECT NOT @@wsrep_on OR FIND_IN_SET('REPLICATE_MYISAM', @@wsrep_mode) > 0"};
// The engine's condition is a constant subquery: with no InnoDB table among
// the eleven the server answers without opening any table of any database.
constexpr std::string_view kForeignKeys[] = {
    "SELECT constraint_schema, table_name, constraint_name, referenced_table_name "
    "FROM information_schema.REFERENTIAL_CONSTRAINTS "
    "WHERE unique_constraint_schema = 'parceldb' AND referenced_table_name IN "
    "('alresz','berlo','muvag','tforma','varos','tulaj','tabla','haszn','kifiz','fekves','munk') "
    "AND EXISTS (SELECT 1 FROM information_schema.TABLES WHERE table_schema = 'parceldb' AND engine = 'InnoDB' "
    "AND table_name IN ('alresz','berlo','muvag','tforma','varos','tulaj','tabla','haszn','kifiz','fekves','munk')) "
    "ORDER BY constraint_schema, table_name, constraint_name"};
constexpr std::string_view kForeignKeyChecksOff[] = {"SET SESSION foreign_key_checks = 0"};
constexpr std::string_view kForeignKeyChecksAsServerSets[] = {"SET SESSION foreign_key_checks = DEFAULT"};

bool isOneOfTheEleven(std::string_view schema, std::string_view table) {
    return schema == "parceldb" &&
           std::any_of(kTableStatements.begin(), kTableStatements.end(),
                       [table](const TableStatements& statements) { return statements.name == table; });
}

std::string text(const std::optional<std::string_view>& value) { return value ? std::string(*value) : std::string(); }

}  // namespace

const Statement kWritableServerCheck = kWritable;
const Statement kReplicatedRowsCheck = kReplicatedRows;
const Statement kForeignKeyCheck = kForeignKeys;

void refuseUnsuitableServer(StatementExecutor& executor) {
    if (executor.selectValue(kWritableServerCheck) != "1") throw DatabaseError(0, std::string(kReadOnlyServer));
    std::optional<std::string> rowsReplicated;
    try {
        rowsReplicated = executor.selectValue(kReplicatedRowsCheck);
    } catch (const DatabaseError& error) {
        // A server built without Galera knows neither variable.
        if (error.errorNumber() != ER_UNKNOWN_SYSTEM_VARIABLE) throw;
        return;
    }
    if (rowsReplicated != "1") throw DatabaseError(0, std::string(kGaleraWithoutMyIsam));
}

bool elevenReferenceOneAnother(StatementExecutor& executor) {
    bool amongThemselves = false;
    std::string outside;
    executor.selectRows(kForeignKeyCheck, [&](ResultRow row) {
        const std::string schema = text(row[0]);
        const std::string table = text(row[1]);
        if (isOneOfTheEleven(schema, table)) {
            amongThemselves = true;
            return;
        }
        // A table of the database itself is named alone, one elsewhere with its database.
        outside += std::string(outside.empty() ? "" : ", ") + "„" + (schema == "parceldb" ? "" : schema + ".") +
                   table + "” → „" + text(row[3]) + "” (" + text(row[2]) + ")";
    });
    if (!outside.empty()) {
        throw DatabaseError(0, std::string(kReferencedFromOutside) + outside + std::string(kReferencesAdvice));
    }
    return amongThemselves;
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
