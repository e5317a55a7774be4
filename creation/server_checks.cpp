#include "creation/server_checks.h"

#include <mysqld_error.h>

#include <string>

#include "connection/database_error.h"

namespace parceldb {
namespace {

constexpr std::string_view kWritable[] = {"SELECT NOT @@read_only"};
// 1: no Galera node; 2: a Galera node that replicates MyISAM rows; 0: one that does not.
constexpr std::string_view kReplicatedRows[] = {
    "SELECT IF(@@wsrep_on, IF(FIND_IN_SET('REPLICATE_MYISAM', @@wsrep_mode) > 0, 2, 0), 1)"};

}  // namespace

const Statement kWritableServerCheck = kWritable;
const Statement kReplicatedRowsCheck = kReplicatedRows;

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
    return true;
}

}  // namespace parceldb
