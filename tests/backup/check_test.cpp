// --check: read-only, and one line per table that names what differs.
#include <gtest/gtest.h>

#include "backup_support.h"

namespace {

using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::sharedServer;

const std::string kServerLine = "Kiszolgáló: ";

// Everything a check could change: the database, the accounts and their grants.
std::string serverState() {
    return sharedServer().dumpParceldb() +
           sharedServer().query("SELECT user, host FROM mysql.user ORDER BY user, host") +
           parceldb::testing::commandOutput("mariadb-dump --no-defaults --user=" +
                                            parceldb::testing::shellQuoted(parceldb::testing::loginName()) +
                                            " --socket=" + parceldb::testing::shellQuoted(sharedServer().socketPath()) +
                                            " --skip-dump-date --skip-comments mysql global_priv db tables_priv");
}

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
    EXPECT_EQ(check.out.substr(0, kServerLine.size()), kServerLine);
    EXPECT_EQ(lineOf(check.out, "alresz:"), "alresz: rendben, 1 sor");
    EXPECT_EQ(lineOf(check.out, "munk:"), "munk: rendben, 0 sor");
    EXPECT_EQ(lineOf(check.out, "A(z)"), "A(z) `parceldb`@`localhost` fiók: rendben");
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 13) << check.out;
    EXPECT_EQ(serverState(), before);
}

struct Change {
    std::string name;
    std::string sql;
    std::string line;  // the line that must say so
    std::string restore = "";  // what a run would not put right
};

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
    EXPECT_EQ(lineOf(check.out, line.substr(0, line.find(':') + 1)), line) << check.out;
    // Every other table is reported as a run makes it.
    for (const char* table : {"alresz:", "tforma:", "fekves:"}) {
        if (line.rfind(table, 0) != 0) {
            EXPECT_NE(lineOf(check.out, table).find("rendben"), std::string::npos);
        }
    }
    EXPECT_EQ(serverState(), before);
}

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
// may not read is said to be unchecked, with the right it would take.
TEST(CheckTest, ALoginThatMayOnlyReadTheDatabaseJudgesTheTables) {
    parceldb::testing::freshDatabase();
    sharedServer().query("DROP USER IF EXISTS olvaso@localhost; CREATE USER olvaso@localhost IDENTIFIED BY 'Olvas1'; "
                         "GRANT SELECT ON parceldb.* TO olvaso@localhost");
    const std::vector<std::string> login{"--user=olvaso", "--password=Olvas1", "--check"};
    const ProgramResult asMade = runAgainstSharedServer(login);
    EXPECT_EQ(asMade.status, 0) << asMade.out << asMade.err;
    EXPECT_EQ(asMade.err, "");
    EXPECT_EQ(lineOf(asMade.out, "alresz:"), "alresz: rendben, 1 sor");
    EXPECT_EQ(lineOf(asMade.out, "munk:"), "munk: rendben, 0 sor");
    EXPECT_EQ(lineOf(asMade.out, "Triggerek:"),
              "Triggerek: nem ellenőrizhetők: ehhez TRIGGER jog kell a parceldb adatbázison");
    EXPECT_EQ(lineOf(asMade.out, "A(z)"),
              "A(z) `parceldb`@`localhost` fiók: nem ellenőrizhető: ehhez SELECT jog kell a mysql adatbázison");

    sharedServer().query("ALTER TABLE parceldb.kifiz ADD COLUMN kMegj varchar(20)");
    const ProgramResult changed = runAgainstSharedServer(login);
    EXPECT_EQ(changed.status, 1) << changed.out << changed.err;
    EXPECT_EQ(lineOf(changed.out, "kifiz:"), "kifiz: eltér (oszlopok: kMegj), 1 sor");
    sharedServer().query("DROP USER olvaso@localhost");
}

}  // namespace
