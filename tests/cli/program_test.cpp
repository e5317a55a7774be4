// The real program from its command line, against a private server set up
// as Debian's package sets up its own: the server's default sql_mode, no
// database `test`, utf8mb4 as its character set, and TCP on a loopback port
// besides its socket.
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>

#include "support/other_session.h"

#include "program_run.h"
#include "support/expected_progress.h"
#include "support/private_server.h"

namespace fs = std::filesystem;
using parceldb::testing::commandOutput;
using parceldb::testing::PrivateServer;
using parceldb::testing::ProgramResult;
using parceldb::testing::withoutKeptCopiesLine;
using parceldb::testing::runProgram;
using parceldb::testing::shellQuoted;
using parceldb::testing::TerminalSession;
using parceldb::testing::Variables;

namespace {

// The mode the server starts with. ProgramTest puts it back before and after each test, and it is
// the first of the modes ServerModeTest runs under.
constexpr const char* kMariaDbDefaultMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";
// No server listens here, so a run that misses the connection it was given fails with an error
// naming this path instead of reaching some other server on the machine.
const std::string kNoServerSocket = "/nonexistent/parceldb/mysqld.sock";
// An administrator who logs in over TCP with a password.
const std::string kAdmin = "admin";
// Pasted unescaped into an SQL literal and an option file, so it must not hold a single quote or a
// line break.
const std::string kAdminPassword = "S3cret!x";

// One instance serves the whole test program, because starting a server for each test would be
// slow. ServerEnvironment fills it in, and the two permissive strings are the reference that later
// runs are compared with.
struct Server {
    PrivateServer server{PARCELDB_CLI_SERVER_DIR};
    int port = 0;
    fs::path home;  // an empty home directory: no ~/.my.cnf of the machine's
    std::string permissiveDump;
    std::string permissiveGrants;
};

// Null until ServerEnvironment::SetUp and again after its TearDown. The helpers below dereference
// it unchecked, so they must not be called from static initialisers or while test parameters are
// being built.
Server* server = nullptr;

// What a complete run prints after the line naming its server: each caption on a line of its own,
// in the order of the array, then the completion message. The tests compare against this as one
// string, so a missing, extra or swapped line fails them.
std::string programOutputLines() {
    std::string lines;
    for (const std::string& caption : parceldb::testing::kExpectedCaptions) lines += caption + "\n";
    return lines + parceldb::testing::kExpectedCompletionMessage + "\n";
}

// The answer comes back as text and is compared as text: a count of one reads "1\n", with its line
// break, and a query without rows reads "".
std::string query(const std::string& sql) { return server->server.query(sql); }

// The program reads the machine's option files as the client does, and
// Debian's name the system server's socket: every run here names its server.
Variables localServer() { return {{"HOME", server->home.string()}}; }
// The environment for runs that must find their server by other means, such as TCP, -S or an
// option file. The socket it names leads nowhere, so success shows that those means were really
// used.
Variables noLocalServer() { return {{"MYSQL_UNIX_PORT", kNoServerSocket}, {"HOME", server->home.string()}}; }
// The private server through its socket, named on the command line.
std::vector<std::string> local(std::vector<std::string> more) {
    // The socket goes in front of the caller's options. That rules out passing --no-defaults
    // through here, since the client library accepts it just as the first argument; throughSocket
    // is for that.
    more.insert(more.begin(), "--socket=" + server->server.socketPath());
    return more;
}

// The standard output of a batch run less its first line, which names the server.
std::string afterTargetLine(const std::string& out) {
    // Returns a text that cannot equal the expected output, so the caller's comparison fails and
    // shows what was printed. A target line without a line break would make find return npos, and
    // npos + 1 wraps to 0, giving back the whole text.
    if (!out.starts_with("Kiszolgáló: ")) return "no target line first:\n" + out;
    return out.substr(out.find('\n') + 1);
}

// The password is joined to -p in one word. A bare -p means that the program should ask for it,
// which the terminal tests use.
std::vector<std::string> overTcp(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"-h", "127.0.0.1", "-P", std::to_string(server->port), "-u", kAdmin,
                                       "-p" + kAdminPassword};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Default arguments are evaluated at each call, so localServer() reads the server's home directory
// when the test runs and not when the program starts.
ProgramResult run(const std::vector<std::string>& arguments, const Variables& variables = localServer(),
                  const std::string& input = "") {
    return runProgram(PARCELDB_PROGRAM, arguments, variables, input);
}

// The accounts of the server, one "user@host" a line.
std::string accounts() { return query("SELECT CONCAT(user, '@', host) FROM mysql.user ORDER BY user, host"); }

// Tries a real login with the stock client and looks at nothing but its exit status. --no-defaults
// keeps an option file from supplying another user or password. The user name goes into the shell
// command unquoted, so callers pass plain names.
bool logsIn(const std::string& user, const std::string& password) {
    std::string output;
    return parceldb::testing::commandStatus(
               "mariadb --no-defaults --socket=" + shellQuoted(server->server.socketPath()) + " -u " + user +
                   " --password=" + shellQuoted(password) + " -e 'SELECT 1' 2>/dev/null",
               output) == 0;
}

// Prepares the server once, before the first test. The order matters: the server starts, the
// administrator is made, a run under the empty sql_mode yields the reference dump and grants, and
// only then is the strict mode set that the tests begin from.
class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server = new Server;
        // Chosen before the start because the server takes its port from the command line, and
        // kept because the TCP tests pass it to the program.
        server->port = parceldb::testing::freeLoopbackPort();
        server->server.start(std::string("--skip-networking=0 --bind-address=127.0.0.1 --port=") +
                             std::to_string(server->port) + " --sql-mode=" + kMariaDbDefaultMode +
                             " --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci");
        server->home = fs::path(PARCELDB_CLI_SERVER_DIR) / "home";
        fs::create_directories(server->home);
        query("DROP DATABASE IF EXISTS test; CREATE USER IF NOT EXISTS " + kAdmin + "@'127.0.0.1' IDENTIFIED BY '" +
              kAdminPassword + "'; GRANT ALL ON *.* TO " + kAdmin + "@'127.0.0.1' WITH GRANT OPTION");

        // The database a run makes on a permissive server, to compare with.
        query("SET GLOBAL sql_mode=''; DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost");
        // A session copies the global sql_mode when it connects, so the mode had to be emptied
        // before this run for the program to work under it.
        const ProgramResult permissive = run(local({"--batch"}));
        if (permissive.status != 0) throw std::runtime_error("permissive run failed: " + permissive.err);
        // Taken right after the run, while its database still exists: the SetUp of the first
        // ProgramTest drops it. Without this reference no later comparison means anything, which
        // is why a failed run throws instead of going on.
        server->permissiveDump = server->server.dumpParceldb();
        server->permissiveGrants = query("SHOW GRANTS FOR parceldb@localhost");
        query(std::string("SET GLOBAL sql_mode='") + kMariaDbDefaultMode + "'");
    }
    void TearDown() override {
        // The server is stopped while its object still exists, and the pointer is cleared last
        // because the helpers go through it.
        server->server.stop();
        delete server;
        server = nullptr;
    }
};

// Registered during static initialisation, which is before RUN_ALL_TESTS and so early enough for
// GoogleTest to call its SetUp. GoogleTest takes ownership and deletes the object itself. The
// variable exists just to give the call a place outside any function.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Gives each test a server without the program's database and accounts. The server itself is
// shared, so anything else a test changes there, such as another user or a global variable, stays
// for the tests after it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleans up what an earlier test may have left, including after a failure halfway. The
        // account with the host pattern is listed too, since one test makes it and DROP USER for
        // localhost would not touch it.
        query(std::string("SET GLOBAL sql_mode='") + kMariaDbDefaultMode +
              "'; DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost, "
              "parceldb@'192.168.1.%'");
    }
    void TearDown() override { query(std::string("SET GLOBAL sql_mode='") + kMariaDbDefaultMode + "'"); }

    // A database whose tables hold more than their seed rows.
    void createUserData() {
        // The row with vKod 40001 is the mark the tests follow. It is no seed row, so after a
        // completed rebuild its count is 0, while an untouched table still gives 1.
        ASSERT_EQ(run(local({"--batch"})).status, 0);
        query("INSERT INTO parceldb.varos (vKod, vHelyseg) VALUES ('40001', 'Felhasználói sor')");
    }
    std::string userRows() { return query("SELECT COUNT(*) FROM parceldb.varos WHERE vKod = '40001'"); }
};

// ---- Server configurations ---------------------------------------------------

class ServerModeTest : public ProgramTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ServerModeTest, TheBatchRunCompletesWithThePermissiveServersDatabase) {
    query("SET GLOBAL sql_mode='" + GetParam() + "'");
    // Read back instead of using the parameter: the server expands a name such as TRADITIONAL into
    // a list of modes, so the parameter would not compare equal at the end even if nothing had
    // changed.
    const std::string globalMode = query("SELECT @@GLOBAL.sql_mode");
    ASSERT_EQ(query("SHOW DATABASES LIKE 'test'"), "") << "Debian's server has no database test";

    const ProgramResult result = run(local({"--batch"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(withoutKeptCopiesLine(afterTargetLine(result.out)), programOutputLines()) << "each table's line in order, then the completion message";
    EXPECT_EQ(result.err, "");
    // Equal dumps show that the mode changed neither the table definitions nor a single stored
    // value, for instance by cutting or rejecting a seed row that the permissive server took.
    EXPECT_EQ(server->server.dumpParceldb(), server->permissiveDump);
    // Under ANSI the server quotes names with double quotes in SHOW GRANTS. The reference was
    // taken under the empty mode, so this session switches to it before asking.
    EXPECT_EQ(query("SET SESSION sql_mode=''; SHOW GRANTS FOR parceldb@localhost"), server->permissiveGrants);
    EXPECT_EQ(query("SELECT @@GLOBAL.sql_mode"), globalMode);
}

// Test names may hold letters, digits and underscores, so the mode string with its commas cannot
// serve as one. The first value is told by its index, the others by their text: "ANSI" gives Ansi
// and "TRADITIONAL" gives Traditional.
INSTANTIATE_TEST_SUITE_P(Modes, ServerModeTest, ::testing::Values(kMariaDbDefaultMode, "TRADITIONAL", "ANSI"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "DebianDefault" : info.param == "ANSI" ? "Ansi"
                                                                                                          : "Traditional");
                         });

// ---- The command line against the server ------------------------------------

TEST_F(ProgramTest, EachWayOfReachingTheServer) {
    const fs::path optionFile = server->home / ".my.cnf";
    // The option file case spreads its settings over three groups: user and password in [client],
    // host in [client-server], port in [parceldb-create]. The run reaches the private server as
    // the administrator only if all three are read. The last case puts comparable settings in the
    // file and expects --no-defaults to leave them unread, so that the run falls back to the dead
    // socket.
    const struct {
        std::string name;
        std::vector<std::string> arguments;
        Variables variables;
        std::string myCnf;  // written as ~/.my.cnf when not empty
        int status;
        std::string error;  // in standard error
    } cases[] = {
        {"TCP, user and password", overTcp({"--batch"}), noLocalServer(), "", 0, ""},
        {"TCP, wrong password",
         {"-h", "127.0.0.1", "-P", std::to_string(server->port), "-u", kAdmin, "--password=wrong", "--batch"},
         noLocalServer(), "", 1, "SQL Error: Access denied for user 'admin'@"},
        {"socket by -S", {"-S", server->server.socketPath(), "--batch"}, noLocalServer(), "", 0, ""},
        {"socket by MYSQL_UNIX_PORT without option files", {"--no-defaults", "--batch"},
         {{"MYSQL_UNIX_PORT", server->server.socketPath()}, {"HOME", server->home.string()}}, "", 0, ""},
        {"no server",
         {"--no-defaults", "--batch"},
         noLocalServer(),
         "",
         1,
         "parceldb-create: SQL Error: Can't connect to local server through socket '" + kNoServerSocket + "' (2)\n"},
        {"~/.my.cnf with user, password and utf8mb4",
         {"--batch"},
         noLocalServer(),
         "[client]\nuser=" + kAdmin + "\npassword=" + kAdminPassword +
             "\ndefault-character-set=utf8mb4\n[client-server]\nhost=127.0.0.1\n[parceldb-create]\nport=" +
             std::to_string(server->port) + "\n",
         0,
         ""},
        {"--no-defaults ignores ~/.my.cnf",
         {"--no-defaults", "--batch"},
         noLocalServer(),
         "[client]\nuser=" + kAdmin + "\npassword=" + kAdminPassword + "\nhost=127.0.0.1\nport=" +
             std::to_string(server->port) + "\n",
         1,
         "Can't connect to local server through socket '" + kNoServerSocket + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran once for the whole test, so each case removes the database of the one before.
        // Otherwise a failed connection could not be shown to have created nothing.
        query("DROP DATABASE IF EXISTS parceldb");
        fs::remove(optionFile);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the program starts.
        if (!c.myCnf.empty()) std::ofstream(optionFile) << c.myCnf;
        const ProgramResult result = run(c.arguments, c.variables);
        // Removed before the checks: other tests share this home directory, and a leftover file
        // would send their runs to the wrong login.
        fs::remove(optionFile);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.status == 0) {
            EXPECT_EQ(withoutKeptCopiesLine(afterTargetLine(result.out)), programOutputLines());
            EXPECT_EQ(server->server.dumpParceldb(), server->permissiveDump) << "seed rows stored exactly";
        } else {
            EXPECT_EQ(result.out, "");
            EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
            // A run that could not log in must have printed nothing to standard output and left no
            // database behind.
            EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "");
        }
    }
}

TEST_F(ProgramTest, APasswordAskedForOnTheTerminalIsNeitherEchoedNorShown) {
    // The bare -p makes the program ask. The session has its own terminal, so whatever is echoed
    // or printed ends up on the screen that the checks below search.
    TerminalSession session(PARCELDB_PROGRAM,
                            {"-h", "127.0.0.1", "-P", std::to_string(server->port), "-u", kAdmin, "-p", "--batch"},
                            noLocalServer());
    session.waitFor("Jelszó: ");
    // The line break stands for the Enter key. Typing waits for the prompt, because letters typed
    // before echo is off would be echoed and fail the test for the wrong reason.
    session.type(kAdminPassword + "\n");
    EXPECT_EQ(session.finish(), 0) << session.screen();
    EXPECT_EQ(session.screen().find(kAdminPassword), std::string::npos) << session.screen();
    EXPECT_NE(session.screen().find("A létrehozás befejeződött."), std::string::npos);

    // Without a terminal it is one line of standard input.
    const ProgramResult piped =
        run({"-h", "127.0.0.1", "-P", std::to_string(server->port), "-u", kAdmin, "-p", "--batch", "--force"},
            noLocalServer(), kAdminPassword + "\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
}

TEST_F(ProgramTest, HelpVersionAndScriptNeedNoDisplayNorServer) {
    Variables noDisplay = noLocalServer();
    // nullopt removes the variables from the child's environment; an empty string would leave them
    // set, which a program may treat differently.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) noDisplay[variable] = std::nullopt;
    const ProgramResult version = run({"--version"}, noDisplay);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "parceldb-create 2.7\n");
    const ProgramResult help = run({"--help"}, noDisplay);
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match at the very start or not at all, so this checks that the
    // help text begins with the name and version.
    EXPECT_EQ(help.out.rfind("parceldb-create 2.7: ", 0), 0u);
    EXPECT_NE(help.out.find("--account-password[=JELSZÓ]"), std::string::npos);
    const ProgramResult script = run({"--print-sql"}, noDisplay);
    EXPECT_EQ(script.status, 0);
    EXPECT_NE(script.out.find("GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`;"), std::string::npos);
    EXPECT_EQ(run({"--no-defaults", "--batch"}, noDisplay).status, 1) << "a connection failure, not a display one";
}

// The test suite's shorter bounds reach the statements the program sends and
// change nothing else; a setting that would lengthen a bound, or says
// anything else, ends the program before it does anything.
TEST_F(ProgramTest, TheTestSuitesShorterBoundsChangeOnlyTheBoundsAndASlipEndsTheProgram) {
    // The reference is the program's own script in the same environment, so the test need not be
    // changed when other parts of the script are.
    const ProgramResult own = run({"--print-sql"}, noLocalServer());
    ASSERT_EQ(own.status, 0);
    const std::string ownWait = "SET SESSION lock_wait_timeout=20;\n";
    ASSERT_NE(own.out.find(ownWait), std::string::npos);
    Variables shorter = noLocalServer();
    // Four bounds are shortened, but the script shows just the table lock, as lock_wait_timeout.
    // The expected text is therefore the program's own script with 20 turned into 3 in that one
    // statement; a trace of the other three bounds would break the comparison.
    shorter["PARCELDB_TEST_BOUNDS"] = "table-lock=3,run-lock=4,turn-lease=5,read=9";
    const ProgramResult shortened = run({"--print-sql"}, shorter);
    EXPECT_EQ(shortened.status, 0);
    std::string expected = own.out;
    expected.replace(expected.find(ownWait), ownWait.size(), "SET SESSION lock_wait_timeout=3;\n");
    EXPECT_EQ(shortened.out, expected);

    // The first two name a longer bound than the program's own, such as 21 against 20 for the
    // table lock. The third separates its settings with a semicolon instead of a comma, and the
    // fourth misspells the name.
    for (const std::string setting : {"table-lock=21", "run-lock=31", "table-lock=3;read=9", "tablelock=3"}) {
        std::string output;
        // Run through a shell because runProgram throws when a program dies by a signal, while a
        // shell turns that into a nonzero status. ulimit -c 0 keeps such a death from leaving a
        // core file.
        const int status = parceldb::testing::commandStatus(
            "ulimit -c 0; PARCELDB_TEST_BOUNDS=" + shellQuoted(setting) + " " + shellQuoted(PARCELDB_PROGRAM) +
                " --print-sql 2>&1",
            output);
        EXPECT_NE(status, 0) << setting;
        EXPECT_NE(output.find("PARCELDB_TEST_BOUNDS=" + setting + ": "), std::string::npos) << output;
        // No statement of the script may come before the complaint, which shows that the setting
        // is checked before any output is made.
        EXPECT_EQ(output.find("SET SESSION"), std::string::npos) << output;
    }
}

TEST_F(ProgramTest, BadUsageExitsWithTwoAReasonAndTheHint) {
    // The last two cases differ in --batch alone: a bad port number must be reported in the same
    // way whether or not it is given.
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--batch", "--bogus"}, "ismeretlen kapcsoló: --bogus"},
        {{"--batch", "-u"}, "hiányzik a(z) -u kapcsoló értéke"},
        {{"--batch", "-P", "abc"}, "érvénytelen portszám: abc"},
        {{"-P", "abc"}, "érvénytelen portszám: abc"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Standard error is compared whole, so the reason and the hint must be the only two lines.
        EXPECT_EQ(result.err, "parceldb-create: " + c.reason + "\nRészletek: parceldb-create --help\n");
    }
    EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "");
}

// ---- The application's account -------------------------------------------------

TEST_F(ProgramTest, AHostileAccountHostCreatesAndGrantsNothing) {
    // Compared with the list after the loop, so an account made, changed in name or dropped by any
    // of the hosts shows up, including the DROP USER that one of them carries.
    const std::string before = accounts();
    for (const std::string host : {"a'b", "a`b", "a\\b", "ö.example", "x\"y", "%'; DROP USER root@localhost; --",
                                   "x`@`%` IDENTIFIED BY 'p", "localhost\n"}) {
        // The arguments go to execv without a shell between, so quotes, backslashes and the line
        // break reach the program exactly as written here.
        const ProgramResult result = run(local({"--batch", "--account-host=" + host}));
        EXPECT_EQ(result.status, 2) << host;
        EXPECT_NE(result.err.find("az --account-host értéke nem gépnév, cím vagy gépnévminta"), std::string::npos);
    }
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "");
}

TEST_F(ProgramTest, AnAccountHostPatternMakesThatAccountOnly) {
    const std::string before = accounts();
    const ProgramResult result = run(local({"--batch", "--account-host=192.168.1.%"}));
    ASSERT_EQ(result.status, 0) << result.err;
    // In the listing's order (user, host), wherever the login's own account sorts.
    std::string expected = before;
    size_t at = 0;
    while (at < expected.size() && expected.compare(at, 9, "parceldb@") < 0) at = expected.find('\n', at) + 1;
    expected.insert(at, "parceldb@192.168.1.%\n");
    // The whole list is compared, so a second account, such as parceldb@localhost made besides the
    // pattern's, would fail the test.
    EXPECT_EQ(accounts(), expected);
    EXPECT_EQ(query("SET SESSION sql_mode=''; SHOW GRANTS FOR parceldb@'192.168.1.%'"),
              "GRANT USAGE ON *.* TO `parceldb`@`192.168.1.%`\n"
              "GRANT ALL PRIVILEGES ON `parceldb`.* TO `parceldb`@`192.168.1.%`\n");
}

TEST_F(ProgramTest, TheAccountPasswordIsSetOnlyWhenGivenAndNeverShown) {
    ASSERT_EQ(run(local({"--batch", "--account-password=Geheim1"})).status, 0);
    EXPECT_TRUE(logsIn("parceldb", "Geheim1"));
    // Checked besides the right password, because an account that accepts an empty one would also
    // pass a test that looked at the right one alone.
    EXPECT_FALSE(logsIn("parceldb", ""));

    ASSERT_EQ(run(local({"--batch", "--force"})).status, 0);
    EXPECT_TRUE(logsIn("parceldb", "Geheim1")) << "a run without it leaves the password alone";

    // While the program waits for its question, its arguments show no password.
    query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");
    // Both secrets are on this command line, the administrator's after -p and the new one for the
    // account, so one look at the arguments covers both. The row inserted above is what makes the
    // program stop and ask.
    TerminalSession session(PARCELDB_PROGRAM, overTcp({"--batch", "--account-password=Neu22"}), noLocalServer());
    session.waitFor("[i/N] ");
    // The kernel shows the arguments here with a zero byte after each, as they stand in the
    // process's memory now. The file exists only while the program lives, so it is read at the
    // question, before the answer is typed.
    std::ifstream listing("/proc/" + std::to_string(session.pid()) + "/cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments.find("Neu22"), std::string::npos);
    EXPECT_EQ(arguments.find(kAdminPassword), std::string::npos);
    // The explicit length keeps the zero byte in the search string: "--account-password=" has 19
    // characters, x makes 20 and the zero byte 21. Finding it shows that the value is now exactly
    // x, with nothing of the old one behind it.
    EXPECT_NE(arguments.find(std::string("--account-password=x\0", 21)), std::string::npos);
    session.type("i\n");
    EXPECT_EQ(session.finish(), 0) << session.screen();
    // The new password must still have been used, although the arguments no longer held it, and
    // the old one must have stopped working.
    EXPECT_TRUE(logsIn("parceldb", "Neu22"));
    EXPECT_FALSE(logsIn("parceldb", "Geheim1"));

    // Asked for on the terminal.
    TerminalSession asking(PARCELDB_PROGRAM, local({"--batch", "--force", "--account-password"}), localServer());
    asking.waitFor("A „parceldb” fiók új jelszava: ");
    asking.type("Harmadik3\n");
    EXPECT_EQ(asking.finish(), 0) << asking.screen();
    EXPECT_EQ(asking.screen().find("Harmadik3"), std::string::npos);
    EXPECT_TRUE(logsIn("parceldb", "Harmadik3"));
}

// ---- Destroying data asks first --------------------------------------------------

// Kept first: in a kept database, else in the default folder under the tests' XDG_DATA_HOME.
const std::string kTablesWithData =
    "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: varos. A létrehozás törli ezeket a táblákat az "
    "adataikkal együtt; előtte félreteszi őket egy új, „parceldb_kept_ÉÉÉÉHHNN_ÓÓPPMM” nevű adatbázisba (ha a "
    "bejelentkezés nem hozhat létre adatbázist, ebbe a mappába menti őket: " +
    std::string(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "") + "/parceldb-create/backups).";
// The sentence for runs with --no-backup: the list of tables is the same, but it says that the
// data cannot be restored instead of where they are kept.
const std::string kTablesWithDataLostForGood =
    "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: varos. A létrehozás törli ezeket a táblákat az "
    "adataikkal együtt; törlés után az adatokat nem lehet visszaállítani.";

TEST_F(ProgramTest, WithoutATerminalExistingDataIsKeptUnlessForced) {
    createUserData();
    // There is no terminal, not even /dev/tty, and standard input is empty, so the program has
    // nobody to ask and must refuse.
    const ProgramResult refused = run(local({"--batch"}));
    EXPECT_EQ(refused.status, 1);
    // The line naming the server is printed even by a refused run, and nothing follows it on
    // standard output.
    EXPECT_EQ(afterTargetLine(refused.out), "");
    EXPECT_EQ(refused.err, "parceldb-create: " + kTablesWithData +
                               " Terminál nélkül ehhez a --force kapcsoló kell; a létrehozás elmaradt.\n");
    EXPECT_EQ(userRows(), "1\n");
    const ProgramResult refusedWithoutBackup = run(local({"--batch", "--no-backup"}));
    EXPECT_EQ(refusedWithoutBackup.status, 1);
    EXPECT_EQ(refusedWithoutBackup.err, "parceldb-create: " + kTablesWithDataLostForGood +
                                            " Terminál nélkül ehhez a --force kapcsoló kell; a létrehozás elmaradt.\n");

    // The short and the long option must do the same. Each round ends by inserting the marked row
    // again, because the forced run has just deleted it and the next one needs data to keep.
    for (const char* force : {"-f", "--force"}) {
        const ProgramResult forced = run(local({"--batch", force}));
        EXPECT_EQ(forced.status, 0) << forced.err;
        // The tables went into a kept database first, of a name of its own
        // even within the same second, named after the server's line and
        // before the first progress line.
        const std::string afterTarget = afterTargetLine(forced.out);
        // Takes in the line break, so that cutting backupLine.size() characters below leaves the
        // progress lines exactly.
        const std::string backupLine = afterTarget.substr(0, afterTarget.find('\n') + 1);
        EXPECT_TRUE(backupLine.starts_with("A táblák félretéve ebbe az adatbázisba: parceldb_kept_")) << forced.out;
        const std::string kept = backupLine.substr(backupLine.find("parceldb_kept_"), std::string::npos);
        // The name was cut from the end of a line and still carries its line break, which size() -
        // 1 drops. The marked row is then looked for in the kept copy, while userRows shows that
        // the rebuilt table has lost it.
        EXPECT_EQ(query("SELECT COUNT(*) FROM `" + kept.substr(0, kept.size() - 1) + "`.varos WHERE vKod = '40001'"),
                  "1\n");
        EXPECT_EQ(withoutKeptCopiesLine(afterTarget.substr(backupLine.size())), programOutputLines());
        EXPECT_EQ(userRows(), "0\n");
        query("INSERT INTO parceldb.varos (vKod) VALUES ('40001')");
    }
}

TEST_F(ProgramTest, OnATerminalTheQuestionDecides) {
    // Enter alone and n refuse, igen and i accept. A refusal leaves the marked row for the next
    // case; after an acceptance it is gone and has to be inserted again, or the program would have
    // nothing to ask about.
    const struct {
        std::string answer;
        int status;
        std::string rowsAfter;
    } cases[] = {{"\n", 1, "1\n"}, {"n\n", 1, "1\n"}, {"igen\n", 0, "0\n"}, {"i\n", 0, "0\n"}};
    createUserData();
    for (const auto& c : cases) {
        TerminalSession session(PARCELDB_PROGRAM, local({"--batch"}), localServer());
        // The question names the server the run is about to change.
        session.waitFor("Figyelem: " + kTablesWithData + "\r\nKiszolgáló: ");
        // Waited for separately, since the rest of the server's line stands between the two texts.
        // Answering before the question is shown would not test it.
        session.waitFor("\r\nFolytatja? [i/N] ");
        session.type(c.answer);
        EXPECT_EQ(session.finish(), c.status) << session.screen();
        EXPECT_EQ(userRows(), c.rowsAfter) << c.answer;
        if (c.status != 0) {
            EXPECT_NE(session.screen().find("a létrehozás elmaradt."), std::string::npos);
        } else {
            query("INSERT INTO parceldb.varos (vKod) VALUES ('40001')");
        }
    }
    // With --force there is no question.
    TerminalSession forced(PARCELDB_PROGRAM, local({"--batch", "--force"}), localServer());
    // No answer is typed, so a question would leave the program waiting until finish gives up.
    EXPECT_EQ(forced.finish(), 0);
    EXPECT_EQ(forced.screen().find("Folytatja?"), std::string::npos);
}

TEST_F(ProgramTest, AFailedRunKeepsItsFinishedLinesAndExitsWithOne) {
    // Keeping the tables refuses a view under one of the names before anything
    // changes; without it, the view fails the run where its table is made.
    query("CREATE DATABASE parceldb; CREATE VIEW parceldb.tabla AS SELECT 1 AS one");
    // The view survives the dropping of tables and still holds the name when the program comes to
    // make its own.
    const ProgramResult result = run(local({"--batch", "--no-backup"}));
    EXPECT_EQ(result.status, 1);
    std::string sixLines;
    // A step's line appears once the step is done. Six lines and then the error mean that the
    // seventh step, the one making tabla, is the one that failed.
    for (std::size_t step = 0; step < 6; ++step) sixLines += parceldb::testing::kExpectedCaptions[step] + "\n";
    EXPECT_EQ(afterTargetLine(result.out), sixLines);
    EXPECT_EQ(result.err, "parceldb-create: SQL Error: Table 'tabla' already exists\n");
}

// ---- The target ---------------------------------------------------------------------

TEST_F(ProgramTest, TheBatchRunNamesItsServerBeforeTheFirstProgressLine) {
    const std::string machine = query("SELECT @@hostname");
    const std::string version = query("SELECT VERSION()");
    // A query's answer ends in a line break, which is taken off here and below so that the value
    // can stand inside a line.
    const std::string about = machine.substr(0, machine.size() - 1);
    const std::string release = version.substr(0, version.size() - 1);
    const std::string login = parceldb::testing::loginName();
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {local({"--batch"}), "Kiszolgáló: " + about + " (foglalat: " + server->server.socketPath() +
                                 "), változat: " + release + ", bejelentkezés: " + login + "@localhost"},
        {overTcp({"--batch", "--force", "--no-backup"}), "Kiszolgáló: " + about + " (TCP-port: " + std::to_string(server->port) +
                                              "), változat: " + release + ", bejelentkezés: " + kAdmin +
                                              "@localhost (fiók: " + kAdmin + "@127.0.0.1)"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = run(c.arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        // The output is compared from its first character, so nothing may come before the line
        // that names the server.
        EXPECT_EQ(withoutKeptCopiesLine(result.out), c.line + "\n" + programOutputLines());
    }
}

// ---- The script ------------------------------------------------------------------

TEST_F(ProgramTest, TheScriptThroughTheClientMakesTheProgramsDatabase) {
    // The client is run once with its own default character set and once with utf8mb4. The
    // accented seed rows must be stored alike in both, so the script cannot depend on how the
    // client was started.
    for (const std::string clientOptions : {"--no-defaults", "--no-defaults --default-character-set=utf8mb4"}) {
        // GoogleTest calls SetUp once for the test, not for each round, so the second round calls
        // it again to start without the first one's database.
        SetUp();
        const std::string globalMode = query("SELECT @@GLOBAL.sql_mode");
        commandOutput(shellQuoted(PARCELDB_PROGRAM) + " --print-sql | mariadb " + clientOptions + " -u " +
                      shellQuoted(parceldb::testing::loginName()) + " --socket=" +
                      shellQuoted(server->server.socketPath()));
        EXPECT_EQ(server->server.dumpParceldb(), server->permissiveDump) << clientOptions;
        EXPECT_EQ(query("SET SESSION sql_mode=''; SHOW GRANTS FOR parceldb@localhost"), server->permissiveGrants);
        // The script may change the mode of its own session, but other programs on the server
        // share the global one, which must be as it was.
        EXPECT_EQ(query("SELECT @@GLOBAL.sql_mode"), globalMode);
    }
}

}  // namespace

// ---- Every path ends clean ----------------------------------------------------------

namespace {

// --no-defaults has to be the first argument to count, so it stands before the socket and before
// the caller's options. Runs made this way read no option files at all.
std::vector<std::string> throughSocket(std::vector<std::string> more) {
    std::vector<std::string> arguments{"--no-defaults", "--socket=" + server->server.socketPath()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A finished database gives "11\n". The tests use this to show that no table was dropped, or that
// a run went through to its end.
std::string tableCount() {
    return query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'parceldb'");
}

// Waits until a session of the server waits for a table lock.
void waitForALockWait() {
    // The server is polled rather than the program, because its process list is where a blocked
    // statement becomes visible. A test that acts after this returns knows that the program is
    // stuck inside a statement. The deadline covers a run that ends, or never meets the lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE 'Waiting for%lock'") == "0\n") {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no statement ever waited");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TEST_F(ProgramTest, ASignalDuringThePasswordPromptRestoresTheTerminalAndEndsWithItsStatus) {
    // The statuses follow the shell's rule of 128 plus the signal's number: SIGINT is 2 and gives
    // 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129 and SIGQUIT 3 gives 131. The program must exit
    // with these by itself, since finish throws when a signal kills it.
    const struct {
        int signal;  // sent to the program, or 0 for Ctrl-C typed on its terminal
        int status;
    } cases[] = {{0, 130}, {SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}};
    for (const auto& c : cases) {
        TerminalSession session(PARCELDB_PROGRAM, throughSocket({"--batch", "-p"}), localServer());
        session.waitFor("Jelszó: ");
        // No line break follows, so the prompt is still reading when the signal comes.
        session.type("part");
        ASSERT_FALSE(session.echoes()) << "the prompt turns echo off";
        // A pause after typing, as a user makes: the terminal has taken the
        // letters in (without echo) before the signal comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The terminal turns this character into SIGINT for the program in its foreground, so the
        // result is the same 130 as for a SIGINT sent directly.
        if (c.signal == 0) session.type("\x03");
        else kill(session.pid(), c.signal);
        EXPECT_EQ(session.finish(), c.status) << c.signal;
        // finish reaps the program but leaves the terminal open until the session is destroyed, so
        // the settings the program left behind can still be read.
        EXPECT_TRUE(session.echoes()) << c.signal;
        EXPECT_EQ(session.screen().find("part"), std::string::npos);
    }
    EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "");
}

TEST_F(ProgramTest, AFailedWriteOfTheOutputEndsWithOneAndSaysSo) {
    // The first three commands need no server and get a socket that leads nowhere. The batch run
    // names the real socket on its command line, which outweighs the variable.
    const std::string program = "MYSQL_UNIX_PORT=" + shellQuoted(kNoServerSocket) + " " + PARCELDB_PROGRAM;
    const std::string errors = (fs::path(PARCELDB_CLI_SERVER_DIR) / "full.err").string();
    for (const std::string& arguments : std::vector<std::string>{"--help", "--version", "--print-sql",
                                        "--no-defaults --batch --socket=" + shellQuoted(server->server.socketPath())}) {
        std::string output;
        // On Linux, writing to /dev/full fails with the error for a full disk, so the program
        // meets a failed write without a disk being filled.
        EXPECT_EQ(parceldb::testing::commandStatus(program + " " + arguments + " >/dev/full 2>" + errors, output), 1)
            << arguments;
        const std::string said = parceldb::testing::fileText(errors);
        EXPECT_NE(said.find("parceldb-create: nem sikerült írni a szabványos kimenetre (No space left on device)"),
                  std::string::npos)
            << said;
    }
    // Each command's 2> empties the file first, so after the loop it holds the messages of the
    // last one, the batch run. That one must add that the database was finished though its output
    // was not, and so it has to stay last in the list.
    EXPECT_EQ(parceldb::testing::fileText(errors),
              "parceldb-create: nem sikerült írni a szabványos kimenetre (No space left on device); a létrehozás "
              "befejeződött, de a kimenete nem íródott ki teljesen.\n");
    EXPECT_EQ(tableCount(), "11\n") << "the run itself went on";
}

TEST_F(ProgramTest, TheLookAtTheTablesWaitsWithinTheRunsBoundAndDropsNothing) {
    createUserData();
    // A WRITE lock keeps other sessions even from reading the table, so the program already gets
    // stuck when it looks for data, before it has dropped anything.
    parceldb::testing::OtherSession holder(server->server.clientCommand(), "LOCK TABLES parceldb.tabla WRITE");
    constexpr int kTableWait = 3;  // seconds, instead of the program's 20
    Variables shortTableWait = localServer();
    shortTableWait["PARCELDB_TEST_BOUNDS"] = "table-lock=" + std::to_string(kTableWait);
    const auto start = std::chrono::steady_clock::now();
    const ProgramResult result = run(throughSocket({"--batch"}), shortTableWait);
    // The time is taken on both sides because the error text alone does not show which bound ended
    // the wait.
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    holder.end();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "parceldb-create: A(z) „tabla” táblát egy másik program zárolja. Zárja be azt a "
                          "programot, majd indítsa újra a parancsot.\nSQL Error: Lock wait timeout exceeded; try "
                          "restarting transaction\n");
    // One second is allowed below the bound of 3 for rounding in the server's timer; the wait must
    // still have happened.
    EXPECT_GE(waited, kTableWait - 1);
    EXPECT_LT(waited, 30.0) << "well before the program's 60-second read bound would end it another way";
    EXPECT_EQ(tableCount(), "11\n");
    EXPECT_EQ(userRows(), "1\n");
    // NULL means that no session holds the named lock. A run that left it taken would keep the
    // next run waiting for its turn.
    EXPECT_EQ(query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
}

// On a terminal, a statement that waits more than a moment is counted in one
// line on standard error, rewritten in place and taken away before the next
// line. (In a pipe nothing of it shows: the test above holds standard error
// to its exact words over a wait of seconds.)
TEST_F(ProgramTest, ALongWaitIsCountedInPlaceOnATerminal) {
    createUserData();
    // A READ lock still lets the program look into the table but blocks its drop, so the wait
    // comes in the middle of the run.
    parceldb::testing::OtherSession holder(server->server.clientCommand(), "LOCK TABLES parceldb.tulaj READ");
    TerminalSession session(PARCELDB_PROGRAM, throughSocket({"--batch", "--force", "--no-backup"}), localServer());
    // The lock is given up after the second count has been shown, so the screen holds at least one
    // rewriting of the line, which the checks below take apart.
    session.waitFor("(eddig 2 mp)");
    holder.end();
    EXPECT_EQ(session.finish(), 0) << session.screen();
    const std::string& screen = session.screen();
    // \r goes back to the start of the line and \033[K erases it to its end. Together they are how
    // the line is replaced in place.
    const std::size_t first = screen.find("\r\033[KA(z) „tulaj” táblát valószínűleg egy másik program zárolja");
    EXPECT_NE(first, std::string::npos) << screen;
    const std::size_t second = screen.find("(eddig 2 mp)");
    // The count of 1 must be followed at once by the erasing sequence and the same text again,
    // somewhere between the first showing and the count of 2.
    EXPECT_LT(screen.find("(eddig 1 mp)\r\033[KA(z) „tulaj”", first), second) << "the same line, rewritten";
    // No line break until the line is taken away for the first progress line.
    const std::size_t cleared = screen.find("\r\033[K1.Alrész", second);
    EXPECT_NE(cleared, std::string::npos) << screen;
    EXPECT_GT(screen.find('\n', first), cleared) << screen;
}

TEST_F(ProgramTest, ATableThatCannotBeReadMayHoldDataAndForceRebuildsIt) {
    ASSERT_EQ(run(throughSocket({"--batch"})).status, 0);
    // Makes the server close its table files. Otherwise it could go on reading munk through a file
    // that it still holds open, although the file's name is gone.
    query("FLUSH TABLES");
    // Removes the rows' file and leaves the table's definition, so the server still lists munk but
    // fails when reading it.
    fs::remove(fs::path(PARCELDB_CLI_SERVER_DIR) / "data" / "parceldb" / "munk.MYD");
    const ProgramResult refused = run(throughSocket({"--batch"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("parceldb-create: a(z) „parceldb” adatbázis ezen táblái nem olvashatók, ezért adatok lehetnek "
                               "bennük: munk.\n  munk: SQL Error: File './parceldb/munk.MYD' not found"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(" Terminál nélkül ehhez a --force kapcsoló kell (a --force --no-backup a nem "
                               "olvasható táblákat is újraépíti, biztonsági mentés nélkül); a létrehozás elmaradt.\n"),
              std::string::npos)
        << refused.err;
    // With --no-backup already given, the hint names --force alone. The first refusal had to name
    // both options, since --force by itself would try to keep the unreadable table.
    const ProgramResult refusedWithoutBackup = run(throughSocket({"--batch", "--no-backup"}));
    EXPECT_NE(refusedWithoutBackup.err.find(" Terminál nélkül ehhez a --force kapcsoló kell (a --force a nem "
                                            "olvasható táblákat is újraépíti); a létrehozás elmaradt.\n"),
              std::string::npos)
        << refusedWithoutBackup.err;

    // What cannot be read cannot be kept: with the backup, nothing is dropped.
    const ProgramResult kept = run(throughSocket({"--batch", "--force"}));
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("Egyetlen tábla sem törlődött."), std::string::npos) << kept.err;
    // Still 11, although munk cannot be read: a table is counted by its definition.
    EXPECT_EQ(tableCount(), "11\n");

    const ProgramResult forced = run(throughSocket({"--batch", "--force", "--no-backup"}));
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The table can be read again and is empty, so it was really rebuilt.
    EXPECT_EQ(query("SELECT COUNT(*) FROM parceldb.munk"), "0\n");
}

TEST_F(ProgramTest, ATerminationDuringTheRunStopsAfterTheStatementInProgressAndFreesTheTurn) {
    createUserData();
    // The fourth drop waits for this session; `varos`, dropped next, keeps its
    // rows. (With the backup, its lock on the tables would wait instead, before any drop.)
    parceldb::testing::OtherSession holder(server->server.clientCommand(), "LOCK TABLES parceldb.tulaj READ");
    TerminalSession session(PARCELDB_PROGRAM, throughSocket({"--batch", "--force", "--no-backup"}), localServer());
    // The signal must arrive while the drop is blocked, so the test waits for that, signals, and
    // releases the lock last. If the lock were released first, the run could be over before the
    // signal came.
    waitForALockWait();
    kill(session.pid(), SIGTERM);
    holder.end();
    EXPECT_EQ(session.finish(), 143) << session.screen();
    EXPECT_NE(session.screen().find("parceldb-create: a létrehozás megszakadt: a „parceldb” adatbázis félig készült "
                                    "el. A következő futás elölről újraépíti."),
              std::string::npos)
        << session.screen();
    EXPECT_EQ(query("SHOW TABLES FROM parceldb LIKE 'tulaj'"), "") << "the statement in progress ended";
    // The marked row lives in varos, the next table to be dropped, so its survival shows that the
    // program stopped right after the statement in progress.
    EXPECT_EQ(userRows(), "1\n") << "nothing after it was sent";
    EXPECT_EQ(query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");

    // A half-dropped database must be no obstacle: this run keeps what is left, rebuilds
    // everything, and ends with the same content as the reference.
    const ProgramResult next = run(throughSocket({"--batch", "--force"}));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(server->server.dumpParceldb(), server->permissiveDump);
}

namespace {

// Said when a run stops before its first drop. A stop after that gives the other message, which
// calls the database half finished.
constexpr const char* kStoppedTablesIntact =
    "parceldb-create: a létrehozás megszakadt, mielőtt egyetlen táblát is törölt volna; a „parceldb” adatbázis "
    "táblái érintetlenek.";

// A backup folder of its own, empty.
fs::path emptyBackupFolder(const std::string& name) {
    // The folder is removed and not made again, so it exists only once the program creates it;
    // namesIn treats a missing folder as an empty one.
    const fs::path folder = fs::path(PARCELDB_CLI_SERVER_DIR) / name;
    fs::remove_all(folder);
    return folder;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
}

// True once the first line is complete, line break included. For a file that holds "abc" and no
// line break, getline succeeds but runs into the end of the file, so eof is set and the answer is
// false. An empty or missing file fails in getline itself.
bool holdsItsFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    return std::getline(file, line) && !file.eof();
}

// Waits until a backup's temporary file other than `other` is in `folder`
// and holds its first line, the mark that makes it the program's own: a file
// killed before that line (a moment a busy machine may stretch) is, rightly,
// no leftover of the program's.
std::string waitForATemporaryFile(const fs::path& folder, const std::string& other = "") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& path : namesIn(folder)) {
            // The dot after .sql asks for a name that goes on after it, which tells a file still
            // being written from one whose name ends in .sql.
            if (path != other && path.find(".sql.") != std::string::npos && holdsItsFirstLine(path)) return path;
        }
        // A short pause, because the caller has to catch the program while it is still writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    throw std::runtime_error("no backup was ever being written");
}

}  // namespace

TEST_F(ProgramTest, CtrlCWhileATableIsHeldSaysTheTablesAreIntact) {
    createUserData();
    const fs::path folder = emptyBackupFolder("held-backups");
    // The lock lets tabla be read but keeps the program from locking the tables for its backup, a
    // step that comes before the first drop.
    parceldb::testing::OtherSession holder(server->server.clientCommand(), "LOCK TABLES parceldb.tabla READ");
    TerminalSession session(PARCELDB_PROGRAM, throughSocket({"--batch", "--force", "--backup-dir=" + folder.string()}),
                            localServer());
    // Without this wait, Ctrl-C could arrive before the run had got as far as the lock, and the
    // test would show less than it claims.
    waitForALockWait();
    session.type("\x03");
    holder.end();
    EXPECT_EQ(session.finish(), 130) << session.screen();
    EXPECT_NE(session.screen().find(kStoppedTablesIntact), std::string::npos) << session.screen();
    // The word belongs to the message about a half-finished database, which would be untrue here.
    EXPECT_EQ(session.screen().find("félig"), std::string::npos) << session.screen();
    EXPECT_EQ(tableCount(), "11\n");
    EXPECT_EQ(userRows(), "1\n");
    // The interrupted run must not leave a backup file behind, whether finished or begun.
    EXPECT_TRUE(namesIn(folder).empty());
    EXPECT_EQ(query("SELECT IS_USED_LOCK('parceldb-create')"), "NULL\n");
}

TEST_F(ProgramTest, AKilledBackupsTemporaryFileIsRemovedByTheNextRunAndAHangUpLeavesNone) {
    createUserData();
    // Makes the backup long enough to be caught while it is written: 300000 rows of 45 + 1
    // characters come to about 14 MB. The table seq_1_to_300000 is produced by the server's
    // Sequence engine when it is named, so it needs no creating and is no twelfth table.
    query("INSERT INTO parceldb.munk (xhSzam, xhNkod) SELECT REPEAT('x', 45), 'y' FROM parceldb.seq_1_to_300000");
    const fs::path folder = emptyBackupFolder("hung-up-backups");
    // A login that may not create a database keeps the tables in a file.
    query("CREATE USER IF NOT EXISTS parceldb_fajl@localhost IDENTIFIED BY 'Fajl1'; "
          "GRANT ALL ON parceldb.* TO parceldb_fajl@localhost WITH GRANT OPTION; "
          "GRANT CREATE USER ON *.* TO parceldb_fajl@localhost");
    // Both runs use the same arguments, above all the same folder, so the second one comes upon
    // what the first left there.
    const std::vector<std::string> arguments = throughSocket(
        {"--user=parceldb_fajl", "--password=Fajl1", "--batch", "--force", "--backup-dir=" + folder.string()});
    std::string leftover;
    {
        TerminalSession killed(PARCELDB_PROGRAM, arguments, localServer());
        // Waiting for the first line matters: the next run recognises the file as its own by that
        // line, and a file killed earlier would rightly be left alone.
        leftover = waitForATemporaryFile(folder);
    }  // SIGKILL
    // Leaving the block destroyed the session, which kills the program with SIGKILL. That signal
    // cannot be caught, so the program had no chance to clean up, and its one file is still there.
    ASSERT_EQ(namesIn(folder), std::vector<std::string>{leftover});

    TerminalSession hungUp(PARCELDB_PROGRAM, arguments, localServer());
    // The leftover's path is passed so that it is not mistaken for the new run's file, which the
    // hang-up has to interrupt.
    waitForATemporaryFile(folder, leftover);
    kill(hungUp.pid(), SIGHUP);
    // SIGHUP can be caught, so this program cleans up and exits by itself with 128 + 1.
    EXPECT_EQ(hungUp.finish(), 129) << hungUp.screen();
    EXPECT_NE(hungUp.screen().find("Egy korábbi, félbeszakadt biztonsági mentés ideiglenes fájlja törölve: " +
                                   leftover + "\r\n"),
              std::string::npos)
        << hungUp.screen();
    EXPECT_NE(hungUp.screen().find(kStoppedTablesIntact), std::string::npos) << hungUp.screen();
    EXPECT_TRUE(namesIn(folder).empty()) << "neither the leftover nor the hung-up run's file";
    EXPECT_EQ(userRows(), "1\n");
    // The rows are counted as well, since an interrupted backup must leave the tables as they
    // were, down to the large one it was copying.
    EXPECT_EQ(query("SELECT COUNT(*) FROM parceldb.munk"), "300000\n");
}
