// The connection and executor against the recording stand-in library: which
// calls reach the client library, in which order, and which errors come back.
#include <gtest/gtest.h>

#include <filesystem>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "stand_in.h"

using parceldb::Connection;
using parceldb::DatabaseError;
using parceldb::Query;

namespace {

// No start database, bounded waits, the statements' character set; host,
// login, password, port and socket left to the library, as the client leaves them.
const std::vector<std::string> kOpeningCalls{
    "mysql_init null",
    "mysql_options MYSQL_OPT_CONNECT_TIMEOUT 10",
    "mysql_options MYSQL_OPT_READ_TIMEOUT 60",
    "mysql_options MYSQL_OPT_WRITE_TIMEOUT 60",
    "mysql_options MYSQL_SET_CHARSET_NAME 'cp1250'",
    "mysql_real_connect null null null null 0 null 0",
};

// A statement is a list of lines, and each line is sent with CR LF behind it: this one reaches the
// library as "DO 1\r\n".
constexpr std::string_view kOneLine[] = {"DO 1"};
constexpr std::string_view kOneValue[] = {"SELECT 1"};

// The first list is taken by value, so appending to it leaves shared constants such as
// kOpeningCalls unchanged.
std::vector<std::string> concatenated(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ConnectionTest : public ::testing::Test {
protected:
    StandIn standIn;
    // The inner braces are the list of library names to try, here with a single entry.
    Connection connection{{StandIn::path()}};
    Query query{connection};
};

}  // namespace

TEST_F(ConnectionTest, OpensWithTheFixedSettingsAndSendsNothingMore) {
    connection.open();
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(standIn.calls(), kOpeningCalls);

    connection.open();
    EXPECT_EQ(standIn.calls(), kOpeningCalls) << "opening an open connection must send nothing";
    EXPECT_TRUE(standIn.queries().empty());
}

// The query opens a closed connection by itself, so callers need no open() of their own.
// mysql_field_count then tells whether the statement returned rows to be taken.
TEST_F(ConnectionTest, ExecutingOnAClosedConnectionOpensItFirst) {
    query.execute(kOneLine);
    EXPECT_EQ(standIn.calls(), concatenated(kOpeningCalls, {"mysql_query", "mysql_field_count"}));
    EXPECT_EQ(standIn.queries(), std::vector<std::string>{"DO 1\r\n"});
}

// Rows left unread would make the client library refuse the next statement as out of sync, so even
// unwanted ones are stored and freed.
TEST_F(ConnectionTest, ReturnedRowsAreFetchedAndDiscarded) {
    connection.open();
    standIn.returnRows(true);
    query.execute(kOneLine);
    EXPECT_EQ(standIn.calls(), concatenated(kOpeningCalls, {"mysql_query", "mysql_field_count",
                                                            "mysql_store_result", "mysql_free_result"}));
}

TEST_F(ConnectionTest, OpensWithTheGivenServerAccountSocketAndTransport) {
    Connection remote({StandIn::path()}, {.host = "db.example", .port = 3307, .socket = "/run/x.sock",
                                          .user = "admin", .password = "secret", .transport = parceldb::Transport::Tcp,
                                          .tls = {}});
    remote.open();
    const std::vector<std::string> calls = standIn.calls();
    // With fewer than two calls, size() - 2 would wrap around to a huge index.
    ASSERT_GE(calls.size(), 2u);
    // The transport must be set before mysql_real_connect, which reads the options; afterwards it
    // would have no effect on this connection.
    EXPECT_EQ(calls[calls.size() - 2], "mysql_options " + std::to_string(MYSQL_OPT_PROTOCOL));
    EXPECT_EQ(calls.back(), "mysql_real_connect 'db.example' 'admin' 'secret' null 3307 '/run/x.sock' 0");
}

TEST_F(ConnectionTest, TheLoginNameGoesInTheConnectionsCharacterSetThePasswordAsTyped) {
    parceldb::ConnectionOptions accentedLogin;
    accentedLogin.user = "János";
    accentedLogin.password = "jelszó";
    Connection accented({StandIn::path()}, accentedLogin);
    accented.open();
    // In the login name á becomes the single byte E1 of Windows-1250, while ó in the password
    // keeps its two UTF-8 bytes C3 B3.
    EXPECT_EQ(standIn.calls().back(), "mysql_real_connect null 'J\xE1nos' 'jelsz\xC3\xB3' null 0 null 0");

    standIn.reset();
    parceldb::ConnectionOptions foreignLogin;
    // Windows-1250 has no ñ. The conversion fails before mysql_init, so there is no handle to
    // close either.
    foreignLogin.user = "Muñoz";
    Connection foreign({StandIn::path()}, foreignLogin);
    EXPECT_THROW(foreign.open(), DatabaseError);
    EXPECT_TRUE(standIn.calls().empty()) << "nothing reaches the library for a name the connection cannot carry";
}

// The value "0" must come back as text and a null answer as nullopt, so a caller can tell a zero
// from no value. The second read repeats the five fetching calls but not the opening ones, since
// the connection stays open.
TEST_F(ConnectionTest, ASelectedValueIsReadFromTheFirstRow) {
    standIn.answerSelects("0");
    EXPECT_EQ(query.selectValue(kOneValue), std::optional<std::string>("0"));
    standIn.answerSelects(nullptr);
    EXPECT_EQ(query.selectValue(kOneValue), std::nullopt);
    const std::vector<std::string> fetch{"mysql_query", "mysql_field_count", "mysql_store_result",
                                         "mysql_fetch_row", "mysql_free_result"};
    EXPECT_EQ(standIn.calls(), concatenated(concatenated(kOpeningCalls, fetch), fetch));
}

TEST_F(ConnectionTest, AStaleConnectionIsOpenedAgainAndALiveOneIsKept) {
    query.renewIfStale();
    EXPECT_TRUE(standIn.calls().empty()) << "a closed connection is left for the first statement to open";

    connection.open();
    query.renewIfStale();
    EXPECT_EQ(standIn.calls(), concatenated(kOpeningCalls, {"mysql_ping"}));

    // The record is emptied while the connection stays open, so the calls compared below begin
    // with the ping.
    standIn.reset();
    standIn.failPing(true);
    query.renewIfStale();
    // The dead handle is closed before a new one is made; otherwise it would leak with each
    // renewal.
    EXPECT_EQ(standIn.calls(), concatenated({"mysql_ping", "mysql_close"}, kOpeningCalls));
    EXPECT_TRUE(connection.isOpen());
    EXPECT_TRUE(standIn.queries().empty()) << "renewing sends no statement";
}

TEST_F(ConnectionTest, ClosingTheConnectionClosesTheHandle) {
    connection.open();
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(standIn.calls().back(), "mysql_close");
}

// One failed connect: what the library reports and the message the user must get for it. PrintTo
// keeps a failing case readable in the test output.
struct ConnectFailureCase {
    unsigned int number;
    std::string libraryText;
    std::string expectedMessage;
    friend void PrintTo(const ConnectFailureCase& c, std::ostream* out) { *out << c.number << " " << c.libraryText; }
};

class ConnectFailureTest : public ConnectionTest, public ::testing::WithParamInterface<ConnectFailureCase> {};

TEST_P(ConnectFailureTest, ReportsTheLibraryTextTrimmedAndClosesTheHalfMadeHandle) {
    const ConnectFailureCase& failure = GetParam();
    standIn.failConnect(failure.number, failure.libraryText);
    try {
        connection.open();
        FAIL() << "open() succeeded";
    } catch (const DatabaseError& error) {
        // The expected side is a std::string, so this compares the characters and not the
        // pointers.
        EXPECT_EQ(error.what(), failure.expectedMessage);
        EXPECT_EQ(error.errorNumber(), failure.number);
    }
    EXPECT_FALSE(connection.isOpen());
    // The number and the text are read before mysql_close, because both live in the handle that it
    // frees.
    EXPECT_EQ(standIn.calls(), concatenated(kOpeningCalls, {"mysql_errno", "mysql_error", "mysql_close"}));
}

// Trimming takes control characters as well as blanks off both ends, as with the tab and the \x01
// of 1045, but keeps a line break in the middle. The fixed message replaces the library's in two
// cases: the number is 0, or nothing is left of the text after trimming.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureTest,
    ::testing::Values(
        ConnectFailureCase{2002, "  Can't connect to local server through socket '/x' (2)\r\n",
                           "SQL Error: Can't connect to local server through socket '/x' (2)"},
        ConnectFailureCase{1045, "\tAccess denied for user 'root'@'localhost'\nsecond line \x01",
                           "SQL Error: Access denied for user 'root'@'localhost'\nsecond line"},
        // Windows-1250 bytes from the server reach the user as UTF-8.
        ConnectFailureCase{1049, "Unknown database '\xF5r\xFCl\xE9s'", "SQL Error: Unknown database 'őrülés'"},
        // The client library's own messages are in the local character set (UTF-8 here), not the server's.
        ConnectFailureCase{2002, "Can't connect to local server through socket '/tmp/x-\xC3\xA9/x.sock' (2)",
                           "SQL Error: Can't connect to local server through socket '/tmp/x-é/x.sock' (2)"},
        ConnectFailureCase{0, "some text", "Can not connect to SQL server"},
        ConnectFailureCase{2002, " \r\n", "Can not connect to SQL server"}),
    [](const auto& info) { return "case" + std::to_string(info.index) + "_error" + std::to_string(info.param.number); });

TEST_F(ConnectionTest, ARejectedStatementLeavesTheConnectionOpenAndUsable) {
    // The first argument is the position of the failing statement, counted from 0, so the second
    // execute() below succeeds.
    standIn.failQuery(0, 1050, "Table 'tabla' already exists \n");
    try {
        query.execute(kOneLine);
        FAIL() << "execute() succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "SQL Error: Table 'tabla' already exists");
        EXPECT_EQ(error.errorNumber(), 1050u);
    }
    EXPECT_TRUE(connection.isOpen());
    query.execute(kOneLine);
    // No second opening and no mysql_close appear: an error of the statement itself says nothing
    // against the connection.
    EXPECT_EQ(standIn.calls(), concatenated(kOpeningCalls, {"mysql_query", "mysql_errno", "mysql_error",
                                                            "mysql_query", "mysql_field_count"}));
}

// A failed mysql_query must throw even when the library gives neither a number nor a text;
// otherwise the caller would take the statement as done.
TEST_F(ConnectionTest, AStatementErrorWithoutTextStillFails) {
    const struct {
        unsigned int number;
        std::string libraryText;
    } cases[] = {{0, ""}, {1064, ""}, {1064, " \r\n"}};
    for (const auto& failure : cases) {
        // The number of statements sent so far is the position of the next one: 0, 1 and 2 in the
        // three rounds.
        standIn.failQuery(long(standIn.queries().size()), failure.number, failure.libraryText);
        try {
            query.execute(kOneLine);
            // Unlike FAIL(), this lets the remaining cases run.
            ADD_FAILURE() << "execute() succeeded for error " << failure.number;
        } catch (const DatabaseError& error) {
            EXPECT_STREQ(error.what(), "SQL Error: Unknown error") << "error " << failure.number;
            EXPECT_EQ(error.errorNumber(), failure.number);
        }
    }
}

// The parameter is the client library's error number.
class LostConnectionTest : public ConnectionTest, public ::testing::WithParamInterface<unsigned int> {};

// The failed statement is not sent again by itself: execute() throws, and the caller decides. The
// handle is closed at once, so the next statement finds a closed connection and goes through the
// normal opening, settings included.
TEST_P(LostConnectionTest, ALostConnectionIsClosedAndTheNextStatementOpensItAgain) {
    standIn.failQuery(0, GetParam(), "Lost connection to server during query");
    EXPECT_THROW(query.execute(kOneLine), DatabaseError);
    EXPECT_FALSE(connection.isOpen());
    query.execute(kOneLine);
    EXPECT_TRUE(connection.isOpen());
    auto expected = concatenated(kOpeningCalls, {"mysql_query", "mysql_errno", "mysql_error", "mysql_close"});
    expected = concatenated(expected, kOpeningCalls);
    expected = concatenated(expected, {"mysql_query", "mysql_field_count"});
    EXPECT_EQ(standIn.calls(), expected);
}

// Both numbers are in the client library's own range, unlike the server's 1050 above, which leaves
// the connection open.
INSTANTIATE_TEST_SUITE_P(ClientErrors, LostConnectionTest, ::testing::Values(2006u, 2013u));

// The order matters, since the first name that loads is used and the second is a fallback.
TEST(ClientLibraryTest, TriesTheDebianClientLibrariesInOrder) {
    EXPECT_EQ(parceldb::defaultClientLibraryNames(),
              (std::vector<std::string>{"libmariadb.so.3", "libmysqlclient.so.21"}));
}

TEST(ClientLibraryTest, NamesEveryFileTriedWhenNoneLoadsAndTriesAgainAtTheNextOpen) {
    // The process number in the name keeps test runs side by side from using the same file.
    const std::filesystem::path later =
        std::filesystem::temp_directory_path() / ("parceldb-stand-in-" + std::to_string(getpid()) + ".so");
    // A file left by an earlier process with the same number would let the first open() succeed.
    std::filesystem::remove(later);
    Connection connection({"libparceldb-absent.so.1", later.string()});
    try {
        connection.open();
        FAIL() << "open() succeeded without a library";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.what(), "No dynamic library from the list libparceldb-absent.so.1, " + later.string() +
                                    " found");
    }
    // The missing name turns into a loadable library, and the same Connection object must find it:
    // a failed search is not remembered.
    std::filesystem::copy_file(StandIn::path(), later);
    EXPECT_NO_THROW(connection.open());
    EXPECT_TRUE(connection.isOpen());
    // On Linux a loaded library stays mapped after its file is removed, so the open connection is
    // not disturbed.
    std::filesystem::remove(later);
}
