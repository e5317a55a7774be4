// --check reads and nothing else: on a server that writes a binary log
// (MIXED, where temporary tables are logged) it moves no position, and on a
// writable replica in GTID strict mode it puts no transaction of its own into
// the replica's log, so the primary's next change still applies there.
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
#include "connection/query.h"
#include "creation/creation_run.h"
#include "inspection/database_check.h"
#include "recording_progress.h"
#include "support/private_server.h"

namespace fs = std::filesystem;
using parceldb::testing::PrivateServer;

namespace {

int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        close(probe);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    close(probe);
    return ntohs(where.sin_port);
}

std::string freshDirectory(const std::string& name) {
    const fs::path directory = fs::path(PARCELDB_CLUSTER_DIR) / name;
    if (fs::exists(directory)) PrivateServer(directory.string()).stop();
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory.string();
}

std::unique_ptr<parceldb::Connection> connectTo(const PrivateServer& server) {
    parceldb::ConnectionOptions options;
    options.socket = server.socketPath();
    return std::make_unique<parceldb::Connection>(parceldb::defaultClientLibraryNames(), options);
}

parceldb::CheckReport check(const PrivateServer& server) {
    const std::unique_ptr<parceldb::Connection> connection = connectTo(server);
    parceldb::Query query(*connection);
    return parceldb::checkDatabase(query, parceldb::AccountOptions{});
}

// Everything that tells whether anything reached the binary log.
std::string binaryLogPosition(const PrivateServer& server) {
    return server.query("SELECT @@gtid_binlog_pos") + server.query("SHOW MASTER STATUS");
}

class CheckOnReplicationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const int port = freePort();
        primary_ = std::make_unique<PrivateServer>(freshDirectory("check-primary"));
        replica_ = std::make_unique<PrivateServer>(freshDirectory("check-replica"));
        primary_->start("--skip-networking=0 --bind-address=127.0.0.1 --port=" + std::to_string(port) +
                        " --log-bin=primary-bin --binlog-format=MIXED --server-id=1");
        // Writable, strict, and logging what it applies: a transaction of its
        // own would stop the primary's next one.
        replica_->start("--server-id=2 --read-only=0 --log-bin=replica-bin --log-slave-updates "
                        "--binlog-format=MIXED --gtid-strict-mode=1");
        primary_->query("CREATE USER copier@'127.0.0.1' IDENTIFIED BY 'c0pier'; "
                        "GRANT REPLICATION SLAVE ON *.* TO copier@'127.0.0.1'");
        replica_->query("CHANGE MASTER TO MASTER_HOST='127.0.0.1', MASTER_PORT=" + std::to_string(port) +
                        ", MASTER_USER='copier', MASTER_PASSWORD='c0pier', MASTER_USE_GTID=slave_pos; START SLAVE");
        const std::unique_ptr<parceldb::Connection> connection = connectTo(*primary_);
        parceldb::Query query(*connection);
        RecordingProgress progress;
        parceldb::runCreation(query, progress);
    }
    static void TearDownTestSuite() {
        replica_->stop();
        primary_->stop();
    }

    // Waits, with a deadline, until `sql` answers `expected` on the replica.
    static std::string onReplicaOnce(const std::string& sql, const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string answer = replica_->query(sql);
        while (answer != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            answer = replica_->query(sql);
        }
        return answer;
    }

    static inline std::unique_ptr<PrivateServer> primary_;
    static inline std::unique_ptr<PrivateServer> replica_;
};

TEST_F(CheckOnReplicationTest, TheCheckLeavesTheBinaryLogWhereItWas) {
    // A database with a difference too, so that every comparison runs.
    primary_->query("ALTER TABLE parceldb.varos ADD COLUMN vMegj varchar(9)");
    const std::string before = binaryLogPosition(*primary_);
    ASSERT_NE(before, "\n") << "the server writes a binary log";
    const parceldb::CheckReport report = check(*primary_);
    EXPECT_EQ(report.verdict(), parceldb::CheckVerdict::differs);
    EXPECT_EQ(binaryLogPosition(*primary_), before);
    primary_->query("ALTER TABLE parceldb.varos DROP COLUMN vMegj");
}

TEST_F(CheckOnReplicationTest, AfterACheckOnTheReplicaThePrimarysChangesStillApply) {
    ASSERT_EQ(onReplicaOnce("SELECT COUNT(*) FROM parceldb.alresz", "1\n"), "1\n") << "the run has reached it";
    // Everything the primary wrote so far (other tests' changes too) applied
    // first: the replica's own binary log moves only with those.
    std::string primaryPosition = primary_->query("SELECT @@gtid_binlog_pos");
    primaryPosition.erase(primaryPosition.find_last_not_of('\n') + 1);
    ASSERT_EQ(replica_->query("SELECT MASTER_GTID_WAIT('" + primaryPosition + "', 30)"), "0\n");
    const std::string before = binaryLogPosition(*replica_);
    const parceldb::CheckReport report = check(*replica_);
    EXPECT_EQ(report.verdict(), parceldb::CheckVerdict::matches);
    EXPECT_EQ(binaryLogPosition(*replica_), before);

    primary_->query("INSERT INTO parceldb.munk (xnNev) VALUES ('az elsődlegesről')");
    EXPECT_EQ(onReplicaOnce("SELECT COUNT(*) FROM parceldb.munk", "1\n"), "1\n")
        << replica_->query("SHOW SLAVE STATUS");
}

}  // namespace
