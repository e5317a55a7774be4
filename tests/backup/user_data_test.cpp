// Only the user's data counts: tables exactly as a run leaves them (its
// definition, nothing attached, only its seed rows) are re-made without a
// backup or a question; anything else is the user's, named and kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup_support.h"

namespace {

using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::runAsFileKeepingLogin;
using parceldb::testing::sharedServer;
namespace fs = std::filesystem;

const std::string kTablesHoldData = "a(z) „parceldb” adatbázis ezen tábláiban adatok vannak: ";

struct Edit {
    std::string name;
    std::string sql;           // on a database a run has just made
    std::string namedTables;   // in the question; empty: nothing of the user's
    std::string keptQuery = "";  // answers 1 once the backup is restored
    // The options of another login, which `sql` makes, that may look but not
    // run; empty: the login that keeps the tables in a file.
    std::vector<std::string> login = {};
};

const std::vector<std::string> kEleven{"alresz", "berlo", "muvag", "tforma", "varos", "tulaj",
                                       "tabla",  "haszn", "kifiz", "fekves", "munk"};
const std::vector<std::string> kSightlessLogin{"--user=parceldb_vak", "--password=Vak1"};

// A login that may read the tables and see the triggers of all but `table`,
// on which a trigger is made.
std::string triggerHiddenOn(const std::string& table) {
    std::string sql = "DROP USER IF EXISTS parceldb_vak@localhost; "
                      "CREATE USER parceldb_vak@localhost IDENTIFIED BY 'Vak1'; "
                      "GRANT SELECT ON parceldb.* TO parceldb_vak@localhost; ";
    for (const std::string& other : kEleven) {
        if (other != table) sql += "GRANT TRIGGER ON parceldb." + other + " TO parceldb_vak@localhost; ";
    }
    return sql + "CREATE TRIGGER parceldb.rejtett BEFORE INSERT ON parceldb." + table + " FOR EACH ROW SET @rejtett = 1";
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    }
    return files;
}

class UserDataTest : public ::testing::TestWithParam<Edit> {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        parceldb::testing::freshDatabase();
    }
    void TearDown() override { sharedServer().query("DROP USER IF EXISTS parceldb_vak@localhost"); }
    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "user-data-backups";
};

TEST_P(UserDataTest, OnlyTheUsersDataIsNamedAndKept) {
    const Edit& edit = GetParam();
    if (!edit.sql.empty()) sharedServer().query(edit.sql);
    const std::string backupDir = "--backup-dir=" + folder_.string();

    // Without a terminal and without --force, the question is a refusal.
    std::vector<std::string> arguments = edit.login;
    arguments.insert(arguments.end(), {"--batch", backupDir});
    const ProgramResult asked = edit.login.empty() ? runAsFileKeepingLogin(arguments) : runAgainstSharedServer(arguments);
    if (edit.namedTables.empty()) {
        EXPECT_EQ(asked.status, 0) << asked.err;
        EXPECT_EQ(asked.err, "");
        EXPECT_EQ(asked.out.find("biztonsági"), std::string::npos) << asked.out;
        EXPECT_TRUE(filesIn(folder_).empty());
        return;
    }
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find(kTablesHoldData + edit.namedTables + ". "), std::string::npos) << asked.err;
    if (!edit.login.empty()) return;  // a login that could not grant the account its rights cannot run

    const ProgramResult forced = runAsFileKeepingLogin({"--batch", "--force", backupDir});
    EXPECT_EQ(forced.status, 0) << forced.err;
    const std::vector<fs::path> files = filesIn(folder_);
    ASSERT_EQ(files.size(), 1u);
    if (!edit.keptQuery.empty()) {
        EXPECT_EQ(sharedServer().query(edit.keptQuery), "0\n") << "the run has replaced the table";
        parceldb::testing::commandOutput(sharedServer().clientCommand() + " < " +
                                         parceldb::testing::shellQuoted(files.front().string()));
        EXPECT_EQ(sharedServer().query(edit.keptQuery), "1\n") << "restored from " << files.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UserDataTest,
    ::testing::Values(
        Edit{"AsARunLeavesThem", "", ""},
        Edit{"SeedRowDeleted", "DELETE FROM parceldb.alresz", ""},
        // The rows of a later table count as much as those of the first.
        Edit{"RowsOnlyInTheLastTable", "INSERT INTO parceldb.munk (xnNev) VALUES ('Utolsó tábla sora')", "munk",
             "SELECT COUNT(*) FROM parceldb.munk WHERE xnNev = 'Utolsó tábla sora'"},
        Edit{"SeedRowChanged", "UPDATE parceldb.fekves SET fFekves = 'belterület'", "fekves",
             "SELECT COUNT(*) FROM parceldb.fekves WHERE fFekves = 'belterület'"},
        Edit{"SecondRowBesideTheSeed", "INSERT INTO parceldb.berlo (bNeve) VALUES ('Második')", "berlo",
             "SELECT COUNT(*) FROM parceldb.berlo WHERE bNeve = 'Második'"},
        Edit{"AddedColumn", "ALTER TABLE parceldb.kifiz ADD COLUMN kMegj varchar(20)", "kifiz",
             "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'parceldb' AND COLUMN_NAME = 'kMegj'"},
        Edit{"Trigger",
             "CREATE TRIGGER parceldb.naplo BEFORE INSERT ON parceldb.tforma FOR EACH ROW SET NEW.uKod = 'x'",
             "tforma"},
        // A trigger hidden from the login may be the user's: the table is named, though nothing is seen on it.
        Edit{"TriggerTheLoginCannotSee", triggerHiddenOn("tforma"), "tforma", "", kSightlessLogin},
        Edit{"UsersRowsInTwoTables",
             "INSERT INTO parceldb.varos (vKod) VALUES ('v2'); INSERT INTO parceldb.tabla (tKod) VALUES ('t2')",
             "varos, tabla"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
