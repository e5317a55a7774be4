// --check: read-only, and one line per table that names what differs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backup_support.h"

namespace {

using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::sharedServer;

// Brings the database to a known state with freshDatabase(), changes something by SQL, runs
// --check and compares its exit status and its lines. The status is 0 when everything matches, 1
// when something differs and 3 when something could not be judged and no difference was found.
// serverState(), taken before and after a check, shows that it changed nothing, and lineOf() picks
// the line of one table or of the account. Accounts outlive a test unless it drops them, so the
// fixtures and the read-only test clean up their own.
const std::string kServerLine = "Kiszolgáló: ";

// Everything a check could change: the database, the accounts and their grants.
std::string serverState() {
    // The grant tables are dumped as well, because a lock, an expired password or a new right
    // would not show in the list of accounts. Leaving out comments and the dump's date makes two
    // dumps of the same state equal.
    return sharedServer().dumpParceldb() +
           sharedServer().query("SELECT user, host FROM mysql.user ORDER BY user, host") +
           parceldb::testing::commandOutput("mariadb-dump --no-defaults --user=" +
                                            parceldb::testing::shellQuoted(parceldb::testing::loginName()) +
                                            " --socket=" + parceldb::testing::shellQuoted(sharedServer().socketPath()) +
                                            " --skip-dump-date --skip-comments mysql global_priv db tables_priv");
}

// Finds a line by its start, without its newline. In "K\nmunk: rendben\n" the start "munk:" is
// found with its newline at 1, and the 13 characters from 2 come back. The very first line of the
// output is out of reach, since no newline stands before it. No match gives an empty string, which
// fails any comparison with an expected line.
std::string lineOf(const std::string& output, const std::string& start) {
    const std::size_t at = output.find("\n" + start);
    if (at == std::string::npos) return "";
    return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

TEST(CheckTest, AFreshRunsDatabaseMatchesAndTheCheckChangesNothing) {
    parceldb::testing::freshDatabase();
    const std::string before = serverState();
    const ProgramResult check = runAgainstSharedServer({"--check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // Only the start is compared, as the rest of the line depends on the server.
    EXPECT_EQ(lineOf(check.out, kServerLine).substr(0, kServerLine.size()), kServerLine);
    EXPECT_EQ(lineOf(check.out, "alresz:"), "alresz: rendben, 1 sor");
    EXPECT_EQ(lineOf(check.out, "munk:"), "munk: rendben, 0 sor");
    EXPECT_EQ(lineOf(check.out, "A(z)"), "A(z) `parceldb`@`localhost` fiók: rendben");
    // The summary, the server's line, eleven tables and the account: 1 + 1 + 11 + 1 = 14.
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 14) << check.out;
    EXPECT_EQ(serverState(), before);
}

// One way the database or the account can differ from what a run makes. The name ends up in the
// test's name, so it may hold only letters and digits.
struct Change {
    std::string name;
    std::string sql;
    std::string line;  // the line that must say so
    std::string restore = "";  // what a run would not put right
};

// TearDown also runs after a failed assertion, so an account that a case locked or gave more
// rights does not reach the next test. Dropping it is enough, as a run creates a missing account.
class CheckDifferenceTest : public ::testing::TestWithParam<Change> {
protected:
    void TearDown() override {
        if (!GetParam().restore.empty()) sharedServer().query(GetParam().restore);
    }
};

TEST_P(CheckDifferenceTest, EndsWithOneAndNamesWhatDiffers) {
    parceldb::testing::freshDatabase();
    sharedServer().query(GetParam().sql);
    const std::string before = serverState();
    const ProgramResult check = runAgainstSharedServer({"--check"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    const std::string line = GetParam().line;
    // The text up to the first colon is the search key: "varos: eltér (oszlopok: vKod), 1 sor" is
    // looked up by "varos:". The whole line is then compared, so an extra difference in it fails
    // too.
    EXPECT_EQ(lineOf(check.out, line.substr(0, line.find(':') + 1)), line) << check.out;
    // Every other table is reported as a run makes it.
    for (const char* table : {"alresz:", "tforma:", "fekves:"}) {
        // rfind from position 0 can match only at the start, so this skips the table that the case
        // itself is about.
        if (line.rfind(table, 0) != 0) {
            // A missing line comes back empty, has no "rendben" in it, and so fails as well.
            EXPECT_NE(lineOf(check.out, table).find("rendben"), std::string::npos);
        }
    }
    EXPECT_EQ(serverState(), before);
}

// A dropped table has no row count in its line; the changed ones keep theirs. The cases that alter
// the account carry a restore statement, but the one that drops it needs none, because the next
// run makes it again.
INSTANTIATE_TEST_SUITE_P(
    Differences, CheckDifferenceTest,
    ::testing::Values(
        Change{"DroppedTable", "DROP TABLE parceldb.tabla", "tabla: hiányzik"},
        Change{"ChangedColumn", "ALTER TABLE parceldb.varos MODIFY vKod varchar(7) COLLATE latin2_hungarian_ci DEFAULT ''",
               "varos: eltér (oszlopok: vKod), 1 sor"},
        Change{"OtherEngine", "ALTER TABLE parceldb.muvag ENGINE=InnoDB", "muvag: eltér (motor: InnoDB, várt: MyISAM), 1 sor"},
        Change{"MissingKey", "ALTER TABLE parceldb.tabla DROP KEY FKtabla1", "tabla: eltér (kulcsok: FKtabla1), 1 sor"},
        Change{"MissingAccount", "DROP USER parceldb@localhost", "A(z) `parceldb`@`localhost` fiók: hiányzik"},
        Change{"CheckConstraint", "ALTER TABLE parceldb.berlo ADD CONSTRAINT irszam_kell CHECK (bIrszam <> '')",
               "berlo: eltér (CHECK megszorítás: irszam_kell), 1 sor"},
        Change{"Trigger",
               "CREATE TRIGGER parceldb.nem_szabad BEFORE INSERT ON parceldb.tulaj FOR EACH ROW SIGNAL SQLSTATE '45000'",
               "tulaj: eltér (trigger: nem_szabad), 1 sor"},
        Change{"LockedAccount", "ALTER USER parceldb@localhost ACCOUNT LOCK",
               "A(z) `parceldb`@`localhost` fiók: zárolva", "DROP USER parceldb@localhost"},
        Change{"ExpiredPassword", "ALTER USER parceldb@localhost PASSWORD EXPIRE",
               "A(z) `parceldb`@`localhost` fiók: a jelszava lejárt", "DROP USER parceldb@localhost"},
        Change{"ExtraRights", "GRANT SELECT ON mysql.* TO parceldb@localhost",
               "A(z) `parceldb`@`localhost` fiók: további jog: GRANT SELECT ON `mysql`.* TO `parceldb`@`localhost`",
               "DROP USER parceldb@localhost"},
        Change{"RightsOnEveryDatabase", "GRANT ALL ON *.* TO parceldb@localhost WITH GRANT OPTION",
               "A(z) `parceldb`@`localhost` fiók: további jog: GRANT ALL PRIVILEGES ON *.* TO `parceldb`@`localhost` "
               "WITH GRANT OPTION",
               "DROP USER parceldb@localhost"}),
    [](const auto& info) { return info.param.name; });

// A login that may only read `parceldb`: the tables are judged, and what it
// may not read is said to be unchecked, with the right it would take; what
// it cannot see whole is never „rendben”.
TEST(CheckTest, ALoginThatMayOnlyReadTheDatabaseJudgesTheTables) {
    parceldb::testing::freshDatabase();
    sharedServer().query("DROP USER IF EXISTS olvaso@localhost; CREATE USER olvaso@localhost IDENTIFIED BY 'Olvas1'; "
                         "GRANT SELECT ON parceldb.* TO olvaso@localhost");
    const std::vector<std::string> login{"--user=olvaso", "--password=Olvas1", "--check"};
    const ProgramResult asMade = runAgainstSharedServer(login);
    // Not 0, although nothing differs: without the TRIGGER right a trigger could be there unseen,
    // so no table counts as matching.
    EXPECT_EQ(asMade.status, 3) << asMade.out << asMade.err;
    // What could not be checked is part of the report, not an error message.
    EXPECT_EQ(asMade.err, "");
    EXPECT_EQ(lineOf(asMade.out, "alresz:"), "alresz: nem ellenőrizhető: a triggereihez TRIGGER jog kell rá, 1 sor");
    EXPECT_EQ(lineOf(asMade.out, "munk:"), "munk: nem ellenőrizhető: a triggereihez TRIGGER jog kell rá, 0 sor");
    EXPECT_EQ(lineOf(asMade.out, "A(z)"),
              "A(z) `parceldb`@`localhost` fiók: nem ellenőrizhető: ehhez SELECT jog kell a mysql adatbázison");

    // One real difference among tables that still cannot be judged whole: the status has to be 1,
    // not 3, and the table's line names the column instead of the missing right.
    sharedServer().query("ALTER TABLE parceldb.kifiz ADD COLUMN kMegj varchar(20)");
    const ProgramResult changed = runAgainstSharedServer(login);
    EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
    EXPECT_EQ(lineOf(changed.out, "kifiz:"), "kifiz: eltér (oszlopok: kMegj), 1 sor");
    sharedServer().query("DROP USER olvaso@localhost");
}

// The view of a monitoring plugin runner: each case's exit status and
// first line, and the same result as JSON.
struct MonitoredCase {
    std::string name;
    std::string setUp;             // run on the fresh database
    std::vector<std::string> login;  // the login's options, before --check
    // The monitoring convention: 0 is OK, 1 WARNING, 3 UNKNOWN. The text and the JSON run must
    // both end with it.
    int status;
    // The complete line, performance data included; the JSON document repeats it as its summary.
    std::string firstLine;
};

// In the order of the report. Two cases cut off the 8 characters of "alresz, " with substr(8) and
// put "alresz, berlo, " in front to name all eleven, so alresz has to stay first.
const std::string kAllTablesButBerlo = "alresz, muvag, tforma, varos, tulaj, tabla, haszn, kifiz, fekves, munk";

class CheckMonitoringTest : public ::testing::TestWithParam<MonitoredCase> {
protected:
    // IF EXISTS, because some cases make no such login.
    void TearDown() override { sharedServer().query("DROP USER IF EXISTS figyelo@localhost"); }
};

// One login for the cases that need one: SELECT on parceldb.* and on mysql.*
// (the account's grants), and what the case adds.
constexpr std::string_view kWatcher =
    "DROP USER IF EXISTS figyelo@localhost; CREATE USER figyelo@localhost IDENTIFIED BY 'Figyel1'; "
    "GRANT SELECT ON parceldb.* TO figyelo@localhost; ";
// Name and password have to agree with the CREATE USER in kWatcher.
const std::vector<std::string> kWatcherLogin{"--user=figyelo", "--password=Figyel1"};

// Builds the part after the bar in the plugin format value;warn;crit;min;max, with no thresholds.
// performance(10, 2, 0, 9) begins with matching=10;;;0;12 and ends with rows=9;;;0;. The first
// three counts add up to 12, the eleven tables and the account; a fresh database has 10 rows.
std::string performance(int matching, int differing, int unchecked, int rows = 10) {
    return " | matching=" + std::to_string(matching) + ";;;0;12 differing=" + std::to_string(differing) +
           ";;;0;12 unchecked=" + std::to_string(unchecked) + ";;;0;12 rows=" + std::to_string(rows) + ";;;0;";
}

TEST_P(CheckMonitoringTest, ExitStatusAndFirstLineAsMonitoringReadsThem) {
    const MonitoredCase& monitored = GetParam();
    parceldb::testing::freshDatabase();
    if (!monitored.setUp.empty()) sharedServer().query(monitored.setUp);

    std::vector<std::string> arguments = monitored.login;
    arguments.push_back("--check");
    const ProgramResult text = runAgainstSharedServer(arguments);
    EXPECT_EQ(text.status, monitored.status) << text.out << text.err;
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), monitored.firstLine) << text.out;

    // The same check once more with one option added, so the two forms can be held against each
    // other.
    arguments.push_back("--format=json");
    const ProgramResult json = runAgainstSharedServer(arguments);
    EXPECT_EQ(json.status, monitored.status) << json.out << json.err;
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << "one document, on one line";
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document.at("exit_status"), monitored.status);
    EXPECT_EQ(document.at("summary"), monitored.firstLine);
    // The status word stands between "PARCELDB ", 9 characters long, and the first " - ". In
    // "PARCELDB OK - a" the separator is at 11, so 11 - 9 = 2 characters are taken: OK.
    EXPECT_EQ(document.at("status"), monitored.firstLine.substr(9, monitored.firstLine.find(" - ") - 9));
    // Without a connection there is nothing to list. With status 0 or 1 the parts are required,
    // and at() throws if they are absent.
    if (monitored.status == 3 && !document.contains("parts")) return;  // not connected
    ASSERT_EQ(document.at("parts").size(), 12u);
    int differing = 0;
    for (const nlohmann::json& part : document.at("parts")) {
        // With a newline on both sides, the part's text has to be a whole line of the text output,
        // so the two forms cannot say different things.
        EXPECT_NE(text.out.find("\n" + part.at("line").get<std::string>() + "\n"), std::string::npos) << part;
        if (part.at("verdict") == "differs") ++differing;
    }
    // Counted again from the parts, so the total cannot disagree with its own list.
    EXPECT_EQ(document.at("counts").at("differing"), differing);
    EXPECT_EQ(document.at("parts").at(0).at("name"), "alresz");
    EXPECT_EQ(document.at("parts").at(0).at("rows"), 1);
}

// The counts follow from the rights. With TRIGGER on berlo alone, berlo and the account can be
// judged: 2 matching, 10 unchecked. With the right on the name in other case, only the account is
// left: 1 and 11. With SELECT on parceldb alone, nothing is: 0 and 12. In the differing case the
// dropped table takes its one row along, so 9 remain of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckMonitoringTest,
    ::testing::Values(
        MonitoredCase{"Fresh", "", {}, 0,
                      "PARCELDB OK - a tizenegy tábla és a fiók olyan, amilyenné a létrehozás teszi" +
                          performance(12, 0, 0)},
        MonitoredCase{"Differing", "ALTER TABLE parceldb.varos ENGINE=InnoDB; DROP TABLE parceldb.tabla", {}, 1,
                      "PARCELDB WARNING - eltér: varos, tabla" + performance(10, 2, 0, 9)},
        MonitoredCase{"NoConnection", "", {"--socket=/nonexistent/parceldb/mysqld.sock"}, 3,
                      "PARCELDB UNKNOWN - nem ellenőrizhető: SQL Error: Can't connect to local server through "
                      "socket '/nonexistent/parceldb/mysqld.sock' (2)"},
        MonitoredCase{"EveryRightTheCheckNeeds",
                      std::string(kWatcher) + "GRANT TRIGGER ON parceldb.* TO figyelo@localhost; "
                                              "GRANT SELECT ON mysql.* TO figyelo@localhost",
                      kWatcherLogin, 0,
                      "PARCELDB OK - a tizenegy tábla és a fiók olyan, amilyenné a létrehozás teszi" +
                          performance(12, 0, 0)},
        // The trigger on alresz is hidden from a login with TRIGGER on berlo only.
        MonitoredCase{"TriggerRightOnOneTable",
                      std::string(kWatcher) + "GRANT TRIGGER ON parceldb.berlo TO figyelo@localhost; "
                                              "GRANT SELECT ON mysql.* TO figyelo@localhost; "
                                              "CREATE TRIGGER parceldb.rejtett BEFORE INSERT ON parceldb.alresz "
                                              "FOR EACH ROW SET NEW.aKod = NEW.aKod",
                      kWatcherLogin, 3,
                      "PARCELDB UNKNOWN - nem ellenőrizhető: " + kAllTablesButBerlo + performance(2, 0, 10)},
        // Where names are case-sensitive, `PARCELDB` is another database.
        MonitoredCase{"TriggerRightOnTheNameInOtherCase",
                      std::string(kWatcher) + "GRANT TRIGGER ON `PARCELDB`.* TO figyelo@localhost; "
                                              "GRANT SELECT ON mysql.* TO figyelo@localhost",
                      kWatcherLogin, 3,
                      "PARCELDB UNKNOWN - nem ellenőrizhető: alresz, berlo, " +
                          kAllTablesButBerlo.substr(8) + performance(1, 0, 11)},
        MonitoredCase{"SelectOnly", std::string(kWatcher), kWatcherLogin, 3,
                      "PARCELDB UNKNOWN - nem ellenőrizhető: alresz, berlo, " + kAllTablesButBerlo.substr(8) +
                          ", a fiók" + performance(0, 0, 12)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
