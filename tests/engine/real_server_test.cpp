// The creation run against a real MariaDB server (the tests' private one,
// found through MYSQL_UNIX_PORT like any local server).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "creation/schema_statements.h"
#include "recording_progress.h"
#include "support/private_server.h"

using parceldb::testing::fileText;
using parceldb::testing::sharedServer;

namespace {

// Gives a test a clean start on the shared server and a creation run to call. The run overloads
// drive runCreation over the fixture's own connection, while the tests read the outcome through
// sharedServer() instead.
class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        sharedServer().query(
            "SET GLOBAL sql_mode=''; DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost");
    }
    // Also runs after a failed ASSERT, so a mode set by GlobalModeTest does not stay on the server
    // for whatever uses it next.
    void TearDown() override { sharedServer().query("SET GLOBAL sql_mode=''"); }

    // One creation run on `connection`; returns the error message, or "" on success.
    std::string run(RecordingProgress& progress) {
        // Only a DatabaseError turns into text; another exception leaves run() and fails the test.
        // What progress recorded before the error stays with the caller, which the mid-run failure
        // test relies on.
        try {
            parceldb::runCreation(query, progress);
            return "";
        } catch (const parceldb::DatabaseError& error) {
            return error.what();
        }
    }
    std::string run() {
        RecordingProgress progress;
        std::string error = run(progress);
        if (error.empty()) {
            EXPECT_EQ(progress.events, kCompleteRunEvents);
        }
        return error;
    }

    // Lists base tables only, so the view that blocks tabla in the failure test does not pass for
    // a finished table.
    std::string tableNames() {
        return sharedServer().query(
            "SELECT GROUP_CONCAT(table_name ORDER BY table_name) FROM information_schema.tables "
            "WHERE table_schema='parceldb' AND table_type='BASE TABLE'");
    }

    // Must stay above `query`, which is built from it: members are constructed in declaration
    // order and destroyed in reverse.
    parceldb::Connection connection;
    parceldb::Query query{connection};
};

}  // namespace

TEST_F(RealServerTest, OnAFreshServerEveryTableIsCreatedExactlyAsDefined) {
    ASSERT_EQ(run(), "");
    std::string definitions;
    // The texts are joined in the order of tableStatements(), so the fixture file has to list the
    // tables in that order too.
    for (const auto& table : parceldb::tableStatements()) {
        definitions += sharedServer().query("SHOW CREATE TABLE parceldb.`" + std::string(table.name) + "`");
    }
    EXPECT_EQ(definitions, fileText(PARCELDB_FIXTURES "/show_create_tables.txt"));
    // The comparison yields 1 or 0 per column, so SUM counts the matches: 78 of 78 means no
    // varchar column has another collation. Adding a varchar column to a table changes both
    // numbers.
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*), SUM(collation_name = 'latin2_hungarian_ci') "
                                   "FROM information_schema.columns WHERE table_schema = 'parceldb' "
                                   "AND data_type = 'varchar'"),
              "78\t78\n")
        << "every text column carries the Hungarian collation";
}

TEST_F(RealServerTest, SeedRowsHoldTheirExactValues) {
    ASSERT_EQ(run(), "");
    // HEX shows the stored bytes whatever character set the reading session uses. An ö kept as
    // UTF-8 would appear as C3B6 instead of F6.
    const struct {
        std::string sql;
        std::string expected;
    } cases[] = {
        // latin2 bytes: F6 "ö", E1 "á", E9 "é", ED "í", FC "ü", F3 "ó"
        {"SELECT HEX(bNeve), HEX(bHelyseg), HEX(bUtca), bIrszam, bAdoszam FROM berlo",
         "44656D6F20537AF67665746B657A6574\t426F647AE1736C69676574\t46F620752E20312E\t9999\t12345678-2-03\n"},
        {"SELECT HEX(mMuvag), mKod, mDij FROM muvag", "537AE16E74F3\t30000\t800.00\n"},
        {"SELECT HEX(uTulforma), uKod FROM tforma", "62E972656C74\t50000\n"},
        {"SELECT HEX(nNev), nKod, nSzido FROM tulaj", "4D696E74612050E9746572\t20000\t1900-01-01\n"},
        {"SELECT HEX(tMegnev), tKod, tTabla, tHrsz, tMkod, tAK, tHA, tUkod, tVkod, tFkod FROM tabla",
         "54E1626C616EE976\t10000\tA-1\tHrsz-123\t30000\t20.00\t1.0000\t\t50000\t60000\n"},
        {"SELECT hKod, hNkod, hTol, hIg, hKelt, hMegj FROM haszn",
         "90000\t20000\t2000-01-01\t2010-12-31\t0000-00-00\t\n"},
        {"SELECT HEX(kMegnev), kKod, kNkod, kMenny FROM kifiz", "42E9726C65746964ED6A\t20100000\t20000\t0.0000\n"},
        {"SELECT HEX(fFekves), fKod FROM fekves", "6BFC6C746572FC6C6574\t60000\n"},
        {"SELECT aKod, aHkod, aTkod, aMkod, aAK, aHA, aDatum FROM alresz",
         "91000\t90000\t10000\t30000\t0.00\t0.0000\t0000-00-00\n"},
        {"SELECT vKod, HEX(vHelyseg) FROM varos", "40000\t426F647AE1736C69676574\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(sharedServer().query("USE parceldb; " + c.sql), c.expected) << c.sql;
}

TEST_F(RealServerTest, EveryTableButTheWorkTableHoldsOneRowAndTheNextRowGetsKeyTwo) {
    ASSERT_EQ(run(), "");
    // Counted before the inserts below add rows. munk comes last in the list, hence the single 0
    // at the end.
    EXPECT_EQ(sharedServer().query(
                  "USE parceldb; SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM alresz), (SELECT COUNT(*) FROM berlo),"
                  " (SELECT COUNT(*) FROM muvag), (SELECT COUNT(*) FROM tforma), (SELECT COUNT(*) FROM varos),"
                  " (SELECT COUNT(*) FROM tulaj), (SELECT COUNT(*) FROM tabla), (SELECT COUNT(*) FROM haszn),"
                  " (SELECT COUNT(*) FROM kifiz), (SELECT COUNT(*) FROM fekves), (SELECT COUNT(*) FROM munk))"),
              "1,1,1,1,1,1,1,1,1,1,0\n");
    // The inserts leave out IDv and IDf, so the server numbers the rows: a maximum of 2 shows that
    // the seed row took 1 and the counter went on from there.
    EXPECT_EQ(sharedServer().query("USE parceldb; INSERT INTO varos (vKod) VALUES ('40001'); "
                                   "INSERT INTO fekves (fKod) VALUES ('60001'); "
                                   "SELECT MAX(IDv) FROM varos; SELECT MAX(IDf) FROM fekves"),
              "2\n2\n");
}

TEST_F(RealServerTest, AnExistingDatabaseEndsWithOnlyTheSeedRows) {
    ASSERT_EQ(run(), "");
    // Leaves several kinds of trace for the next run to wipe out: extra rows, a row in munk, an
    // altered seed value, and a haszn with different columns.
    sharedServer().query(
        "USE parceldb; INSERT INTO varos (vKod, vHelyseg) VALUES ('40001', 'Elsewhere'), ('40002', 'There');"
        "INSERT INTO munk (xaKod) VALUES ('1'); UPDATE muvag SET mMuvag='changed';"
        "DROP TABLE haszn; CREATE TABLE haszn (other INT) ENGINE=MyISAM; INSERT INTO haszn VALUES (7)");
    // If the added varos rows survived, the first query would give 3 and There, as MAX takes the
    // last name in sort order. The last query would fail on the replaced haszn, which has no hKod.
    const std::string seeded = "USE parceldb; SELECT COUNT(*), MAX(vHelyseg) FROM varos; SELECT COUNT(*) FROM munk;"
                               " SELECT HEX(mMuvag) FROM muvag; SELECT hKod FROM haszn";
    ASSERT_EQ(run(), "");
    EXPECT_EQ(sharedServer().query(seeded), "1\tBodzásliget\n0\n537AE16E74F3\n90000\n");
}

TEST_F(RealServerTest, TwoRunsGiveTheSameDatabaseAsOne) {
    ASSERT_EQ(run(), "");
    const std::string once = sharedServer().dumpParceldb();
    ASSERT_EQ(run(), "");
    EXPECT_EQ(sharedServer().dumpParceldb(), once);
    // Two dumps without tables would be equal as well, so this makes sure the dump really holds
    // one.
    EXPECT_NE(once.find("CREATE TABLE `munk`"), std::string::npos);
}

TEST_F(RealServerTest, TheApplicationAccountGetsRightsOnItsOwnDatabaseOnly) {
    ASSERT_EQ(run(), "");
    // USAGE on *.* stands for no global rights at all. Comparing the whole output makes an
    // additional grant fail the test.
    EXPECT_EQ(sharedServer().query("SHOW GRANTS FOR `parceldb`@`localhost`"),
              "GRANT USAGE ON *.* TO `parceldb`@`localhost`\n"
              "GRANT ALL PRIVILEGES ON `parceldb`.* TO `parceldb`@`localhost`\n");
}

TEST_F(RealServerTest, AFailureInTheMiddleKeepsTheFinishedTablesAndTheirLabels) {
    // A view survives the drops, so creating the table of that name fails.
    sharedServer().query("CREATE DATABASE parceldb; CREATE VIEW parceldb.tabla AS SELECT 1 AS one");
    RecordingProgress progress;
    EXPECT_EQ(run(progress), "SQL Error: Table 'tabla' already exists");
    // tabla is the seventh table to be created, so six labels were set, and the six tables behind
    // them are still there.
    EXPECT_EQ(progress.events, firstEvents(6));
    EXPECT_EQ(tableNames(), "alresz,berlo,muvag,tforma,tulaj,varos\n");

    // The connection stays usable: once the view is gone, the next run completes.
    sharedServer().query("DROP VIEW parceldb.tabla");
    EXPECT_EQ(run(), "");
}

// Whatever the server's global SQL mode, the run's own session works in the
// permissive mode the statements are written for, and the global mode stays.
constexpr const char* kModeNames[] = {"MariaDbDefault", "Traditional", "Ansi"};

class GlobalModeTest : public RealServerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GlobalModeTest, TheRunCompletesWithTheSameDatabaseAndLeavesTheGlobalModeAlone) {
    ASSERT_EQ(run(), "");
    const std::string permissive = sharedServer().dumpParceldb();
    const std::string permissiveGrants = sharedServer().query("SHOW GRANTS FOR `parceldb`@`localhost`");
    sharedServer().query("DROP DATABASE parceldb; DROP USER parceldb@localhost; SET GLOBAL sql_mode='" +
                         GetParam() + "'");
    // Read back instead of compared with GetParam(), because the server expands combination modes
    // such as ANSI and TRADITIONAL into lists of single modes.
    const std::string globalMode = sharedServer().query("SELECT @@GLOBAL.sql_mode");

    ASSERT_EQ(run(), "");
    EXPECT_EQ(sharedServer().dumpParceldb(), permissive);
    // (The checking session quotes names as its own mode says.)
    EXPECT_EQ(sharedServer().query("SET SESSION sql_mode=''; SHOW GRANTS FOR `parceldb`@`localhost`"),
              permissiveGrants);
    EXPECT_EQ(sharedServer().query("SELECT @@GLOBAL.sql_mode"), globalMode);
}

// TRADITIONAL is strict and refuses zero dates like the 0000-00-00 in haszn, and ANSI makes double
// quotes enclose names instead of strings. Test names may not contain commas, so kModeNames
// supplies them by position: a new value here needs a name at the same index there.
INSTANTIATE_TEST_SUITE_P(
    Modes, GlobalModeTest,
    ::testing::Values("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION",
                      "TRADITIONAL", "ANSI"),
    [](const auto& info) { return std::string(kModeNames[info.index]); });

TEST_F(RealServerTest, AfterAServerRestartTheFirstRunCompletes) {
    ASSERT_EQ(run(), "");
    // Stopping the server ends the session that `connection` holds from the first run, so the
    // second run has to cope with a connection that has died.
    sharedServer().stop();
    sharedServer().start();
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(connection.isOpen());
}

// Registered on its own, with MYSQL_UNIX_PORT naming a socket nobody listens on.
TEST(NoServerTest, OpeningFailsWithTheClientLibrarysText) {
    const char* socket = std::getenv("MYSQL_UNIX_PORT");
    ASSERT_NE(socket, nullptr);
    parceldb::Connection connection;
    try {
        connection.open();
        FAIL() << "connected without a server";
    } catch (const parceldb::DatabaseError& error) {
        // The 2 is the system's error for a missing file, so the socket path must not exist; a
        // leftover socket file without a listener gives a different number.
        EXPECT_EQ(error.what(), "SQL Error: Can't connect to local server through socket '" + std::string(socket) + "' (2)");
        EXPECT_EQ(error.errorNumber(), 2002u);
    }
    EXPECT_FALSE(connection.isOpen());
}
