#include "creation/run_lock.h"

#include <mysqld_error.h>

#include <thread>

#include "connection/test_bounds.h"

#include "creation/session.h"
#include "creation/turn_keeper.h"

namespace parceldb {
namespace {

// The row's `node` tells the cluster's members apart by machine, port and
// Galera name; `renewed` is the holder's last sign of life, by its node's
// clock. Nodes' clocks may differ, so no node judges another's time: a waiting
// run finds the row stale when it has seen it unchanged for the lease by its
// own clock, and then claims that very row.
constexpr std::string_view kTurnDatabase[] = {"CREATE DATABASE IF NOT EXISTS `parceldb_create`"};
constexpr std::string_view kTurnTable[] = {
    "CREATE TABLE IF NOT EXISTS `parceldb_create`.`run_turn` (",
    " `id` TINYINT UNSIGNED NOT NULL PRIMARY KEY,",
    " `node` VARCHAR(400) NOT NULL,",
    " `connection_id` BIGINT UNSIGNED NOT NULL,",
    " `renewed` DATETIME(6) NOT NULL",
    ") ENGINE=InnoDB",
};
// A row naming this node is stale: its run would hold the node's named lock,
// which this run holds. Whether the row may be taken is decided once, from the
// row as it stands, before anything is written: the new row comes only when
// no row stands that is taken, and it then replaces the free or stale one.
constexpr std::string_view kClaim[] = {
    "INSERT INTO `parceldb_create`.`run_turn` (`id`, `node`, `connection_id`, `renewed`)",
    " SELECT 1, CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name), CONNECTION_ID(), UTC_TIMESTAMP(6)",
    " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `parceldb_create`.`run_turn` WHERE `id` = 1",
    "  AND (`connection_id` = 0 OR `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)",
    "  OR CONCAT_WS(' ', `node`, `connection_id`, `renewed`) = @parceldb_turn_stale) IS NOT TRUE)",
    " ON DUPLICATE KEY UPDATE `node` = VALUES(`node`), `connection_id` = VALUES(`connection_id`),",
    " `renewed` = VALUES(`renewed`)",
};
// The holder's sign of life as the claims compare it.
constexpr std::string_view kSeen[] = {
    "SELECT @parceldb_turn_seen := CONCAT_WS(' ', `node`, `connection_id`, `renewed`)",
    " FROM `parceldb_create`.`run_turn` WHERE `id` = 1"};
constexpr std::string_view kSeenIsStale[] = {"SET @parceldb_turn_stale = @parceldb_turn_seen"};
constexpr std::string_view kHolds[] = {
    "SELECT `connection_id` = CONNECTION_ID() AND `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)",
    " FROM `parceldb_create`.`run_turn` WHERE `id` = 1"};
constexpr std::string_view kRenew[] = {
    "UPDATE `parceldb_create`.`run_turn` SET `renewed` = UTC_TIMESTAMP(6) WHERE `id` = 1",
    " AND `connection_id` = CONNECTION_ID() AND `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)"};
constexpr std::string_view kRelease[] = {
    "UPDATE `parceldb_create`.`run_turn` SET `connection_id` = 0 WHERE `id` = 1",
    " AND `connection_id` = CONNECTION_ID() AND `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)"};

constexpr std::chrono::milliseconds kClaimInterval{500};

}  // namespace

int clusterTurnLeaseSeconds() { return boundSeconds(Bound::ClusterTurnLease, kClusterTurnLeaseSeconds); }
std::chrono::milliseconds clusterTurnRenewal() {
    return std::chrono::milliseconds(std::chrono::seconds(clusterTurnLeaseSeconds())) / 4;
}

const Statement kCreateTurnDatabase = kTurnDatabase;
const Statement kCreateTurnTable = kTurnTable;
const Statement kClaimTurn = kClaim;
const Statement kSeenTurn = kSeen;
const Statement kSeenTurnIsStale = kSeenIsStale;
const Statement kHoldsTurn = kHolds;
const Statement kRenewTurn = kRenew;
const Statement kReleaseTurn = kRelease;

void takeRunLock(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits) {
    {
        const WaitScope scope(waits, serverWait());
        if (executor.selectValue(kTryRunLock) == "1") return;
    }
    progress.showWaitNotice(kWaitingForOtherRun);
    bool taken = false;
    {
        const WaitScope scope(waits, otherRunWait());
        taken = executor.selectValue(kWaitForRunLock) == "1";
    }
    progress.showWaitNotice({});
    if (!taken) throw DatabaseError(0, std::string(kOtherRunInProgress));
}

RunLock::RunLock(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits)
    : executor_(executor), waits_(waits) {
    takeRunLock(executor, progress, waits);
}

RunLock::~RunLock() {
    try {
        release();
    } catch (...) {
    }
}

void RunLock::forgetWhenLost(const DatabaseError& error) {
    if (error.connectionLost()) held_ = false;
}

void RunLock::release() {
    if (!held_) return;
    held_ = false;
    try {
        const WaitScope scope(waits_, serverWait());
        executor_.execute(kReleaseRunLock);
    } catch (const DatabaseError& error) {
        // A lost connection has given the turn back itself; the database is complete.
        if (!error.connectionLost()) throw;
    }
}

ClusterTurn::ClusterTurn(StatementExecutor& executor, CreationProgress& progress, bool galeraNode)
    : ForwardingExecutor(executor), galeraNode_(galeraNode) {
    if (!galeraNode) return;
    // Opened first: a session that cannot be opened is no reason to leave a claimed turn behind.
    keepersSession_ = inner_.openCompanion();
    inner_.execute(kCreateTurnDatabase);
    inner_.execute(kCreateTurnTable);
    bool claimed = tryClaim();
    if (!claimed) {
        progress.showWaitNotice(kWaitingForOtherRun);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(runLockWaitSeconds());
        while (!claimed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kClaimInterval);
            claimed = tryClaim();
        }
        progress.showWaitNotice({});
    }
    if (!claimed) throw DatabaseError(0, std::string(kOtherRunInProgress));
    if (!keepersSession_) return;
    try {
        keeper_ = std::make_unique<TurnKeeper>(std::move(keepersSession_));
    } catch (...) {
        releaseQuietly();
        throw;
    }
}

ClusterTurn::~ClusterTurn() { releaseQuietly(); }

void ClusterTurn::releaseQuietly() {
    try {
        release();
    } catch (...) {
    }
}

bool ClusterTurn::tryClaim() {
    try {
        inner_.execute(kClaimTurn);
        held_ = inner_.selectValue(kHoldsTurn) == "1";
    } catch (const DatabaseError& error) {
        // The other node's claim was certified first.
        if (error.errorNumber() != ER_LOCK_DEADLOCK) throw;
        held_ = false;
    }
    const auto now = std::chrono::steady_clock::now();
    renewed_ = now;
    if (held_) return true;
    const std::optional<std::string> seen = inner_.selectValue(kSeenTurn);
    if (seen != holderSeen_) {
        holderSeen_ = seen;
        holderSeenSince_ = now;
    } else if (now - holderSeenSince_ >= std::chrono::seconds(clusterTurnLeaseSeconds())) {
        inner_.execute(kSeenTurnIsStale);
    }
    return false;
}

void ClusterTurn::renewWhenDue() {
    if (!held_) return;
    if (keeper_) return keeper_->refuseWhenNotKept();
    if (std::chrono::steady_clock::now() - renewed_ < clusterTurnRenewal()) return;
    try {
        inner_.execute(kRenewTurn);
    } catch (const DatabaseError& error) {
        if (error.errorNumber() != ER_LOCK_DEADLOCK) throw;
    }
    if (inner_.selectValue(kHoldsTurn) != "1") {
        held_ = false;
        throw DatabaseError(0, std::string(kTurnLost));
    }
    renewed_ = std::chrono::steady_clock::now();
}

void ClusterTurn::execute(Statement lines) {
    renewWhenDue();
    inner_.execute(lines);
}

std::optional<std::string> ClusterTurn::selectValue(Statement lines) {
    renewWhenDue();
    return inner_.selectValue(lines);
}

void ClusterTurn::selectRows(Statement lines, const RowHandler& eachRow) {
    renewWhenDue();
    inner_.selectRows(lines, eachRow);
}

void ClusterTurn::forgetWhenLost(const DatabaseError& error) {
    if (error.connectionLost()) held_ = false;
}

std::optional<DatabaseError> ClusterTurn::clusterCause(const DatabaseError& error) {
    if (!galeraNode_) return std::nullopt;
    ClusterSight sight = keeper_ ? keeper_->sight() : ClusterSight{};
    if (!error.connectionLost()) {
        try {
            sight.state = clusterState(inner_);
            sight.tablesPresent = inner_.selectValue(tablesPresentCount());
        } catch (const DatabaseError&) {
            // What the keeper saw last stands.
        }
    }
    return parceldb::clusterCause(error, sight);
}

void ClusterTurn::release() {
    keeper_.reset();
    if (!held_) return;
    held_ = false;
    try {
        inner_.execute(kReleaseTurn);
    } catch (const DatabaseError& error) {
        // The lease runs out by itself; the database is complete.
        if (!error.connectionLost()) throw;
    }
}

void RunTurns::takeClusterTurn(bool galeraNode) {
    // Another run on another node of the cluster holds the turn.
    const WaitScope scope(waits_, otherRunWait());
    turn_.emplace(executor_, progress_, galeraNode);
}

std::optional<DatabaseError> RunTurns::clusterCause(const DatabaseError& error) {
    lock_.forgetWhenLost(error);
    if (!turn_) return std::nullopt;
    turn_->forgetWhenLost(error);
    return turn_->clusterCause(error);
}

void RunTurns::release() {
    {
        const WaitScope scope(waits_, serverWait());
        turn_->release();
    }
    lock_.release();
}

}  // namespace parceldb
