#include "creation/cluster_writes.h"

#include <algorithm>
#include <set>
#include <thread>

#include "connection/database_error.h"
#include "connection/one_line.h"
#include "creation/cluster_state.h"
#include "creation/schema_statements.h"
#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

constexpr std::string_view kDatabasePrefix = "parceldb.";

std::string elevenInParceldb() {
    std::string tables;
    for (std::string_view name : tableNames()) tables += (tables.empty() ? "" : ", ") + inParceldb(name);
    return tables;
}

}  // namespace

// Every column a write changes on one engine or another: MyISAM counts its
// rows exactly and stamps the time of its last change; InnoDB stamps the time
// of a commit, the replicated ones included.
Statement tablesStateLook() {
    static const OneLine look(
        "SELECT table_name, table_rows, data_length, index_length, data_free, auto_increment, checksum, "
        "update_time, create_time FROM information_schema.TABLES WHERE table_schema = 'parceldb' AND table_name IN "
        "(" + elevenNameLiterals() + ") ORDER BY table_name");
    return look;
}

// Reads every row of a table without a live checksum; its rows' values, not
// their lengths or times, decide. A table that does not exist has none.
Statement tablesChecksum() {
    static const OneLine checksum("CHECKSUM TABLE " + elevenInParceldb() + " EXTENDED");
    return checksum;
}

ClusterWritesWatch::ClusterWritesWatch(StatementExecutor& executor)
    : executor_(executor), began_(std::chrono::steady_clock::now()), first_(look()) {}

std::map<std::string, std::string> ClusterWritesWatch::look() {
    std::map<std::string, std::string> state;
    executor_.selectRows(tablesStateLook(), [&state](ResultRow row) {
        std::string columns;
        for (std::size_t at = 1; at < row.size(); ++at) {
            columns += row[at] ? std::string(*row[at]) : std::string("NULL");
            columns += '\t';
        }
        state.emplace(row[0] ? std::string(*row[0]) : std::string(), columns);
    });
    executor_.selectRows(tablesChecksum(), [&state](ResultRow row) {
        std::string table = row[0] ? std::string(*row[0]) : std::string();
        if (table.starts_with(kDatabasePrefix)) table.erase(0, kDatabasePrefix.size());
        state[table] += row[1] ? std::string(*row[1]) : std::string("NULL");
    });
    return state;
}

void ClusterWritesWatch::refuseWhenWritten() {
    std::this_thread::sleep_until(began_ + kClusterWritesWatch);
    const std::map<std::string, std::string> now = look();
    refuseUnlessTakingWrites(executor_, kStoppedBeforeDrops);
    if (now == first_) return;
    std::set<std::string> tables;
    for (const auto& [table, state] : first_) tables.insert(table);
    for (const auto& [table, state] : now) tables.insert(table);
    const auto differs = [&](const std::string& table) {
        const auto before = first_.find(table);
        const auto after = now.find(table);
        return before == first_.end() || after == now.end() || before->second != after->second;
    };
    const std::string changed = *std::find_if(tables.begin(), tables.end(), differs);
    throw DatabaseError(0, std::string(kTableWrittenThroughCluster) + "„" + changed + "”" +
                               std::string(kClusterWritesAdvice));
}

}  // namespace parceldb
