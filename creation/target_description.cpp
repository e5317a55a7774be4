/*
 * Asks the server who it is with a single SELECT and builds one line of Hungarian text from the
 * answer. The server joins six values with tabs, fieldsOf splits them again by position, and
 * targetDescription chooses the port or the socket by asking the client session which transport it
 * uses.
 */
#include "creation/target_description.h"

#include <array>
#include <string_view>

#include "connection/database_error.h"

namespace parceldb {
namespace {

// The transport is the client's to tell: the server knows it only from its
// process list, which costs a temporary table on disk to read.
constexpr std::string_view kTargetLines[] = {
    "SELECT CONCAT_WS(CHAR(9), @@hostname, @@port, IFNULL(@@socket, ''), VERSION(), USER(), CURRENT_USER())",
};

// The order must match the arguments of the SELECT. CONCAT_WS skips NULL arguments, so the IFNULL
// around the socket keeps the later fields from moving up one place.
enum Field { kMachine, kPort, kSocket, kVersion, kLogin, kAccount, kFieldCount };

std::array<std::string, kFieldCount> fieldsOf(const std::string& row) {
    std::array<std::string, kFieldCount> fields;
    std::size_t start = 0;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        const std::size_t tab = row.find('\t', start);
        // For a row starting "db1", tab, "3306", the first pass takes three characters from 0 and
        // the next starts at 4. If tabs run out, the remaining fields stay empty.
        fields[field] = row.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

}  // namespace

const Statement kTargetStatement = kTargetLines;

std::string targetDescription(StatementExecutor& executor) {
    const std::optional<std::string> row = executor.selectValue(kTargetStatement);
    if (!row) throw DatabaseError(0, "A kiszolgáló nem mondta meg, kicsoda.");
    const std::array<std::string, kFieldCount> field = fieldsOf(*row);
    const bool overTcp = executor.overTcp();
    std::string line = "Kiszolgáló: " + field[kMachine] +
                       (overTcp ? " (TCP-port: " + field[kPort] + ")" : " (foglalat: " + field[kSocket] + ")") +
                       ", változat: " + field[kVersion] + ", bejelentkezés: " + field[kLogin];
    // USER() is what the client gave and CURRENT_USER() the account it was matched to, so
    // anna@localhost may be served by anna@%.
    if (field[kAccount] != field[kLogin]) line += " (fiók: " + field[kAccount] + ")";
    return line;
}

}  // namespace parceldb
