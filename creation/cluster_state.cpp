#include "creation/cluster_state.h"

#include <mysqld_error.h>

#include "connection/one_line.h"
#include "creation/schema_statements.h"

namespace parceldb {
namespace {

constexpr std::string_view kStateLook[] = {
    "SELECT CONCAT(MAX(IF(VARIABLE_NAME = 'WSREP_CLUSTER_STATUS', VARIABLE_VALUE, '')), '\\t', "
    "MAX(IF(VARIABLE_NAME = 'WSREP_LOCAL_STATE_COMMENT', VARIABLE_VALUE, ''))) "
    "FROM information_schema.GLOBAL_STATUS "
    "WHERE VARIABLE_NAME IN ('WSREP_CLUSTER_STATUS', 'WSREP_LOCAL_STATE_COMMENT')"};

// What the processlist shows, in part, for a statement that waits for the
// cluster: its turn in the cluster's order ("Waiting to execute in
// isolation"), the cluster's flow control, or another of the replication's steps.
constexpr std::string_view kClusterWaits[] = {"isolation", "wsrep", "flow control"};

bool waitsForCluster(std::string_view statementState) {
    for (std::string_view wait : kClusterWaits) {
        if (statementState.find(wait) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

const Statement kClusterStateLook = kStateLook;

Statement tablesPresentCount() {
    static const OneLine count(
        "SELECT COUNT(*) FROM information_schema.TABLES WHERE table_schema = 'parceldb' AND table_name IN (" +
        elevenNameLiterals() + ")");
    return count;
}

std::string ClusterState::described() const {
    return "a fürt állapota „" + cluster + "” (wsrep_cluster_status), a csomóponté „" + node +
           "” (wsrep_local_state_comment)";
}

ClusterState clusterStateFrom(std::string_view looked) {
    const std::size_t tab = looked.find('\t');
    if (tab == std::string_view::npos) return {std::string(looked), ""};
    return {std::string(looked.substr(0, tab)), std::string(looked.substr(tab + 1))};
}

ClusterState clusterState(StatementExecutor& executor) {
    return clusterStateFrom(executor.selectValue(kClusterStateLook).value_or(""));
}

void refuseUnlessTakingWrites(StatementExecutor& executor, std::string_view stopped) {
    const ClusterState state = clusterState(executor);
    if (state.takesWrites()) return;
    throw DatabaseError(0, std::string(stopped) + state.described() + std::string(kTakesWritesAdvice));
}

std::optional<DatabaseError> clusterCause(const DatabaseError& error, const ClusterSight& sight) {
    const auto named = [&](std::string_view cause) {
        const std::string made = sight.tablesPresent ? std::string(kTablesPresent) + *sight.tablesPresent +
                                                           std::string(kTablesPresentEnd)
                                                     : std::string();
        return DatabaseError(error.errorNumber(),
                             std::string(cause) + made + std::string(kPartWayAdvice) + "\n" + error.what());
    };
    // The run's own refusals say what happened already.
    if (error.errorNumber() == 0) return std::nullopt;
    if (sight.state && !sight.state->takesWrites()) {
        return named(std::string(kClusterLeftNode) + sight.state->described() + ").");
    }
    // Lock waits and lost connections alike, while the statement waited for the cluster's order.
    if (waitsForCluster(sight.statementState) &&
        (error.errorNumber() == ER_LOCK_WAIT_TIMEOUT || error.connectionLost())) {
        return named(std::string(kWaitedForCluster) + "„" + sight.statementState + "”" +
                     std::string(kWaitedForClusterAdvice));
    }
    switch (error.errorNumber()) {
    case ER_UNKNOWN_COM_ERROR:  // "WSREP has not yet prepared node for application use"
        return named(std::string(kClusterLeftNode) + (sight.state ? sight.state->described() : "non-Primary") + ").");
    case ER_LOCK_DEADLOCK:
        return named(kCertificationFailed);
    default:
        break;
    }
    if (error.connectionLost()) return named(kNodeLost);
    return std::nullopt;
}

}  // namespace parceldb
