// The creation run against the recording stand-in: the exact bytes of every
// statement, and which progress lines are set when a statement fails.
#include <gtest/gtest.h>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "recording_progress.h"
#include "stand_in.h"

using parceldb::DatabaseError;

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// What a run sends around the 36 statements of the database: the session's
// settings, the turn among runs on the server, the account; the release last.
const std::vector<std::string> kPrelude{
    "SET SESSION sql_mode=''\r\n",
    "SET SESSION lock_wait_timeout=20\r\n",
    "SELECT GET_LOCK('parceldb-create', 0)\r\n",
    "CREATE USER IF NOT EXISTS `parceldb`@`localhost`\r\n",
};
const std::string kRelease = "SELECT RELEASE_LOCK('parceldb-create')\r\n";
constexpr size_t kRunStatements = 36;

// The 36 statements of the database among everything a run sent.
std::vector<std::string> databaseStatements(const std::vector<std::string>& sent) {
    if (sent.size() < kPrelude.size()) return {};
    return {sent.begin() + static_cast<long>(kPrelude.size()),
            sent.begin() + static_cast<long>(std::min(sent.size(), kPrelude.size() + kRunStatements))};
}

class CreationRunTest : public ::testing::Test {
protected:
    // Runs the creation and returns the error message, or "" on success.
    std::string run(const parceldb::AccountOptions& account = {}) {
        try {
            parceldb::runCreation(query, progress, account);
            return "";
        } catch (const DatabaseError& error) {
            return error.what();
        }
    }

    StandIn standIn;
    parceldb::Connection connection{{StandIn::path()}};
    parceldb::Query query{connection};
    RecordingProgress progress;
};

}  // namespace

TEST_F(CreationRunTest, SendsThirtySixStatementsAndMarksEachTableThenCompletes) {
    EXPECT_EQ(run(), "");
    const std::vector<std::string> sent = standIn.queries();
    ASSERT_EQ(sent.size(), kPrelude.size() + kRunStatements + 1);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4), kPrelude);
    EXPECT_EQ(sent.back(), kRelease);
    EXPECT_EQ(progress.events, kCompleteRunEvents);
}

TEST_F(CreationRunTest, StatementsReachTheServerByteForByte) {
    ASSERT_EQ(run(), "");
    const std::vector<std::string> sent = databaseStatements(standIn.queries());
    ASSERT_EQ(sent.size(), 36u);

    // Windows-1250 bytes are written out as escapes: \xF6 is "ö", \xE1 "á", \xE9 "é", \xED "í".
    const struct {
        size_t statement;  // 1-based position in the run
        std::string bytes;
    } table[] = {
        {1, "GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`; \r\n"},
        {2, "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`; \r\n"},
        {3, " USE parceldb \r\n"},
        {4, "drop table /*!32312 IF  EXISTS*/ `alresz`\r\n"},
        {6, "drop table /*!32312 IF  EXISTS*/ `tabla`\r\n"},
        {14, "drop table /*!32312 IF  EXISTS*/ `munk`\r\n"},
        {15, " USE parceldb \r\n"},
        // `fekves`: the whole definition, every line ending in CR LF, trailing blanks kept.
        {34, "CREATE TABLE `fekves` (                                             \r\n"
             "  `IDf` int(11) NOT NULL auto_increment,                            \r\n"
             "  `fKod` varchar(5) collate latin2_hungarian_ci default \"\",       \r\n"
             "  `fFekves` varchar(45) collate latin2_hungarian_ci default \"\",   \r\n"
             "  PRIMARY KEY  (`IDf`)                                              \r\n"
             ") ENGINE=MyISAM DEFAULT CHARSET=latin2 COLLATE=latin2_hungarian_ci; \r\n"},
        // The `berlo` seed row: its second line has no semicolon.
        {19, "INSERT INTO `berlo` (`IDb`,   `bNeve`,   `bHelyseg`,           `bUtca`, `bIrszam`,      "
             "`bAdoszam` ) VALUES\r\n"
             "                     (  1, \"Demo Sz\xF6vetkezet\", \"Bodz\xE1sliget\",  \"F\xF6 u. 1.\",    "
             "\"9999\", \"12345678-2-03\" )    \r\n"},
        {27, "INSERT INTO `tulaj` (`IDn`,  `nkod`,    `nNev`, nSzido  ) VALUES   \r\n"
             "                     (  1 , \"20000\", \"Minta P\xE9ter\", \"1900.01.01\" );         \r\n"},
        {33, "INSERT INTO `kifiz` (`IDk`,     `KKod`,    `KNkod`,    `kMegnev` ) VALUES   \r\n"
             "                     (  1 , \"20100000\",    \"20000\", \"B\xE9rletid\xEDj\" );         \r\n"},
    };
    for (const auto& expected : table) {
        EXPECT_EQ(hex(sent.at(expected.statement - 1)), hex(expected.bytes)) << "statement " << expected.statement;
    }
}

TEST_F(CreationRunTest, EveryStatementIsOneQueryEndingInCrLfWithoutLineFeedsOfItsOwn) {
    ASSERT_EQ(run(), "");
    for (const std::string& statement : standIn.queries()) {
        ASSERT_GE(statement.size(), 2u);
        EXPECT_EQ(statement.substr(statement.size() - 2), "\r\n");
        size_t lineFeeds = 0, carriageReturns = 0;
        for (char c : statement) {
            lineFeeds += c == '\n';
            carriageReturns += c == '\r';
        }
        EXPECT_EQ(lineFeeds, carriageReturns) << statement;
    }
}

struct FailureCase {
    long failingStatement;  // 1-based
    size_t labelsSet;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << "statement " << c.failingStatement; }
};

class RunFailureTest : public CreationRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailureTest, StopsAtTheFailingStatementWithTheFinishedTablesMarked) {
    const FailureCase& failure = GetParam();
    standIn.failQuery(static_cast<long>(kPrelude.size()) + failure.failingStatement - 1, 1142, "command denied");
    EXPECT_EQ(run(), "SQL Error: command denied");
    const std::vector<std::string> sent = standIn.queries();
    EXPECT_EQ(sent.size(), kPrelude.size() + static_cast<size_t>(failure.failingStatement) + 1)
        << "nothing after it is sent but the release";
    EXPECT_EQ(sent.back(), kRelease) << "the turn is given back at once";
    EXPECT_EQ(progress.events, firstEvents(failure.labelsSet));
}

// Statement 16 is `alresz`'s definition, 17 its seed row; 34 and 35 are `fekves`, 36 is `munk`.
INSTANTIATE_TEST_SUITE_P(Statements, RunFailureTest,
                         ::testing::Values(FailureCase{1, 0}, FailureCase{2, 0}, FailureCase{15, 0},
                                           FailureCase{16, 0}, FailureCase{17, 0}, FailureCase{18, 1},
                                           FailureCase{27, 5}, FailureCase{28, 6}, FailureCase{35, 9},
                                           FailureCase{36, 10}),
                         [](const auto& info) { return "statement" + std::to_string(info.param.failingStatement); });

TEST_F(CreationRunTest, AConnectFailureChangesNoLabelAndSendsNothing) {
    standIn.failConnect(2002, "Can't connect to local server through socket '/nowhere' (2)");
    EXPECT_EQ(run(), "SQL Error: Can't connect to local server through socket '/nowhere' (2)");
    EXPECT_TRUE(standIn.queries().empty());
    EXPECT_TRUE(progress.events.empty());
}
