// Which failures of a run on a Galera node are the cluster's, and how they are named.
#include <gtest/gtest.h>

#include <errmsg.h>
#include <mysqld_error.h>

#include "creation/cluster_state.h"

namespace {

using parceldb::ClusterSight;
using parceldb::ClusterState;
using parceldb::DatabaseError;

// A ClusterState holds the component's status first and the node's own state second, the order in
// which clusterStateFrom takes them from a row.
const ClusterState kTakesWrites{"Primary", "Synced"};
const ClusterState kOutOfPrimary{"non-Primary", "Initialized"};

// clusterCause gets the error and what was seen of the cluster, and the sight decides where the
// number cannot. ER_LOCK_WAIT_TIMEOUT shows it: out of the primary component it is named
// kClusterLeftNode, while waiting to execute in isolation kWaitedForCluster, and while opening
// tables it gets no cause, being another program's lock. Error number 0 gets no cause even out of
// the primary component.
TEST(ClusterCauseTest, NamesTheClustersFailuresAndLeavesTheOthers) {
    const struct {
        const char* name;
        unsigned int errorNumber;
        ClusterSight sight;
        std::string_view namedAs;  // empty: not the cluster's
        // An empty text is found in any string, so a case that leaves this empty checks the name
        // alone.
        const char* named;         // what the name must also hold
    } cases[] = {
        {"lock wait on a node out of the primary component", ER_LOCK_WAIT_TIMEOUT, {kOutOfPrimary, "", std::nullopt},
         parceldb::kClusterLeftNode, "„non-Primary”"},
        {"any error there", ER_NO_SUCH_TABLE, {kOutOfPrimary, "", std::nullopt}, parceldb::kClusterLeftNode, "„Initialized”"},
        {"refused for want of a primary component", ER_UNKNOWN_COM_ERROR, {std::nullopt, "", std::nullopt},
         parceldb::kClusterLeftNode, "non-Primary"},
        {"a certification conflict", ER_LOCK_DEADLOCK, {kTakesWrites, "", std::nullopt}, parceldb::kCertificationFailed, ""},
        {"lock wait while waiting for the cluster's order", ER_LOCK_WAIT_TIMEOUT,
         {kTakesWrites, "Waiting to execute in isolation", std::nullopt}, parceldb::kWaitedForCluster,
         "„Waiting to execute in isolation”"},
        {"read timeout while waiting for the cluster's order", CR_SERVER_LOST,
         {kTakesWrites, "Waiting to execute in isolation", std::nullopt}, parceldb::kWaitedForCluster, ""},
        {"the node gone", CR_SERVER_LOST, {kTakesWrites, "", std::nullopt}, parceldb::kNodeLost, ""},
        {"the node gone before anything was seen", CR_SERVER_GONE_ERROR, {std::nullopt, "", std::nullopt}, parceldb::kNodeLost,
         ""},
        {"another program's lock on a node that takes writes", ER_LOCK_WAIT_TIMEOUT, {kTakesWrites, "Opening tables", std::nullopt},
         "", ""},
        {"a statement refused on a node that takes writes", ER_NO_SUCH_TABLE, {kTakesWrites, "", std::nullopt}, "", ""},
        {"the run's own refusal on a node out of the primary component", 0, {kOutOfPrimary, "", std::nullopt}, "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseError error(c.errorNumber, "SQL Error: the server's text");
        const std::optional<DatabaseError> cause = parceldb::clusterCause(error, c.sight);
        if (c.namedAs.empty()) {
            // The streamed text is evaluated only when the expectation fails, that is, when there
            // is a cause to dereference.
            EXPECT_FALSE(cause) << cause->what();
            continue;
        }
        // A missing cause ends the whole test here, because the lines below dereference it.
        ASSERT_TRUE(cause);
        const std::string text = cause->what();
        EXPECT_TRUE(text.starts_with(c.namedAs)) << text;
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
        EXPECT_NE(text.find(parceldb::kPartWayAdvice), std::string::npos) << text;
        // The server's own text must stay whole on the last line, below the name and the advice.
        EXPECT_TRUE(text.ends_with("\nSQL Error: the server's text")) << text;
        EXPECT_EQ(cause->errorNumber(), c.errorNumber);
    }
}

TEST(ClusterCauseTest, SaysHowManyOfTheTablesTheNodeHasWhenItStillAnswered) {
    const DatabaseError error(ER_UNKNOWN_COM_ERROR, "SQL Error: WSREP has not yet prepared node for application use");
    const std::optional<DatabaseError> cause = parceldb::clusterCause(error, {kOutOfPrimary, "", "4"});
    ASSERT_TRUE(cause);
    // The pieces are joined before the search, so the count must stand directly between its two
    // texts with the advice right behind it; separate searches would accept them in any order.
    EXPECT_NE(std::string(cause->what()).find(std::string(parceldb::kTablesPresent) + "4" +
                                              std::string(parceldb::kTablesPresentEnd) +
                                              std::string(parceldb::kPartWayAdvice)),
              std::string::npos)
        << cause->what();
}

TEST(ClusterCauseTest, TheStateIsReadFromTheLookAsTheNodeTellsIt) {
    EXPECT_EQ(parceldb::clusterStateFrom("Primary\tSynced").takesWrites(), true);
    // "Primary\tDonor/Desynced" fails by its second half and "non-Primary\tSynced" by its first,
    // so both halves must be right. A row without a tab counts as a node that takes no writes.
    for (const char* looked : {"Primary\tDonor/Desynced", "non-Primary\tSynced", "Disconnected\tInitialized", ""}) {
        SCOPED_TRACE(looked);
        EXPECT_FALSE(parceldb::clusterStateFrom(looked).takesWrites());
    }
    EXPECT_EQ(parceldb::clusterStateFrom("non-Primary\tJoining").described(),
              "a fürt állapota „non-Primary” (wsrep_cluster_status), a csomóponté „Joining” "
              "(wsrep_local_state_comment)");
}

}  // namespace
