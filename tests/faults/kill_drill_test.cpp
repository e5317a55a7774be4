// Fault drills with SIGKILL. The server dies just before statement k of a
// run, for every k, or while a statement waits for a lock that another
// session holds. The run must stop with the client library's lost-connection
// text ("gone away" before a statement, "lost during the query" while one
// runs), keep exactly the labels of the tables finished before it, and the
// next run on the same connection object, once the server is back, must
// rebuild the database exactly as a clean run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "recording_progress.h"
#include "support/private_server.h"

using parceldb::testing::PrivateServer;

namespace {

// A run sends, in order: two session settings, the lock, the look at its
// target, two checks of the server, the look at the foreign keys, the
// account, the 36 statements of the database, and the lock's release.
constexpr size_t kStatementsBeforeGrant = 8;
constexpr size_t kStatementsInRun = kStatementsBeforeGrant + 36 + 1;
// The position of the statement after which each table's label is set.
constexpr size_t kTableFinishedAt[] = {17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 36};

PrivateServer& faultServer() {
    static PrivateServer server(std::getenv("PARCELDB_FAULT_SERVER_DIR"));
    return server;
}

// Passes statements on, but kills the server just before the chosen one.
class KillingExecutor : public parceldb::ForwardingExecutor {
public:
    KillingExecutor(parceldb::StatementExecutor& inner, size_t killBefore)
        : ForwardingExecutor(inner), killBefore_(killBefore) {}
    void execute(parceldb::Statement lines) override {
        killWhenDue();
        inner_.execute(lines);
    }
    std::optional<std::string> selectValue(parceldb::Statement lines) override {
        killWhenDue();
        return inner_.selectValue(lines);
    }

private:
    void killWhenDue() {
        if (++sent_ == killBefore_) faultServer().kill();
    }
    size_t killBefore_;
    size_t sent_ = 0;
};

std::string runCatchingError(parceldb::StatementExecutor& executor, RecordingProgress& progress,
                             unsigned int& errorNumber) {
    try {
        parceldb::runCreation(executor, progress);
        return "";
    } catch (const parceldb::DatabaseError& error) {
        errorNumber = error.errorNumber();
        return error.what();
    }
}

// Each suite starts from a complete database and keeps its dump to compare with.
class FaultServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        faultServer().start();
        faultServer().query("DROP DATABASE IF EXISTS parceldb");
        parceldb::Connection connection;
        parceldb::Query query(connection);
        RecordingProgress progress;
        parceldb::runCreation(query, progress);
        cleanDump_ = faultServer().dumpParceldb();
    }
    static void TearDownTestSuite() { faultServer().stop(); }

    // Brings the server back and runs again through the same executor.
    static void expectTheNextRunToRebuildTheDatabase(parceldb::StatementExecutor& executor) {
        faultServer().start();
        RecordingProgress progress;
        unsigned int errorNumber = 0;
        EXPECT_EQ(runCatchingError(executor, progress, errorNumber), "");
        EXPECT_EQ(progress.events, kCompleteRunEvents);
        EXPECT_EQ(faultServer().dumpParceldb(), cleanDump_);
    }

    static std::string cleanDump_;
};

std::string FaultServerSuite::cleanDump_;

class KillDrillTest : public FaultServerSuite, public ::testing::WithParamInterface<size_t> {};

}  // namespace

TEST_P(KillDrillTest, StopsWithTheLostConnectionAndTheNextRunRebuildsTheDatabase) {
    const size_t k = GetParam();
    faultServer().start();
    parceldb::Connection connection;
    parceldb::Query query(connection);
    connection.open();

    KillingExecutor killing(query, k);
    RecordingProgress progress;
    unsigned int errorNumber = 0;
    const std::string error = runCatchingError(killing, progress, errorNumber);
    if (k == kStatementsInRun) {
        // The release goes with the connection: the database is complete.
        EXPECT_EQ(error, "");
        EXPECT_EQ(progress.events, kCompleteRunEvents);
    } else if (errorNumber == 2006) {
        EXPECT_EQ(error, "SQL Error: Server has gone away");
    } else {
        EXPECT_EQ(errorNumber, 2013u) << error;
        EXPECT_EQ(error, "SQL Error: Lost connection to server during query");
    }
    const size_t finished = std::count_if(std::begin(kTableFinishedAt), std::end(kTableFinishedAt),
                                          [k](size_t at) { return at + kStatementsBeforeGrant < k; });
    if (k != kStatementsInRun) {
        EXPECT_EQ(progress.events.size(), finished);
    }
    for (size_t step = 1; step <= 11; ++step) {
        EXPECT_EQ(progress.captions[step - 1].empty(), step > finished) << "label " << step;
    }
    EXPECT_FALSE(connection.isOpen());

    expectTheNextRunToRebuildTheDatabase(query);
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, KillDrillTest, ::testing::Range<size_t>(1, kStatementsInRun + 1),
                         [](const auto& info) { return "before" + std::to_string(info.param); });

namespace {

// A statement of the run that another session keeps waiting, and what the run has marked by then.
struct WaitingStatement {
    std::string name;
    std::string startsWith;  // the statement's first line
    std::string lockHeld;    // by the other session, just before the statement is sent
    size_t labelsSet;
    friend void PrintTo(const WaitingStatement& c, std::ostream* out) { *out << c.name; }
};

// Waits, with a deadline, until a session of the server waits for a lock;
// then kills the server. Runs beside the run, whose statement blocks.
class KillerOfTheWaitingServer {
public:
    KillerOfTheWaitingServer()
        : thread_([this] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
              while (std::chrono::steady_clock::now() < deadline) {
                  if (faultServer().query("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                          "WHERE STATE LIKE 'Waiting for%lock' AND ID <> CONNECTION_ID()") != "0\n") {
                      sawAWaitingStatement_ = true;
                      break;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
              faultServer().kill();  // after the deadline too: the run must not block for ever
          }) {}
    ~KillerOfTheWaitingServer() {
        if (thread_.joinable()) thread_.join();
    }
    bool sawAWaitingStatement() {
        if (thread_.joinable()) thread_.join();
        return sawAWaitingStatement_;
    }

private:
    bool sawAWaitingStatement_ = false;
    std::thread thread_;
};

// Passes statements on; before the chosen one, another session takes a lock
// that the statement waits for, and the server is killed while it waits.
class KillingWhileWaiting : public parceldb::ForwardingExecutor {
public:
    KillingWhileWaiting(parceldb::StatementExecutor& inner, const WaitingStatement& waiting)
        : ForwardingExecutor(inner), waiting_(waiting) {}
    void execute(parceldb::Statement lines) override {
        if (!killer_ && !lines.empty() && lines.front().starts_with(waiting_.startsWith)) {
            const std::string_view lock[] = {waiting_.lockHeld};
            lockingQuery_.execute(lock);
            killer_ = std::make_unique<KillerOfTheWaitingServer>();
        }
        inner_.execute(lines);
    }
    bool reachedTheStatement() const { return killer_ != nullptr; }
    bool sawItWait() const { return killer_ && killer_->sawAWaitingStatement(); }

private:
    const WaitingStatement& waiting_;
    parceldb::Connection lockingSession_;
    parceldb::Query lockingQuery_{lockingSession_};
    std::unique_ptr<KillerOfTheWaitingServer> killer_;
};

class KillWhileExecutingTest : public FaultServerSuite, public ::testing::WithParamInterface<WaitingStatement> {};

const std::string kBackupLock = "FLUSH TABLES WITH READ LOCK";

}  // namespace

TEST_P(KillWhileExecutingTest, StopsWithTheConnectionLostDuringTheQuery) {
    const WaitingStatement& waiting = GetParam();
    faultServer().start();
    parceldb::Connection connection;
    parceldb::Query query(connection);
    connection.open();

    unsigned int errorNumber = 0;
    RecordingProgress progress;
    std::string error;
    {
        KillingWhileWaiting killing(query, waiting);
        error = runCatchingError(killing, progress, errorNumber);
        ASSERT_TRUE(killing.reachedTheStatement()) << "no statement starts with " << waiting.startsWith;
        EXPECT_TRUE(killing.sawItWait()) << "the server was killed at the deadline, not while the statement waited";
    }
    EXPECT_EQ(errorNumber, 2013u);
    EXPECT_EQ(error, "SQL Error: Lost connection to server during query");
    EXPECT_EQ(progress.events, firstEvents(waiting.labelsSet));
    EXPECT_FALSE(connection.isOpen());

    expectTheNextRunToRebuildTheDatabase(query);
}

INSTANTIATE_TEST_SUITE_P(
    WhileExecuting, KillWhileExecutingTest,
    ::testing::Values(
        WaitingStatement{"Grant", "GRANT ALL ON ", kBackupLock, 0},
        WaitingStatement{"DatabaseCreation", "CREATE DATABASE ", kBackupLock, 0},
        WaitingStatement{"DropOfALockedTable", "drop table /*!32312 IF  EXISTS*/ `tabla`",
                         "LOCK TABLES parceldb.tabla WRITE", 0},
        WaitingStatement{"TableDefinition", "CREATE TABLE `tulaj`", kBackupLock, 5},
        WaitingStatement{"SeedRowIntoALockedTable", "INSERT INTO `fekves`", "LOCK TABLES parceldb.fekves WRITE", 9}),
    [](const auto& info) { return info.param.name; });
