// The creation run on a server that others use too: a second run at the same
// time, a table another session holds, a lock name taken by a plain client, a
// server that stops answering. Every case ends in the run completing or in a
// report, never in a hang or a broken database.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "creation/session.h"
#include "recording_progress.h"
#include "support/other_session.h"
#include "support/private_server.h"

using parceldb::testing::fileText;
using parceldb::testing::commandOutput;
using parceldb::testing::OtherSession;
using parceldb::testing::PrivateServer;
using parceldb::testing::shellQuoted;
using Clock = std::chrono::steady_clock;

namespace {

PrivateServer& sharedServer() {
    static PrivateServer server(std::getenv("PARCELDB_SHARED_SERVER_DIR"));
    return server;
}

// The probe runs with the program's own bounds; the shorter ones this test
// program is given (tests/faults/CMakeLists.txt) are for the runs within it.
std::string probeCommand() {
    return "env -u PARCELDB_TEST_BOUNDS MYSQL_UNIX_PORT=" + shellQuoted(sharedServer().socketPath()) + " " +
           shellQuoted(PARCELDB_CREATION_PROBE);
}

std::string lines(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) text += event + "\n";
    return text;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The server times its lock waits by the wall clock, which this machine's
// time keeping may step forward during a wait: a wait the server ended on
// time is the longer of the two clocks' measures.
class ServerWaitWatch {
public:
    double seconds() const {
        const double wall = std::chrono::duration<double>(std::chrono::system_clock::now() - wallStart_).count();
        return std::max(secondsSince(start_), wall);
    }

private:
    Clock::time_point start_ = Clock::now();
    std::chrono::system_clock::time_point wallStart_ = std::chrono::system_clock::now();
};

// What a run reports while it waits behind another one, and when that ends.
const std::vector<std::string> kWaitEvents{"notice " + std::string(parceldb::kWaitingForOtherRun), "notice "};

class SharedServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sharedServer().start();
        sharedServer().query("DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost");
        commandOutput(probeCommand());
        cleanDump_ = sharedServer().dumpParceldb();
    }
    static void TearDownTestSuite() { sharedServer().stop(); }
    static std::string cleanDump_;
};

std::string SharedServerTest::cleanDump_;

}  // namespace

TEST_F(SharedServerTest, TwoRunsStartedTogetherTakeTurnsAndLeaveAWholeDatabase) {
    const std::string completed = lines(kCompleteRunEvents) + "status 0\n";
    const std::string busy = lines(kWaitEvents) + "error 0 " + std::string(parceldb::kOtherRunInProgress) + "\nstatus 1\n";
    const std::string out = std::string(std::getenv("PARCELDB_SHARED_SERVER_DIR")) + "/pair";
    int bothCompleted = 0, waitedBehindTheOther = 0;
    for (int pair = 0; pair < 50; ++pair) {
        commandOutput("for side in a b; do (" + probeCommand() + " > " + out + ".$side; echo status $? >> " + out +
                      ".$side) & done; wait");
        std::string first = fileText(out + ".a"), second = fileText(out + ".b");
        for (std::string* side : {&first, &second}) {
            // A run that found the other one going waited for it; nothing else differs.
            const std::string waited = lines(kWaitEvents);
            if (side->rfind(waited, 0) == 0 && *side != busy) {
                side->erase(0, waited.size());
                ++waitedBehindTheOther;
            }
        }
        const bool oneBusy = (first == busy && second == completed) || (first == completed && second == busy);
        EXPECT_TRUE((first == completed && second == completed) || oneBusy)
            << "pair " << pair << ":\n" << first << "--\n" << second;
        bothCompleted += first == completed && second == completed;
        ASSERT_EQ(sharedServer().dumpParceldb(), cleanDump_) << "pair " << pair;
    }
    std::cout << bothCompleted << " of 50 pairs both completed; " << waitedBehindTheOther
              << " runs waited behind the other\n";
}

// The suite's one wait of the program's own bound for another run; others shorten it.
TEST_F(SharedServerTest, ALockNameTakenByAnotherClientEndsInTheBusyMessageAfterTheBoundedWait) {
    OtherSession holder(sharedServer().clientCommand(), "SELECT GET_LOCK('parceldb-create', 0)");
    const std::string before = sharedServer().dumpParceldb();
    const ServerWaitWatch watch;
    std::string output;
    const int status = parceldb::testing::commandStatus(probeCommand(), output);
    const double waited = watch.seconds();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, lines(kWaitEvents) + "error 0 " + std::string(parceldb::kOtherRunInProgress) + "\n");
    EXPECT_GE(waited, parceldb::kRunLockWaitSeconds - 1);
    EXPECT_EQ(sharedServer().dumpParceldb(), before) << "nothing of the run was sent";
    std::cout << "held lock name to the busy message: " << waited << " s\n";
}

// The suite's one wait of the program's own bound for a held table; others shorten it.
TEST_F(SharedServerTest, ATableAnotherSessionHoldsEndsInTheLockMessageAndTheOtherTablesKeepTheirRows) {
    sharedServer().query("INSERT INTO parceldb.varos (vKod) VALUES ('40001'); INSERT INTO parceldb.munk (xaKod) VALUES ('1')");
    const std::string untouched = "SELECT (SELECT COUNT(*) FROM parceldb.varos), (SELECT COUNT(*) FROM parceldb.munk),"
                                  " (SELECT COUNT(*) FROM parceldb.fekves)";
    std::string output;
    int status = 0;
    double waited = 0;
    {
        OtherSession holder(sharedServer().clientCommand(), "LOCK TABLES parceldb.tabla READ");
        const ServerWaitWatch watch;
        status = parceldb::testing::commandStatus(probeCommand(), output);
        waited = watch.seconds();
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "error 1205 A(z) „tabla” táblát egy másik program zárolja. Zárja be azt a programot, majd "
                      "kattintson ismét a „Létrehoz” gombra.\nSQL Error: Lock wait timeout exceeded; try restarting "
                      "transaction\n");
    EXPECT_GE(waited, parceldb::kTableLockWaitSeconds - 1);
    EXPECT_EQ(sharedServer().query(untouched), "2\t1\t1\n") << "the tables not yet dropped keep their rows";
    std::cout << "held table to the lock message: " << waited << " s\n";

    EXPECT_EQ(parceldb::testing::commandStatus(probeCommand(), output), 0) << output;
    EXPECT_EQ(sharedServer().dumpParceldb(), cleanDump_);
}

TEST_F(SharedServerTest, AServerThatStopsAnsweringEndsInAReportAndOneRunRebuildsOnceItGoesOn) {
    const int server = sharedServer().processId();
    // Stops the server just before the first table is created, half-way through the run.
    struct StoppingExecutor : parceldb::ForwardingExecutor {
        using ForwardingExecutor::ForwardingExecutor;
        int server = 0, sent = 0;
        void execute(parceldb::Statement lines) override {
            if (++sent == 20) kill(server, SIGSTOP);
            inner_.execute(lines);
        }
    };
    parceldb::Connection connection;
    parceldb::Query query(connection);
    StoppingExecutor stopping(query);
    stopping.server = server;
    RecordingProgress progress;
    const auto start = Clock::now();
    std::string error;
    try {
        parceldb::runCreation(stopping, progress);
    } catch (const parceldb::DatabaseError& e) {
        error = e.what();
    }
    const double waited = secondsSince(start);
    kill(server, SIGCONT);

    EXPECT_EQ(error, "SQL Error: Lost connection to server during query");
    EXPECT_FALSE(connection.isOpen());
    // The shorter read bound this test program is given, not the program's own.
    const unsigned int readBound = parceldb::readTimeoutSeconds();
    ASSERT_LT(readBound, parceldb::kConnectionSettings.readTimeout);
    EXPECT_GE(waited, readBound - 1.0) << "ended by the read timeout";
    EXPECT_LT(waited, 3.0 * readBound) << "bounded by the read timeout";
    std::cout << "stopped server to the report: " << waited << " s (read bound " << readBound << " s)\n";

    // The server may still be ending the lost session, lock and all: the next run then waits for it briefly.
    RecordingProgress next;
    parceldb::runCreation(query, next);
    std::vector<std::string> events = next.events;
    if (events.size() > kWaitEvents.size() && std::equal(kWaitEvents.begin(), kWaitEvents.end(), events.begin())) {
        events.erase(events.begin(), events.begin() + static_cast<long>(kWaitEvents.size()));
    }
    EXPECT_EQ(events, kCompleteRunEvents);
    EXPECT_EQ(sharedServer().dumpParceldb(), cleanDump_);
}

TEST_F(SharedServerTest, AFailureThatIsNotTheServersGivesTheTurnBackAndTheNextRunGoesAtOnce) {
    parceldb::ConnectionOptions options;
    options.socket = sharedServer().socketPath();
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    // Fails within the program, with the turn taken, just before the second drop.
    struct FailingWithinTheProgram : parceldb::ForwardingExecutor {
        using ForwardingExecutor::ForwardingExecutor;
        int executed = 0;
        void execute(parceldb::Statement lines) override {
            if (++executed == 8) throw std::logic_error("the program's own failure");
            inner_.execute(lines);
        }
    } failing(query);
    RecordingProgress progress;
    EXPECT_THROW(parceldb::runCreation(failing, progress), std::logic_error);
    ASSERT_TRUE(connection.isOpen()) << "the session lives on, so only the run itself can have freed its turn";
    EXPECT_EQ(sharedServer().query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");

    parceldb::Connection other(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query otherQuery(other);
    RecordingProgress next;
    const auto start = Clock::now();
    parceldb::runCreation(otherQuery, next);
    EXPECT_EQ(next.events, kCompleteRunEvents) << "no wait behind the failed run";
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(sharedServer().dumpParceldb(), cleanDump_);
}

// A password with a letter cp1250 lacks once failed after CREATE USER had run;
// now no account password but printable ASCII reaches the server at all.
TEST_F(SharedServerTest, AnAccountPasswordBeyondAsciiEndsTheRunBeforeItAsksTheServerAnything) {
    parceldb::ConnectionOptions options;
    options.socket = sharedServer().socketPath();
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    RecordingProgress progress;
    const std::string accounts = sharedServer().query("SELECT user, host FROM mysql.global_priv ORDER BY 1, 2");
    try {
        parceldb::runCreation(query, progress, {"localhost", "jelszó \xF0\x9F\x94\x91"});
        ADD_FAILURE() << "the run went on";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), std::string(parceldb::kAccountPasswordRule));
    }
    EXPECT_FALSE(connection.isOpen()) << "nothing was sent";
    EXPECT_EQ(sharedServer().query("SELECT user, host FROM mysql.global_priv ORDER BY 1, 2"), accounts);
    EXPECT_EQ(sharedServer().dumpParceldb(), cleanDump_);
}
