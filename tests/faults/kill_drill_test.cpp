// The server dies (SIGKILL) just before statement k of a run, for every k.
// The run must stop with the client library's lost-connection text, keep
// exactly the labels of the tables finished before k, and the next run on the
// same connection object, once the server is back, must rebuild the database
// exactly as a clean run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "recording_progress.h"
#include "support/private_server.h"

using parceldb::testing::PrivateServer;

namespace {

// A run sends, in order: two session settings, the lock, the account, the 36
// statements of the database, and the lock's release.
constexpr size_t kStatementsBeforeGrant = 4;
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

class KillDrillTest : public ::testing::TestWithParam<size_t> {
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

    static std::string cleanDump_;
};

std::string KillDrillTest::cleanDump_;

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

    faultServer().start();
    RecordingProgress secondProgress;
    EXPECT_EQ(runCatchingError(query, secondProgress, errorNumber), "");
    EXPECT_EQ(secondProgress.events.size(), 13u);
    EXPECT_EQ(faultServer().dumpParceldb(), cleanDump_);
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, KillDrillTest, ::testing::Range<size_t>(1, kStatementsInRun + 1),
                         [](const auto& info) { return "before" + std::to_string(info.param); });
