// The tables a run finds as users have them: any kind of table is kept and
// re-made, references among the eleven do not stop the drops, and a table of
// someone else's that references one of them stops the run before it changes
// anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backup_support.h"

namespace {

namespace fs = std::filesystem;
using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::sharedServer;

// The program is run against a shared server whose tables have been altered first, and the tests
// check what it keeps, re-makes or refuses to touch. Each test starts from a fresh database and a
// dump of it; a successful run must bring the server back to exactly that dump, and a refused one
// must leave the altered state as it was. The backup folder is emptied before each test, so the
// files found in it come from that test's own runs. Asking for the files of a folder that does not
// exist gives an empty list, which lets a run that made no folder count as one that wrote nothing.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    }
    return files;
}

// An empty file, or one that cannot be opened, gives an empty string: nothing is inserted, and the
// stream's failure state is not looked at.
std::string fileText(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

class TablesAsUsersHaveThemTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        // These tables hold foreign keys to tables in parceldb, and InnoDB refuses to drop a table
        // that another one references, so they go before the database is made anew.
        sharedServer().query("DROP DATABASE IF EXISTS iroda; DROP TABLE IF EXISTS parceldb.sajat");
        parceldb::testing::freshDatabase();
        freshDump_ = sharedServer().dumpParceldb();
    }
    // The server is shared with other tests, so references left here would block their drops as
    // well.
    void TearDown() override { sharedServer().query("DROP DATABASE IF EXISTS iroda; DROP TABLE IF EXISTS parceldb.sajat"); }

    // Kept in a file, whose text shows the user's rows.
    ProgramResult runWithBackup() {
        return parceldb::testing::runAsFileKeepingLogin({"--batch", "--force", "--backup-dir=" + folder_.string()});
    }

    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "table-kinds";
    std::string freshDump_;
};

TEST_F(TablesAsUsersHaveThemTest, EveryKindOfTableButAViewIsKeptDroppedAndMadeAgain) {
    const struct {
        const char* kind;
        const char* change;
    } kinds[] = {
        {"system-versioned", "ALTER TABLE parceldb.kifiz ADD SYSTEM VERSIONING"},
        {"partitioned", "ALTER TABLE parceldb.kifiz PARTITION BY HASH (IDk) PARTITIONS 3"},
        {"InnoDB", "ALTER TABLE parceldb.kifiz ENGINE=InnoDB"},
        {"Aria", "ALTER TABLE parceldb.kifiz ENGINE=Aria"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        // Repeated for each kind, because the backup of the previous kind would otherwise still be
        // in the folder and the count of one file would fail from the second kind on.
        SetUp();
        // The row goes in after the change, so it is stored in the altered table. 4242 is the
        // marker looked for in the backup's text.
        sharedServer().query(std::string(kind.change) + "; INSERT INTO parceldb.kifiz (IDk) VALUES (4242)");
        const ProgramResult run = runWithBackup();
        ASSERT_EQ(run.status, 0) << run.err;
        // Equality with the fresh dump shows that both the user's row and the altered engine,
        // partitions or versioning are gone.
        EXPECT_EQ(sharedServer().dumpParceldb(), freshDump_) << "the table is as a run makes it";
        const std::vector<fs::path> files = filesIn(folder_);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(fileText(files.front()).find("4242"), std::string::npos) << "the user's row is kept";
    }
}

TEST_F(TablesAsUsersHaveThemTest, ReferencesAmongTheElevenDoNotStopTheDrops) {
    // Both tables are moved to InnoDB first, as a foreign key needs an engine that supports it on
    // both sides.
    sharedServer().query(
        "ALTER TABLE parceldb.berlo ENGINE=InnoDB; ALTER TABLE parceldb.munk ENGINE=InnoDB;"
        "INSERT INTO parceldb.munk (IDx) VALUES (1);"
        "ALTER TABLE parceldb.munk ADD CONSTRAINT munk_berlo FOREIGN KEY (IDx) REFERENCES parceldb.berlo (IDb)");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--batch", "--force", "--backup-dir=" + folder_.string()}, {"--batch", "--force", "--no-backup"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramResult run = runAgainstSharedServer(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(sharedServer().dumpParceldb(), freshDump_);
        // A run may suspend the checks for its own session, but it must not leave them off for the
        // whole server.
        EXPECT_EQ(sharedServer().query("SELECT @@GLOBAL.foreign_key_checks"), "1\n");
        // The run has just re-made the tables without the reference, so it is put back for the
        // next set of arguments.
        sharedServer().query(
            "ALTER TABLE parceldb.berlo ENGINE=InnoDB; ALTER TABLE parceldb.munk ENGINE=InnoDB;"
            "ALTER TABLE parceldb.munk ADD CONSTRAINT munk_berlo FOREIGN KEY (IDx) REFERENCES parceldb.berlo (IDb)");
    }
}

TEST_F(TablesAsUsersHaveThemTest, ATableOutsideTheElevenThatReferencesOneStopsTheRunBeforeAnyChange) {
    // Two outside references, one from inside parceldb and one from another database, beside
    // munk_berlo, which is among the eleven. Dropping the account beforehand lets a later count of
    // 0 prove that the run did not create it.
    sharedServer().query(
        "ALTER TABLE parceldb.berlo ENGINE=InnoDB; ALTER TABLE parceldb.tabla ENGINE=InnoDB;"
        "ALTER TABLE parceldb.munk ENGINE=InnoDB;"
        "ALTER TABLE parceldb.munk ADD CONSTRAINT munk_berlo FOREIGN KEY (IDx) REFERENCES parceldb.berlo (IDb);"
        "CREATE TABLE parceldb.sajat (berlo int(10) unsigned, CONSTRAINT sajat_berlo FOREIGN KEY (berlo) "
        "REFERENCES parceldb.berlo (IDb)) ENGINE=InnoDB;"
        "CREATE DATABASE iroda; CREATE TABLE iroda.szerzodes (tabla int(10) unsigned, CONSTRAINT szerzodes_tabla "
        "FOREIGN KEY (tabla) REFERENCES parceldb.tabla (IDt)) ENGINE=InnoDB;"
        "INSERT INTO parceldb.sajat VALUES (1); INSERT INTO iroda.szerzodes VALUES (1);"
        "DROP USER IF EXISTS parceldb@localhost");
    // Taken after the alterations, so it includes them and sajat. A refused run changes nothing,
    // which is why both sets of arguments can use the same state without rebuilding it.
    const std::string before = sharedServer().dumpParceldb();
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--batch", "--force", "--backup-dir=" + folder_.string()}, {"--batch", "--force", "--no-backup"}}) {
        SCOPED_TRACE(arguments.back());
        const ProgramResult run = runAgainstSharedServer(arguments);
        EXPECT_EQ(run.status, 1);
        // The whole text is compared, so it also shows that munk_berlo is not listed. A table in
        // parceldb appears by its bare name, one elsewhere with its database.
        EXPECT_EQ(run.err,
                  "parceldb-create: A(z) „parceldb” adatbázis tábláira más tábla idegen kulccsal hivatkozik, ezért a "
                  "létrehozás el sem kezdődött: a táblák törlése tönkretenné a hivatkozó táblát, amely nem a "
                  "létrehozás táblái közé tartozik. Hivatkozások: „iroda.szerzodes” → „tabla” (szerzodes_tabla), "
                  "„sajat” → „berlo” (sajat_berlo). Szüntesse meg ezeket a hivatkozásokat (ALTER TABLE … DROP "
                  "FOREIGN KEY …), majd indítsa újra a létrehozást.\n");
        EXPECT_EQ(sharedServer().dumpParceldb(), before) << "nothing changed";
        EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM mysql.user WHERE user = 'parceldb'"), "0\n")
            << "not even the account";
        EXPECT_TRUE(filesIn(folder_).empty());
    }
}

}  // namespace
