// Runs on servers that pass what they are sent on to others. On a Galera
// node the tables' MyISAM rows reach the other nodes only when wsrep_mode
// holds REPLICATE_MYISAM, so without it the run is refused before it changes
// anything; with it both nodes end identical. A binary-log replica ends as
// its primary; a run started on the read-only replica is refused, however
// many rights its login has.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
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
std::string runOn(const PrivateServer& server, RecordingProgress& progress) {
    parceldb::ConnectionOptions options;
    options.socket = server.socketPath();
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    try {
        parceldb::runCreation(query, progress);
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

// ---- Galera --------------------------------------------------------------------

struct GaleraNode {
    std::string address;
    int groupPort = 0;
    std::unique_ptr<PrivateServer> server;

    std::string options(const std::string& clusterAddress, const std::string& name) const {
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
    static void SetUpTestSuite() {
        first_ = {"127.0.0.1", freePort("127.0.0.1"), std::make_unique<PrivateServer>(freshDirectory("galera-1"))};
        second_ = {"127.0.0.2", freePort("127.0.0.2"), std::make_unique<PrivateServer>(freshDirectory("galera-2"))};
        first_.server->start(first_.options("gcomm://", "first"));
        // The second node takes its data from the first. As root, rsync's
        // daemon writes as `nobody`, which must then be able to enter its folder.
        const fs::path secondData = fs::path(PARCELDB_CLUSTER_DIR) / "galera-2" / "data";
        fs::create_directories(secondData / "mysql");
        if (geteuid() == 0) parceldb::testing::commandOutput("chown -R nobody:nogroup " + shellQuoted(secondData));
        second_.server->start(
            second_.options("gcomm://" + first_.address + ":" + std::to_string(first_.groupPort), "second"));
        if (second_.server->query("SHOW STATUS LIKE 'wsrep_cluster_size'") != "wsrep_cluster_size\t2\n") {
            throw std::runtime_error("the second node did not join the cluster");
        }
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
    const std::string dump = first_.server->dumpParceldb();
    EXPECT_NE(dump.find("INSERT INTO `varos`"), std::string::npos);
    EXPECT_EQ(dumpOnceEqual(*second_.server, dump), dump);
    EXPECT_EQ(second_.server->query("SHOW GRANTS FOR parceldb@localhost"),
              first_.server->query("SHOW GRANTS FOR parceldb@localhost"));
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
