#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "connection/database_error.h"
#include "connection/statement.h"
#include "creation/cluster_state.h"

namespace parceldb {

// Keeps a run's turn on a Galera cluster renewed from a second session of its
// own, on a thread of its own, for as long as it lives: a statement of the
// run that waits longer than the lease (a lock wait, a long read, a wedged
// cluster) does not let a run on another node take the turn from a living
// run. A run that has died takes its keeper with it, so its turn goes stale
// as before. Meanwhile the keeper looks, about once a second, at the node's
// standing in the cluster and at what the run's statement is doing, for the
// run to name a failure's cause. The thread touches nothing but its session
// and the state below, and is joined when the keeper ends.
class TurnKeeper {
public:
    // `session` is a second session to the node whose session holds the
    // turn just now; it takes over the renewing of that turn.
    explicit TurnKeeper(std::unique_ptr<StatementExecutor> session);
    ~TurnKeeper();
    TurnKeeper(const TurnKeeper&) = delete;
    TurnKeeper& operator=(const TurnKeeper&) = delete;

    // Throws DatabaseError once the turn could not be renewed or was found
    // taken by another run: the run must then stop before its next statement.
    void refuseWhenNotKept() const;
    ClusterSight sight() const;

private:
    void keep();
    void lookAndRenew(std::chrono::steady_clock::time_point& renewed);

    std::unique_ptr<StatementExecutor> session_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::optional<DatabaseError> failure_;
    ClusterSight sight_;
    std::thread thread_;  // last: started once everything it uses exists
};

// Follows the server's text when a renewal failed.
inline constexpr std::string_view kTurnNotRenewed =
    "A létrehozás leállt, mielőtt újabb változtatást tett volna: a Galera-fürtön a futás sorát "
    "(parceldb_create.run_turn) nem sikerült megújítani, így egy másik csomóponton induló létrehozás "
    "átvehetné.";

}  // namespace parceldb
