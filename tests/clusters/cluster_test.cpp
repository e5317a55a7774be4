// Runs on servers that pass what they are sent on to others. On a Galera
// node the tables' MyISAM rows reach the other nodes only when wsrep_mode
// holds REPLICATE_MYISAM, so without it the run is refused before it changes
// anything; with it both nodes end identical. Runs started on both nodes at
// once take turns across the cluster and never wedge it; a turn whose run
// died is taken over within the wait a run allows. A binary-log replica ends as
// its primary; a run started on the read-only replica is refused, however
// many rights its login has.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/cluster_state.h"
#include "creation/cluster_writes.h"
#include "creation/creation_run.h"
#include "creation/run_lock.h"
#include "creation/session.h"
#include "creation/server_checks.h"
#include "recording_progress.h"
#include "support/private_server.h"

namespace fs = std::filesystem;
using parceldb::testing::PrivateServer;
using parceldb::testing::shellQuoted;

namespace {

// A TCP port on `address` that nothing listens on right now.
int freePort(const char* address) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, address, &where.sin_addr);
    socklen_t length = sizeof where;
    if (bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        close(probe);
        throw std::runtime_error(std::string("no free port on ") + address);
    }
    close(probe);
    return ntohs(where.sin_port);
}

// A fresh folder for a server: a cluster's state from an earlier run would
// keep its node from starting as a new cluster. A server an interrupted run
// left behind is stopped first, or it would answer on the folder's socket.
std::string freshDirectory(const std::string& name) {
    const fs::path directory = fs::path(PARCELDB_CLUSTER_DIR) / name;
    if (fs::exists(directory)) PrivateServer(directory.string()).stop();
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory.string();
}

// Runs the creation through the server's socket; returns the error, or "".
std::string runOn(const PrivateServer& server, RecordingProgress& progress, const parceldb::BackupOptions& backup = {}) {
    parceldb::ConnectionOptions options;
    options.socket = server.socketPath();
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    try {
        parceldb::runCreation(query, progress, {}, backup);
        return "";
    } catch (const parceldb::DatabaseError& error) {
        return error.what();
    }
}

// What `server` has of the run: the database and the account's grants.
std::string runsTraces(const PrivateServer& server) {
    return server.query("SHOW DATABASES LIKE 'parceldb'") +
           server.query("SELECT CONCAT(user, '@', host) FROM mysql.global_priv WHERE user = 'parceldb'");
}

// Waits, with a deadline, until the replica's dump equals `expected`; returns the last dump.
std::string dumpOnceEqual(const PrivateServer& replica, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string dump = replica.dumpParceldb();
    while (dump != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dump = replica.dumpParceldb();
    }
    return dump;
}

// Waits, with a deadline, until `sql` answers `expected` on `server`; returns the last answer.
std::string answerOnceEqual(const PrivateServer& server, const std::string& sql, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string answer = server.query(sql);
    while (answer != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        answer = server.query(sql);
    }
    return answer;
}

// ---- Galera --------------------------------------------------------------------

// Waits until `node` has applied everything the cluster ordered before now:
// a run that just ended on the other node is complete here only then. The
// wait is the test's own session's; the runs' sessions are left as they are.
void waitForAppliedOrder(const PrivateServer& node) {
    node.query("SET SESSION wsrep_sync_wait = 15; SELECT COUNT(*) FROM parceldb_create.run_turn");
}

// `node`'s dump once it has applied what the cluster ordered.
std::string appliedDump(const PrivateServer& node) {
    waitForAppliedOrder(node);
    return node.dumpParceldb();
}

struct GaleraNode {
    std::string name;
    std::string folder;
    std::string address;
    int groupPort = 0;
    std::unique_ptr<PrivateServer> server;

    GaleraNode() = default;
    GaleraNode(std::string nodeName, std::string nodeFolder, std::string nodeAddress)
        : name(std::move(nodeName)), folder(std::move(nodeFolder)), address(std::move(nodeAddress)),
          groupPort(freePort(address.c_str())), server(std::make_unique<PrivateServer>(freshDirectory(folder))) {}

    std::string options(const std::string& clusterAddress) const {
        const std::string provider = "gmcast.listen_addr=tcp://" + address + ":" + std::to_string(groupPort) +
                                     ";ist.recv_addr=" + address + ":" + std::to_string(freePort(address.c_str()));
        return "--wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so --wsrep-cluster-name=parceldb-test"
               " --wsrep-cluster-address=" + clusterAddress + " --wsrep-node-name=" + name +
               " --wsrep-node-address=" + address + " --wsrep-provider-options=" + shellQuoted(provider) +
               " --wsrep-sst-method=rsync --wsrep-sst-receive-address=" + address + ":" +
               std::to_string(freePort(address.c_str())) + " --binlog-format=ROW --innodb-autoinc-lock-mode=2";
    }
};

class GaleraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startCluster("galera", "127.0.0.1", "127.0.0.2"); }
    // Each test suite has a cluster of its own, in folders of its own and on
    // loopback addresses of its own, so that the suites can run side by side.
    static void startCluster(const std::string& folderPrefix, const std::string& firstAddress,
                             const std::string& secondAddress) {
        // The servers find the state transfer's scripts on their PATH.
        const std::string path = std::string(PARCELDB_SST_SCRIPTS_DIR) + ":" + (getenv("PATH") ? getenv("PATH") : "");
        setenv("PATH", path.c_str(), 1);
        first_ = GaleraNode("first", folderPrefix + "-1", firstAddress);
        second_ = GaleraNode("second", folderPrefix + "-2", secondAddress);
        first_.server->start(first_.options("gcomm://"));
        startSecondNode();
        if (second_.server->query("SHOW STATUS LIKE 'wsrep_cluster_size'") != "wsrep_cluster_size\t2\n") {
            throw std::runtime_error("the second node did not join the cluster");
        }
    }
    // The second node takes its data from the first, at its first start and
    // again after it died. As root, rsync's daemon writes as `nobody`, which
    // must then be able to enter its folder and write over what is there.
    static void startSecondNode() { startJoining(second_, first_); }
    static void startJoining(GaleraNode& node, const GaleraNode& donor) {
        const fs::path data = fs::path(PARCELDB_CLUSTER_DIR) / node.folder / "data";
        fs::create_directories(data / "mysql");
        if (geteuid() == 0) parceldb::testing::commandOutput("chown -R nobody:nogroup " + shellQuoted(data));
        node.server->start(node.options("gcomm://" + donor.address + ":" + std::to_string(donor.groupPort)));
    }
    static void TearDownTestSuite() {
        second_.server->stop();
        first_.server->stop();
    }
    static void setWsrepMode(const std::string& mode) {
        for (GaleraNode* node : {&first_, &second_}) node->server->query("SET GLOBAL wsrep_mode='" + mode + "'");
    }

    static GaleraNode first_;
    static GaleraNode second_;
};

GaleraNode GaleraTest::first_;
GaleraNode GaleraTest::second_;

// Statements of either node that wait to execute in isolation, or for a table's metadata lock.
constexpr const char* kStuckStatements = "SELECT STATE, INFO FROM information_schema.PROCESSLIST "
                                         "WHERE STATE LIKE '%isolation%' OR STATE LIKE '%metadata lock%'";
std::string stuckStatements(const PrivateServer& server) { return server.query(kStuckStatements); }

// The same while another session writes: each of its inserts waits a moment
// for its turn in the cluster's order; only one that keeps waiting is stuck.
std::string stuckBesideWrites(const PrivateServer& server) {
    return answerOnceEqual(server, kStuckStatements, "");
}

// Who holds the cluster's turn: the row's connection id, 0 when nobody does.
// Read once the node has applied what the cluster ordered.
std::string turnHolder(const PrivateServer& server) {
    return server.query("SET SESSION wsrep_sync_wait = 15; SELECT connection_id FROM parceldb_create.run_turn");
}

// Notes when the wait for the turn ended.
struct TimedProgress : RecordingProgress {
    void showWaitNotice(std::string_view notice) override {
        RecordingProgress::showWaitNotice(notice);
        if (notice.empty()) waitEnded = std::chrono::steady_clock::now();
    }
    std::chrono::steady_clock::time_point waitEnded;
};

bool waited(const RecordingProgress& progress) {
    return !progress.events.empty() && progress.events.front() == "notice " + std::string(parceldb::kWaitingForOtherRun);
}

std::string backupFolder(const std::string& name) {
    const fs::path folder = fs::path(PARCELDB_CLUSTER_DIR) / name;
    fs::remove_all(folder);
    return folder.string();
}

TEST_F(GaleraTest, WithoutReplicatedMyIsamRowsTheRunIsRefusedBeforeItChangesAnything) {
    setWsrepMode("");
    RecordingProgress progress;
    EXPECT_EQ(runOn(*first_.server, progress), std::string(parceldb::kGaleraWithoutMyIsam));
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(runsTraces(*first_.server), "");
    EXPECT_EQ(runsTraces(*second_.server), "");
    EXPECT_EQ(first_.server->query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
    EXPECT_EQ(first_.server->query("SELECT @@GLOBAL.wsrep_mode"), "\n") << "the setting is never changed";
}

TEST_F(GaleraTest, WithReplicatedMyIsamRowsBothNodesEndIdentical) {
    setWsrepMode("REPLICATE_MYISAM");
    RecordingProgress progress;
    EXPECT_EQ(runOn(*first_.server, progress), "");
    EXPECT_EQ(progress.events, kCompleteRunEvents);
    const std::string dump = appliedDump(*first_.server);
    EXPECT_NE(dump.find("INSERT INTO `varos`"), std::string::npos);
    EXPECT_EQ(appliedDump(*second_.server), dump);
    EXPECT_EQ(second_.server->query("SHOW GRANTS FOR parceldb@localhost"),
              first_.server->query("SHOW GRANTS FOR parceldb@localhost"));
    setWsrepMode("");
}

TEST_F(GaleraTest, RunsStartedAtOnceOnBothNodesTakeTurnsAndNeverWedgeTheCluster) {
    setWsrepMode("REPLICATE_MYISAM");
    constexpr int kPairs = 3;
    for (int pair = 1; pair <= kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        RecordingProgress progress[2];
        std::string outcome[2];
        const parceldb::BackupOptions backup[2] = {{backupFolder("pair-backups-1")}, {backupFolder("pair-backups-2")}};
        std::atomic<int> ready = 0;
        std::vector<std::thread> runs;
        for (int at = 0; at < 2; ++at) {
            runs.emplace_back([&, at] {
                ++ready;
                while (ready < 2) std::this_thread::yield();
                outcome[at] = runOn(at == 0 ? *first_.server : *second_.server, progress[at], backup[at]);
            });
        }
        for (std::thread& run : runs) run.join();
        for (int at = 0; at < 2; ++at) {
            std::cout << "pair " << pair << ", node " << at + 1 << ": "
                      << (outcome[at].empty() ? "complete" : outcome[at]) << (waited(progress[at]) ? ", after waiting" : "")
                      << "\n";
        }
        const int completed = outcome[0].empty() + outcome[1].empty();
        ASSERT_GE(completed, 1) << outcome[0] << "\n" << outcome[1];
        for (int at = 0; at < 2; ++at) {
            if (!outcome[at].empty()) {
                EXPECT_EQ(outcome[at], std::string(parceldb::kOtherRunInProgress));
                EXPECT_TRUE(waited(progress[at]));
            }
        }
        // Of two complete runs, one waited for the other.
        if (completed == 2) {
            EXPECT_NE(waited(progress[0]), waited(progress[1]));
        }
        for (int at = 0; at < 2; ++at) {
            ASSERT_FALSE(progress[at].targets.empty());
            EXPECT_NE(progress[at].targets.front().find(parceldb::kGaleraWritesNotKept), std::string::npos);
        }
        EXPECT_EQ(stuckStatements(*first_.server), "");
        EXPECT_EQ(stuckStatements(*second_.server), "");
        const std::string dump = appliedDump(*first_.server);
        EXPECT_NE(dump.find("INSERT INTO `varos`"), std::string::npos);
        EXPECT_EQ(appliedDump(*second_.server), dump);
        EXPECT_EQ(turnHolder(*first_.server), "0\n");
        EXPECT_EQ(first_.server->query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
        EXPECT_EQ(second_.server->query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
    }
    setWsrepMode("");
}

// A run that died holding the turn left its row behind, as a killed program
// or a node that went away would: renewed just now, by a connection that is gone.
TEST_F(GaleraTest, ATurnLeftByARunThatDiedIsTakenOverWithinTheWait) {
    setWsrepMode("REPLICATE_MYISAM");
    RecordingProgress warmUp;
    ASSERT_EQ(runOn(*first_.server, warmUp), "");
    const std::string thisNode = "CONCAT(@@hostname, ':', @@port, ' ', @@wsrep_node_name)";
    struct Case {
        const char* leftBy;
        const char* renewed;  // by the leaver's clock
        bool waits;  // for the lease to run out: a run elsewhere cannot be seen to be gone
    };
    const std::vector<Case> cases = {
        {"the same node", "UTC_TIMESTAMP(6)", false},
        {"the other node", "UTC_TIMESTAMP(6)", true},
        {"the other node, its clock an hour ahead", "UTC_TIMESTAMP(6) + INTERVAL 1 HOUR", true},
    };
    for (const Case& leftover : cases) {
        SCOPED_TRACE(leftover.leftBy);
        const PrivateServer& leaver = leftover.waits ? *second_.server : *first_.server;
        leaver.query("UPDATE parceldb_create.run_turn SET node = " + thisNode +
                     ", connection_id = 4000000000, renewed = " + leftover.renewed);
        ASSERT_EQ(answerOnceEqual(*first_.server, "SELECT connection_id FROM parceldb_create.run_turn", "4000000000\n"),
                  "4000000000\n");
        TimedProgress progress;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runOn(*first_.server, progress), "");
        EXPECT_EQ(waited(progress), leftover.waits);
        if (leftover.waits) {
            // The shorter bounds this test program is given (tests/clusters/CMakeLists.txt).
            const double seconds = std::chrono::duration<double>(progress.waitEnded - start).count();
            EXPECT_GE(seconds, parceldb::clusterTurnLeaseSeconds() - 1);
            EXPECT_LT(seconds, parceldb::runLockWaitSeconds());
        }
        EXPECT_EQ(turnHolder(*second_.server), "0\n");
    }
    setWsrepMode("");
}

// A run on the other node whose clock is an hour behind keeps renewing its
// turn: the turn is never taken from it however old its times look, and a run
// here is refused after the wait it allows.
TEST_F(GaleraTest, ATurnStillRenewedIsNeverTakenWhateverTheHoldersClock) {
    setWsrepMode("REPLICATE_MYISAM");
    RecordingProgress warmUp;
    ASSERT_EQ(runOn(*first_.server, warmUp), "");
    const std::string renew = "UPDATE parceldb_create.run_turn SET node = CONCAT(@@hostname, ':', @@port, ' ', "
                              "@@wsrep_node_name), connection_id = 4000000001, renewed = UTC_TIMESTAMP(6) - INTERVAL 1 HOUR";
    second_.server->query(renew);
    ASSERT_EQ(answerOnceEqual(*first_.server, "SELECT connection_id FROM parceldb_create.run_turn", "4000000001\n"),
              "4000000001\n");
    std::atomic<bool> holding = true;
    std::thread holder([&] {
        while (holding) {
            for (int tick = 0; tick < 20 && holding; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            second_.server->query(renew);
        }
    });
    RecordingProgress progress;
    const std::string outcome = runOn(*first_.server, progress);
    holding = false;
    holder.join();
    EXPECT_EQ(outcome, std::string(parceldb::kOtherRunInProgress));
    EXPECT_TRUE(waited(progress));
    EXPECT_EQ(turnHolder(*first_.server), "4000000001\n");
    second_.server->query("UPDATE parceldb_create.run_turn SET connection_id = 0");
    waitForAppliedOrder(*first_.server);  // the next run there finds the turn free
    setWsrepMode("");
}

// A node that has stepped out of the cluster's flow of writes (desynced, as a
// donor does) refuses the run before it changes anything, naming its state.
TEST_F(GaleraTest, ARunOnANodeThatIsNotSyncedIsRefusedBeforeItChangesAnythingNamingTheState) {
    setWsrepMode("REPLICATE_MYISAM");
    const std::string before = first_.server->query("SHOW DATABASES");
    first_.server->query("SET GLOBAL wsrep_desync = ON");
    RecordingProgress progress;
    const std::string outcome = runOn(*first_.server, progress);
    first_.server->query("SET GLOBAL wsrep_desync = OFF");
    EXPECT_EQ(outcome, std::string(parceldb::kNotStarted) +
                           "a fürt állapota „Primary” (wsrep_cluster_status), a csomóponté „Donor/Desynced” "
                           "(wsrep_local_state_comment)" + std::string(parceldb::kTakesWritesAdvice));
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(first_.server->query("SHOW DATABASES"), before);
    EXPECT_EQ(first_.server->query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
    setWsrepMode("");
}

// One statement of the run takes longer than the turn's lease (here the
// front-end's look before the first change, held 5 seconds longer) while a run on
// the other node waits for the turn: the turn is renewed beside the statement
// and never taken from the living run, which completes. The waiting run goes
// on once the turn is given back, or is refused when its wait ends first.
TEST_F(GaleraTest, ATurnIsNeverTakenFromALivingRunWhoseStatementOutlastsTheLease) {
    setWsrepMode("REPLICATE_MYISAM");
    struct LongLook : RecordingProgress {
        std::function<void()> meanwhile;
        bool beforeFirstChange(parceldb::StatementExecutor& server) override {
            meanwhile();
            const std::string sleep = "SELECT SLEEP(" + std::to_string(parceldb::clusterTurnLeaseSeconds() + 5) + ")";
            const std::string_view lines[] = {sleep};
            server.selectValue(lines);
            return true;
        }
    } holder;
    RecordingProgress waiter;
    std::string waitersOutcome;
    std::thread other;
    holder.meanwhile = [&] { other = std::thread([&] { waitersOutcome = runOn(*second_.server, waiter); }); };
    const std::string holdersOutcome = runOn(*first_.server, holder);
    if (other.joinable()) other.join();
    EXPECT_EQ(holdersOutcome, "");
    EXPECT_EQ(holder.events, kCompleteRunEvents);
    EXPECT_TRUE(waitersOutcome.empty() || waitersOutcome == parceldb::kOtherRunInProgress) << waitersOutcome;
    EXPECT_TRUE(waited(waiter));
    EXPECT_EQ(turnHolder(*second_.server), "0\n");
    setWsrepMode("");
}

// A row changed to one of the same length, through the other node, between
// the watch's looks and within the second of the change before: neither the
// table's sizes nor its time of change (one-second steps) tell it apart.
TEST_F(GaleraTest, TheWatchSeesARowChangedToOneOfTheSameLengthWithinTheSameSecond) {
    setWsrepMode("REPLICATE_MYISAM");
    RecordingProgress warmUp;
    ASSERT_EQ(runOn(*first_.server, warmUp), "");
    second_.server->query("INSERT INTO parceldb.varos (vKod, vHelyseg) VALUES ('43001', 'Hely-A')");
    parceldb::ConnectionOptions options;
    options.socket = first_.server->socketPath();
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    // Begins just after a second turns, so that both changes and the first look likely share it.
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now));
    second_.server->query("UPDATE parceldb.varos SET vHelyseg = 'Hely-B' WHERE vKod = '43001'");
    waitForAppliedOrder(*first_.server);
    parceldb::ClusterWritesWatch watch(query);
    second_.server->query("UPDATE parceldb.varos SET vHelyseg = 'Hely-C' WHERE vKod = '43001'");
    waitForAppliedOrder(*first_.server);
    try {
        watch.refuseWhenWritten();
        ADD_FAILURE() << "the change was not seen";
    } catch (const parceldb::DatabaseError& error) {
        EXPECT_EQ(error.what(), std::string(parceldb::kTableWrittenThroughCluster) + "„varos”" +
                                    std::string(parceldb::kClusterWritesAdvice));
    }
    parceldb::ClusterWritesWatch unchanged(query);
    EXPECT_NO_THROW(unchanged.refuseWhenWritten());
    setWsrepMode("");
}

// Galera executes each replicated MyISAM insert, like the run's drops and
// creates, in isolation on every node, and a drop that reaches a node while
// an insert there holds the table waits for it for good ("Waiting to execute
// in isolation"), the servers no longer stoppable. So a run that sees the
// tables written through any node stops before its first drop; once the
// writing has stopped, a run completes and keeps every row.
TEST_F(GaleraTest, ARunWhileRowsAreWrittenThroughTheOtherNodeStopsBeforeItsFirstDropAndWedgesNothing) {
    setWsrepMode("REPLICATE_MYISAM");
    RecordingProgress warmUp;
    ASSERT_EQ(runOn(*first_.server, warmUp), "");
    second_.server->query("INSERT INTO parceldb.varos (vKod, vHelyseg) VALUES ('41001', 'Előtte-1'), ('41002', 'Előtte-2')");
    std::atomic<bool> running = true;
    std::atomic<int> written = 0;
    std::thread writer([&] {
        parceldb::ConnectionOptions options;
        options.socket = second_.server->socketPath();
        parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
        parceldb::Query query(connection);
        // Ids of its own: a row that took the seed row's id in the re-created
        // table would stop the run at that table's seed row.
        for (int row = 0; running; ++row) {
            const std::string insert = "INSERT INTO parceldb.varos (IDv, vKod, vHelyseg) VALUES (" +
                                       std::to_string(100000 + row) + ", '42000', 'Közben')";
            const std::string_view lines[] = {insert};
            query.execute(lines);
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    while (written < 5) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string folder = backupFolder("writes-backups");
    // A drop and the create after it would make a table anew.
    const std::string madeAt = "SELECT COUNT(*), MAX(create_time) FROM information_schema.TABLES WHERE table_schema = 'parceldb'";
    const std::string tablesBefore = first_.server->query(madeAt);
    constexpr int kTries = 3;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt) + " beside the writes");
        RecordingProgress progress;
        EXPECT_EQ(runOn(*first_.server, progress, {folder}),
                  std::string(parceldb::kTableWrittenThroughCluster) + "„varos”" +
                      std::string(parceldb::kClusterWritesAdvice));
        ASSERT_FALSE(progress.targets.empty());
        EXPECT_NE(progress.targets.front().find(parceldb::kGaleraWritesNotKept), std::string::npos);
        EXPECT_EQ(first_.server->query(madeAt), tablesBefore) << "nothing was dropped";
        waitForAppliedOrder(*first_.server);  // the rows written through the other node before the run
        EXPECT_EQ(first_.server->query("SELECT COUNT(*) FROM parceldb.varos WHERE vKod IN ('41001', '41002')"), "2\n");
        EXPECT_EQ(stuckBesideWrites(*first_.server), "");
        EXPECT_EQ(stuckBesideWrites(*second_.server), "");
        EXPECT_EQ(turnHolder(*first_.server), "0\n");
    }
    running = false;
    writer.join();
    const std::string writtenCount = std::to_string(written + 3) + "\n";  // the seed row and the two before
    EXPECT_EQ(answerOnceEqual(*first_.server, "SELECT COUNT(*) FROM parceldb.varos", writtenCount), writtenCount);

    fs::remove_all(folder);
    RecordingProgress progress;
    EXPECT_EQ(runOn(*first_.server, progress, {folder}), "");
    const std::string kept = first_.server->query(
        "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'parceldb\\_kept\\_%' "
        "ORDER BY SCHEMA_NAME DESC LIMIT 1");
    ASSERT_FALSE(kept.empty()) << "the tables are kept";
    const std::string keptVaros = "`" + kept.substr(0, kept.size() - 1) + "`.varos";
    EXPECT_EQ(first_.server->query("SELECT COUNT(*) FROM " + keptVaros + " WHERE vKod IN ('41001', '41002')"), "2\n")
        << "the rows written before the run are kept";
    EXPECT_EQ(first_.server->query("SELECT COUNT(*) FROM " + keptVaros +
                                   " WHERE IDv = " + std::to_string(100000 + written - 1)),
              "1\n")
        << "the last row written is kept";
    EXPECT_EQ(stuckStatements(*first_.server), "");
    EXPECT_EQ(stuckStatements(*second_.server), "");
    const std::string dump = appliedDump(*first_.server);
    EXPECT_EQ(appliedDump(*second_.server), dump);
    setWsrepMode("");
}

// The other node dies while a run holds the turn, before its first change:
// this node, alone of two, loses the cluster's quorum. The run stops naming
// the cluster's state and what to do, not another program's lock; once the
// cluster is whole again, the next run completes and both nodes end equal.
TEST_F(GaleraTest, QuorumLostDuringARunIsNamedAsTheClustersAndTheNextRunCompletes) {
    setWsrepMode("REPLICATE_MYISAM");
    const std::string primary = "SHOW STATUS LIKE 'wsrep_cluster_status'";
    struct OtherNodeDies : RecordingProgress {
        PrivateServer* other = nullptr;
        const PrivateServer* self = nullptr;
        bool beforeFirstChange(parceldb::StatementExecutor&) override {
            other->kill();
            answerOnceEqual(*self, "SHOW STATUS LIKE 'wsrep_cluster_status'", "wsrep_cluster_status\tnon-Primary\n");
            return true;
        }
    } progress;
    progress.other = second_.server.get();
    progress.self = first_.server.get();
    const std::string outcome = runOn(*first_.server, progress);
    std::cout << "quorum lost before the first change: " << outcome << "\n";
    EXPECT_TRUE(outcome.starts_with(std::string(parceldb::kClusterLeftNode) + "a fürt állapota „non-Primary”"))
        << outcome;
    EXPECT_NE(outcome.find(parceldb::kPartWayAdvice), std::string::npos) << outcome;
    EXPECT_EQ(outcome.find("egy másik program zárolja"), std::string::npos) << outcome;

    first_.server->query("SET GLOBAL wsrep_provider_options = 'pc.bootstrap=YES'");
    ASSERT_EQ(answerOnceEqual(*first_.server, primary, "wsrep_cluster_status\tPrimary\n"),
              "wsrep_cluster_status\tPrimary\n");
    startSecondNode();
    ASSERT_EQ(answerOnceEqual(*second_.server, "SHOW STATUS LIKE 'wsrep_local_state_comment'",
                              "wsrep_local_state_comment\tSynced\n"),
              "wsrep_local_state_comment\tSynced\n");
    RecordingProgress next;
    EXPECT_EQ(runOn(*first_.server, next), "");
    EXPECT_EQ(next.events, kCompleteRunEvents);
    const std::string dump = appliedDump(*first_.server);
    EXPECT_EQ(appliedDump(*second_.server), dump);
    EXPECT_EQ(turnHolder(*second_.server), "0\n");
    setWsrepMode("");
}

// A node of the two killed at a moment of a run on the first: the run's
// outcome is one of completed, refused with nothing changed, or stopped with
// a message that names the cluster's cause and what to do; once the survivor
// is made the primary component again and the killed node has rejoined, the
// next run on the first completes and both nodes end equal. Each case prints
// its row of the table of outcomes.
class GaleraSweep : public GaleraTest {
protected:
    static void SetUpTestSuite() { startCluster("galera-sweep", "127.0.0.3", "127.0.0.4"); }
};

enum class Moment { BeforeFirstChange, AfterFirstDrop };

std::string outcomeKind(const std::string& outcome) {
    if (outcome.empty()) return "completed";
    for (std::string_view refusal : {parceldb::kNotStarted, parceldb::kStoppedBeforeDrops}) {
        if (outcome.starts_with(refusal)) return "refused, nothing changed";
    }
    if (outcome.find(parceldb::kPartWayAdvice) == std::string::npos) return "";
    for (std::string_view cause : {parceldb::kClusterLeftNode, parceldb::kCertificationFailed,
                                   parceldb::kWaitedForCluster, parceldb::kNodeLost}) {
        if (outcome.starts_with(cause)) return "stopped: " + std::string(cause.substr(0, 60)) + "…";
    }
    return "";
}

TEST_F(GaleraSweep, ANodeKilledAtAMomentOfARunLeavesAClusterTheNextRunCompletes) {
    setWsrepMode("REPLICATE_MYISAM");
    struct Case {
        const char* name;
        bool ownNode;
        Moment moment;
    };
    const Case cases[] = {
        {"other node killed before the first change", false, Moment::BeforeFirstChange},
        {"other node killed after the first drop", false, Moment::AfterFirstDrop},
        {"own node killed before the first change", true, Moment::BeforeFirstChange},
        {"own node killed after the first drop", true, Moment::AfterFirstDrop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProgress warmUp;
        ASSERT_EQ(runOn(*first_.server, warmUp), "");
        GaleraNode& victim = c.ownNode ? first_ : second_;
        GaleraNode& survivor = c.ownNode ? second_ : first_;
        struct Killing : RecordingProgress {
            std::function<void()> kill;
            Moment moment{};
            bool beforeFirstChange(parceldb::StatementExecutor&) override {
                if (moment == Moment::BeforeFirstChange) kill();
                return true;
            }
            void firstDropDone() override {
                if (moment == Moment::AfterFirstDrop) kill();
            }
        } progress;
        progress.moment = c.moment;
        progress.kill = [&] { victim.server->kill(); };
        const std::string outcome = runOn(*first_.server, progress);
        std::cout << "| " << c.name << " | " << (outcomeKind(outcome).empty() ? outcome : outcomeKind(outcome));
        EXPECT_NE(outcomeKind(outcome), "") << outcome;

        const std::string status = "SHOW STATUS LIKE 'wsrep_cluster_status'";
        answerOnceEqual(*survivor.server, status, "wsrep_cluster_status\tnon-Primary\n");
        survivor.server->query("SET GLOBAL wsrep_provider_options = 'pc.bootstrap=YES'");
        ASSERT_EQ(answerOnceEqual(*survivor.server, status, "wsrep_cluster_status\tPrimary\n"),
                  "wsrep_cluster_status\tPrimary\n");
        startJoining(victim, survivor);
        ASSERT_EQ(answerOnceEqual(*victim.server, "SHOW STATUS LIKE 'wsrep_local_state_comment'",
                                  "wsrep_local_state_comment\tSynced\n"),
                  "wsrep_local_state_comment\tSynced\n");
        setWsrepMode("REPLICATE_MYISAM");  // a setting made while it ran, which its restart forgot
        RecordingProgress next;
        const std::string nextOutcome = runOn(*first_.server, next);
        std::cout << " | next run on the first node: " << (nextOutcome.empty() ? "completed" : nextOutcome) << " |\n"
                  << "  " << outcome << "\n";
        EXPECT_EQ(nextOutcome, "");
        const std::string dump = appliedDump(*first_.server);
        EXPECT_NE(dump.find("INSERT INTO `varos`"), std::string::npos);
        EXPECT_EQ(appliedDump(*second_.server), dump);
        EXPECT_EQ(turnHolder(*second_.server), "0\n");
    }
    setWsrepMode("");
}

// ---- A primary and its replica ----------------------------------------------------

class ReplicaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const int port = freePort("127.0.0.1");
        primary_ = std::make_unique<PrivateServer>(freshDirectory("primary"));
        replica_ = std::make_unique<PrivateServer>(freshDirectory("replica"));
        // One after the other: two installations at once collide in the shared temporary folder.
        primary_->start("--skip-networking=0 --bind-address=127.0.0.1 --port=" + std::to_string(port) +
                        " --log-bin=primary-bin --server-id=1");
        replica_->start("--server-id=2 --read-only=1");
        primary_->query("CREATE USER copier@'127.0.0.1' IDENTIFIED BY 'c0pier'; "
                        "GRANT REPLICATION SLAVE ON *.* TO copier@'127.0.0.1'");
        replica_->query("CHANGE MASTER TO MASTER_HOST='127.0.0.1', MASTER_PORT=" + std::to_string(port) +
                        ", MASTER_USER='copier', MASTER_PASSWORD='c0pier', MASTER_USE_GTID=slave_pos; START SLAVE");
    }
    static void TearDownTestSuite() {
        replica_->stop();
        primary_->stop();
    }

    static std::unique_ptr<PrivateServer> primary_;
    static std::unique_ptr<PrivateServer> replica_;
};

std::unique_ptr<PrivateServer> ReplicaTest::primary_;
std::unique_ptr<PrivateServer> ReplicaTest::replica_;

TEST_F(ReplicaTest, AfterARunOnThePrimaryTheReplicaIsIdentical) {
    RecordingProgress progress;
    EXPECT_EQ(runOn(*primary_, progress), "");
    EXPECT_EQ(progress.events, kCompleteRunEvents);
    const std::string dump = primary_->dumpParceldb();
    EXPECT_EQ(dumpOnceEqual(*replica_, dump), dump);
    EXPECT_EQ(replica_->query("SHOW GRANTS FOR parceldb@localhost"),
              primary_->query("SHOW GRANTS FOR parceldb@localhost"));
}

TEST_F(ReplicaTest, ARunOnTheReadOnlyReplicaIsRefusedWhateverTheLoginsRights) {
    ASSERT_NE(replica_->query("SHOW GRANTS").find("GRANT ALL PRIVILEGES ON *.*"), std::string::npos)
        << "the login may do everything, writing on a read-only server included";
    const std::string before = replica_->query("SHOW DATABASES") + replica_->query("SELECT CONCAT(user, '@', host) "
                                                                                    "FROM mysql.global_priv ORDER BY 1");
    const std::string dump = replica_->query("SHOW DATABASES LIKE 'parceldb'").empty() ? "" : replica_->dumpParceldb();
    RecordingProgress progress;
    EXPECT_EQ(runOn(*replica_, progress), std::string(parceldb::kReadOnlyServer));
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(replica_->query("SHOW DATABASES") +
                  replica_->query("SELECT CONCAT(user, '@', host) FROM mysql.global_priv ORDER BY 1"),
              before);
    if (!dump.empty()) {
        EXPECT_EQ(replica_->dumpParceldb(), dump);
    }
    EXPECT_EQ(replica_->query("SELECT @@GLOBAL.read_only"), "1\n") << "the setting is never changed";
    EXPECT_EQ(replica_->query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
}

}  // namespace
