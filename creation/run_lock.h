#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "connection/database_error.h"
#include "connection/statement.h"
#include "creation/cluster_state.h"
#include "creation/creation_run.h"
#include "creation/wait_subject.h"

namespace parceldb {

// Waits behind another run when there is one; throws when it does not end in time.
// Each statement is declared to `waits` with what it waits for.
void takeRunLock(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits);

// Gives the run's turn back when the run ends, however it ends. Should the
// release fail on the way out, the server frees the lock when the session
// ends, and the user hears of what ended the run.
class RunLock {
public:
    RunLock(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // A lost connection has taken the lock with it.
    void forgetWhenLost(const DatabaseError& error);
    void release();

private:
    StatementExecutor& executor_;
    WaitListener& waits_;
    bool held_ = true;
};

// How long a turn on a Galera cluster lasts without being renewed, as a
// waiting run sees it by its own clock, and how often a run renews it while
// it works: a quarter of the lease, which a late renewal or two still keeps.
inline constexpr int kClusterTurnLeaseSeconds = 20;
// The same as this process keeps them: the program's own, unless the test
// suite shortened the lease (connection/test_bounds.h).
int clusterTurnLeaseSeconds();
std::chrono::milliseconds clusterTurnRenewal();

// The statements of the turn on a Galera cluster. The server's named lock
// holds on one node only; the cluster's turn is one row of an InnoDB table,
// which Galera replicates and certifies, so that of two claims committed at
// once on two nodes one fails or, retried, finds the other's.
extern const Statement kCreateTurnDatabase;
extern const Statement kCreateTurnTable;
extern const Statement kClaimTurn;    // takes the row when it is free, stale, or left by this node
extern const Statement kSeenTurn;     // the holder's sign of life, when a claim found the row taken
extern const Statement kSeenTurnIsStale;  // unchanged for the lease: the next claim takes that row
extern const Statement kHoldsTurn;    // 1 when this session holds it
extern const Statement kRenewTurn;
extern const Statement kReleaseTurn;

inline constexpr std::string_view kTurnLost =
    "A létrehozás leállt: a Galera-fürtön egy másik létrehozás vette át a sort, mert ez a futás "
    "20 másodpercnél tovább nem jelentkezett. Várja meg, amíg a másik befejeződik, majd próbálja újra.";

class TurnKeeper;

// On a Galera node, the run's turn across the whole cluster, held next to the
// node's own RunLock (taken after it, given back before it). A TurnKeeper on a
// second session renews it while the run holds it, whatever one statement
// takes (an executor that cannot open a second session has it renewed by
// every statement sent through executor(), when due). A turn another run has
// taken over meanwhile, or one that could not be renewed, ends the run before
// its next statement. Elsewhere it sends nothing and executor() is the one given.
class ClusterTurn : private ForwardingExecutor {
public:
    ClusterTurn(StatementExecutor& executor, CreationProgress& progress, bool galeraNode);
    ~ClusterTurn() override;
    ClusterTurn(const ClusterTurn&) = delete;
    ClusterTurn& operator=(const ClusterTurn&) = delete;

    StatementExecutor& executor() { return galeraNode_ ? static_cast<StatementExecutor&>(*this) : inner_; }
    void forgetWhenLost(const DatabaseError& error);
    // The error as the cluster's, when the cluster caused it (see clusterCause).
    std::optional<DatabaseError> clusterCause(const DatabaseError& error);
    void release();

private:
    void execute(Statement lines) override;
    std::optional<std::string> selectValue(Statement lines) override;
    void selectRows(Statement lines, const RowHandler& eachRow) override;

    bool tryClaim();
    void renewWhenDue();
    // On the way out of a failure: the lease runs out by itself.
    void releaseQuietly();

    bool galeraNode_;
    bool held_ = false;
    std::unique_ptr<StatementExecutor> keepersSession_;
    std::unique_ptr<TurnKeeper> keeper_;
    std::chrono::steady_clock::time_point renewed_;
    std::optional<std::string> holderSeen_;
    std::chrono::steady_clock::time_point holderSeenSince_;
};

// A run's turns, given back in the reverse order however the run ends: on
// its server (RunLock), taken at once, and across the cluster (ClusterTurn),
// taken once the run knows whether the server is a Galera node.
class RunTurns {
public:
    RunTurns(StatementExecutor& executor, CreationProgress& progress, WaitListener& waits)
        : executor_(executor), progress_(progress), waits_(waits), lock_(executor, progress, waits) {}

    // Waits behind a run on another node of the cluster, when there is one.
    void takeClusterTurn(bool galeraNode);
    // Where the run sends what it does under its turns.
    StatementExecutor& executor() { return turn_->executor(); }
    // What ended the run as the cluster caused it, when it did; the turns a
    // lost connection took with it are forgotten.
    std::optional<DatabaseError> clusterCause(const DatabaseError& error);
    void release();

private:
    StatementExecutor& executor_;
    CreationProgress& progress_;
    WaitListener& waits_;
    RunLock lock_;
    std::optional<ClusterTurn> turn_;
};

}  // namespace parceldb
