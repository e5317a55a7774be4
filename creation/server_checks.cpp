#include "creation/server_checks.h"

#include <mysqld_error.h>

#include <string>

#include "connection/database_error.h"

namespace parceldb {
namespace {

constexpr std::string_view kWritable[] = {"SELECT NOT @@read_only"};
constexpr std::string_view kReplicatedRows[] = {
    "SELECT NOT @@wsrep_on OR FIND_IN_SET('REPLICATE_MYISAM', @@wsrep_mode) > 0"};

}  // namespace

const Statement kWritableServerCheck = kWritable;
const Statement kReplicatedRowsCheck = kReplicatedRows;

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

}  // namespace parceldb
