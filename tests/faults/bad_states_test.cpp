// The creation run on servers in states it cannot work in. Each case names
// what the user is told and what the server is left holding; none may crash,
// hang or report success. The run happens in a child process (creation_probe),
// as a fresh program start would, sometimes as an account with fewer rights
// than the login's own (`nobody`, no password: any login can run it).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "recording_progress.h"
#include "creation/server_checks.h"
#include "support/private_server.h"

using parceldb::testing::PrivateServer;
using parceldb::testing::shellQuoted;

namespace {

// The cases are listed before any test runs, also in runs that filter them out.
std::string statesDirectory() {
    const char* directory = std::getenv("PARCELDB_STATES_SERVER_DIR");
    return directory ? directory : "";
}

PrivateServer& statesServer() {
    static PrivateServer server(statesDirectory());
    return server;
}

// The report lines of a run that finished ten tables, as creation_probe prints them.
std::string firstTenLabels() {
    std::string lines;
    for (const std::string& event : firstEvents(10)) lines += event + "\n";
    return lines;
}

// A socket file that was bound once and is listened on by nobody. Its path is
// short: the client library cuts long socket paths short in its message.
std::string deadSocketPath() { return "/tmp/parceldb-dead-" + std::to_string(getpid()) + ".sock"; }

std::string deadSocket() {
    const std::string path = deadSocketPath();
    std::filesystem::remove(path);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot bind " + path);
    }
    close(descriptor);
    return path;
}

struct BadState {
    std::string name;
    std::function<void()> setUp;
    std::function<void()> tearDown;
    bool asLimitedAccount;  // log in as `nobody` instead of the login's own account
    std::function<std::string()> socket;  // empty: the states server's own
    std::string expectedOutput;
    std::string stateQuery;
    std::string expectedState;
    friend void PrintTo(const BadState& state, std::ostream* out) { *out << state.name; }
};

void query(const std::string& sql) { statesServer().query(sql); }
void nothing() {}

const std::string kDatabaseExists = "SHOW DATABASES LIKE 'parceldb'";
const std::string kTablesLeft =
    "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='parceldb' AND table_type='BASE TABLE'";

std::vector<BadState> badStates() {
    return {
        {"AccountMayNotGrant",
         [] {
             query("CREATE USER nobody@localhost;"
                   "GRANT SELECT, CREATE, DROP, INSERT ON *.* TO nobody@localhost");
         },
         [] { query("DROP USER nobody@localhost"); }, true, nullptr,
         "error 1044 SQL Error: Access denied for user 'nobody'@'localhost' to database 'parceldb'\n",
         // INSERT on the `mysql` database lets it make the account, but not grant it anything.
         kDatabaseExists + "; SELECT COUNT(*) FROM mysql.user WHERE user='parceldb'", "1\n"},
        {"ServerReadOnly",
         [] {
             query("CREATE USER nobody@localhost;"
                   "GRANT ALL ON *.* TO nobody@localhost WITH GRANT OPTION;"
                   "REVOKE READ_ONLY ADMIN, SUPER ON *.* FROM nobody@localhost; SET GLOBAL read_only=ON");
         },
         [] { query("SET GLOBAL read_only=OFF; DROP USER nobody@localhost"); }, true, nullptr,
         // Refused by the run's own check, before the first statement the server would refuse.
         "error 0 " + std::string(parceldb::kReadOnlyServer) + "\n", kDatabaseExists, ""},
        {"SkipGrantTables",
         [] {
             statesServer().stop();
             statesServer().start("--skip-grant-tables");
         },
         [] {
             statesServer().stop();
             statesServer().start();
         },
         false, nullptr,
         "error 1290 SQL Error: The MariaDB server is running with the --skip-grant-tables option so it cannot "
         "execute this statement\n",
         kDatabaseExists, ""},
        {"ViewNamedLikeATable", [] { query("CREATE DATABASE parceldb; CREATE VIEW parceldb.munk AS SELECT 1 AS x"); },
         nothing, false, nullptr, firstTenLabels() + "error 1050 SQL Error: Table 'munk' already exists\n",
         kTablesLeft, "10\n"},
        {"SocketWithNobodyListening", nothing, [] { std::filesystem::remove(deadSocketPath()); }, false, deadSocket,
         "error 2002 SQL Error: Can't connect to local server through socket '" + deadSocketPath() + "' (111)\n",
         kDatabaseExists, ""},
    };
}

class BadStateTest : public ::testing::TestWithParam<BadState> {
protected:
    static void SetUpTestSuite() { statesServer().start(); }
    static void TearDownTestSuite() { statesServer().stop(); }
};

}  // namespace

TEST_P(BadStateTest, ReportsTheServersTextAndLeavesTheStateNamed) {
    const BadState& state = GetParam();
    query("DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost");
    state.setUp();
    const std::string socket = state.socket ? state.socket() : statesServer().socketPath();
    const std::string command = "MYSQL_UNIX_PORT=" + shellQuoted(socket) + " timeout 60 " +
                                shellQuoted(PARCELDB_CREATION_PROBE) + (state.asLimitedAccount ? " nobody" : "");
    std::string output;
    const int status = parceldb::testing::commandStatus(command, output);
    state.tearDown();

    EXPECT_EQ(status, 1) << "1 is a reported error; 0 would be success, 124 a hang, others a crash";
    EXPECT_EQ(output, state.expectedOutput);
    EXPECT_EQ(statesServer().query(state.stateQuery), state.expectedState);
}

INSTANTIATE_TEST_SUITE_P(States, BadStateTest, ::testing::ValuesIn(badStates()),
                         [](const auto& info) { return info.param.name; });

namespace {

// Servers the program once stopped at, as Debian and stricter setups have
// them: the run completes on each and leaves the same database as on a
// permissive server, and the server's own settings as they were.
struct StockState {
    std::string name;
    std::string setUp;
    std::string tearDown;
    friend void PrintTo(const StockState& state, std::ostream* out) { *out << state.name; }
};

class StockStateTest : public ::testing::TestWithParam<StockState> {
protected:
    static void SetUpTestSuite() {
        statesServer().start();
        query("DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost");
        parceldb::testing::commandOutput("MYSQL_UNIX_PORT=" + shellQuoted(statesServer().socketPath()) + " " +
                                         shellQuoted(PARCELDB_CREATION_PROBE));
        permissiveDump_ = statesServer().dumpParceldb();
    }
    static void TearDownTestSuite() { statesServer().stop(); }
    static std::string permissiveDump_;
};

std::string StockStateTest::permissiveDump_;

std::string completeRunOutput() {
    std::string lines;
    for (const std::string& event : kCompleteRunEvents) lines += event + "\n";
    return lines;
}

}  // namespace

TEST_P(StockStateTest, TheRunCompletesWithTheSameDatabaseAndTheServersSettingsStay) {
    const StockState& state = GetParam();
    query("DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost; " + state.setUp);
    const std::string settings = "SELECT @@GLOBAL.sql_mode, @@GLOBAL.lock_wait_timeout";
    const std::string before = statesServer().query(settings);
    std::string output;
    const int status = parceldb::testing::commandStatus(
        "MYSQL_UNIX_PORT=" + shellQuoted(statesServer().socketPath()) + " timeout 60 " +
            shellQuoted(PARCELDB_CREATION_PROBE),
        output);
    const std::string after = statesServer().query(settings);
    const std::string dump = statesServer().dumpParceldb();
    query(state.tearDown);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, completeRunOutput());
    EXPECT_EQ(dump, permissiveDump_);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    States, StockStateTest,
    ::testing::Values(
        StockState{"NoTestDatabase", "DROP DATABASE IF EXISTS test", "CREATE DATABASE IF NOT EXISTS test"},
        StockState{"MariaDbDefaultMode",
                   "SET GLOBAL sql_mode='STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
                   "NO_ENGINE_SUBSTITUTION'",
                   "SET GLOBAL sql_mode=''"},
        StockState{"StrictNoZeroDate", "SET GLOBAL sql_mode='STRICT_ALL_TABLES,NO_ZERO_DATE'", "SET GLOBAL sql_mode=''"},
        StockState{"AnsiQuotes", "SET GLOBAL sql_mode='ANSI_QUOTES'", "SET GLOBAL sql_mode=''"},
        StockState{"AccountAlreadyThere", "CREATE USER parceldb@localhost", "DO 0"}),
    [](const auto& info) { return info.param.name; });
