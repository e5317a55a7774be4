/*
 * Renews a run's row in the turn table from a background thread with its own session. The
 * constructor notes the holder's connection id in a session variable and then starts the loop,
 * which every second records what it sees of the cluster and, when due, renews the row and checks
 * that it is still held. The run's side reads the latest sight and any failure under the mutex,
 * and the first failure ends the loop.
 */
#include "creation/turn_keeper.h"

#include <mysqld_error.h>

#include "creation/run_lock.h"

namespace parceldb {
namespace {

// The run's session holds the row now; the keeper names that session from
// then on by its connection id, as the row does.
constexpr std::string_view kAdopt[] = {
    "SET @parceldb_turn_holder = (SELECT `connection_id` FROM `parceldb_create`.`run_turn` WHERE `id` = 1)"};
constexpr std::string_view kRenewAdopted[] = {
    "UPDATE `parceldb_create`.`run_turn` SET `renewed` = UTC_TIMESTAMP(6) WHERE `id` = 1",
    " AND `connection_id` = @parceldb_turn_holder",
    " AND `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)"};
// Gives 1 only when both the connection and the node still match; a missing row gives no value,
// which counts as lost too.
constexpr std::string_view kHoldsAdopted[] = {
    "SELECT `connection_id` = @parceldb_turn_holder",
    " AND `node` = CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)",
    " FROM `parceldb_create`.`run_turn` WHERE `id` = 1"};
constexpr std::string_view kRunStatementState[] = {
    "SELECT STATE FROM information_schema.PROCESSLIST WHERE ID = @parceldb_turn_holder"};

constexpr std::chrono::seconds kLookInterval{1};

}  // namespace

TurnKeeper::TurnKeeper(std::unique_ptr<StatementExecutor> session) : session_(std::move(session)) {
    // Runs on the caller's thread before the keeper's thread exists, so the two never use the
    // session at once, and a failure here leaves no thread to join.
    session_->execute(kAdopt);
    thread_ = std::thread([this] { keep(); });
}

TurnKeeper::~TurnKeeper() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check of it and its wait.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TurnKeeper::refuseWhenNotKept() const {
    const std::lock_guard lock(mutex_);
    // The stored failure is not cleared, so every later call throws it again.
    if (failure_) throw *failure_;
}

ClusterSight TurnKeeper::sight() const {
    const std::lock_guard lock(mutex_);
    return sight_;
}

void TurnKeeper::keep() {
    auto renewed = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // True means stopping, false that a second has passed. The lock is released before the
            // server is asked, so the run's reads do not wait for a query.
            if (wake_.wait_for(lock, kLookInterval, [this] { return stopping_; })) return;
        }
        try {
            lookAndRenew(renewed);
        } catch (const DatabaseError& error) {
            const std::lock_guard lock(mutex_);
            // Errors numbered 0, such as the lost turn thrown by lookAndRenew, keep their own
            // text; numbered ones get the renewal message in front of the server's words.
            failure_ = error.errorNumber() == 0
                           ? error
                           : DatabaseError(error.errorNumber(), std::string(kTurnNotRenewed) + "\n" + error.what());
            return;
        } catch (const std::exception& error) {
            // Nothing may leave the thread; the run hears of it before its next statement.
            const std::lock_guard lock(mutex_);
            failure_ = DatabaseError(0, std::string(kTurnNotRenewed) + "\n" + error.what());
            return;
        }
    }
}

void TurnKeeper::lookAndRenew(std::chrono::steady_clock::time_point& renewed) {
    ClusterSight seen;
    seen.state = clusterState(*session_);
    // No process list entry, or a null state, becomes an empty text.
    seen.statementState = session_->selectValue(kRunStatementState).value_or("");
    {
        // Stored before the renewal is tried, so a failed renewal still leaves this look for the
        // run to read.
        const std::lock_guard lock(mutex_);
        sight_ = std::move(seen);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - renewed < clusterTurnRenewal()) return;
    try {
        session_->execute(kRenewAdopted);
    } catch (const DatabaseError& error) {
        // A claim from another node was certified at the same moment; the check below tells who holds it.
        if (error.errorNumber() != ER_LOCK_DEADLOCK) throw;
    }
    if (session_->selectValue(kHoldsAdopted) != "1") throw DatabaseError(0, std::string(kTurnLost));
    renewed = now;
}

}  // namespace parceldb
