// The backup a run writes before its first drop when its login may not create
// a database to keep the tables in: restored through the mariadb client, it
// gives back the tables and rows byte for byte, whatever the client's
// character set; when it cannot be written, nothing is dropped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "backup_support.h"

namespace {

using parceldb::testing::commandOutput;
using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::runAsFileKeepingLogin;
using parceldb::testing::sharedServer;
using parceldb::testing::shellQuoted;
namespace fs = std::filesystem;

// Loads rows that a careless dump would damage, runs the program over them, and compares prints of
// the tables taken before the run with prints of what can be brought back. BackupTest covers a
// login that can keep the tables in a file alone; KeptCopyExportTest builds on it for a login that
// may create databases, where the file comes on top of a kept database. The originals have to be
// printed before the run, because the run replaces the tables. Restores go to a second server that
// the tests of a suite share, so a restore first drops parceldb there.
const std::vector<std::string> kTables{"alresz", "berlo",  "muvag", "tforma", "varos", "tulaj",
                                       "tabla",  "haszn",  "kifiz", "fekves", "munk"};

// Accented latin2 text, quotes, backslashes, NULLs, zero dates, doubles that
// print with 17 digits, and a few thousand rows in one table.
const std::string kRows = R"sql(
SET SESSION sql_mode = '', SESSION max_recursive_iterations = 100000;
INSERT INTO parceldb.alresz (aKod, aSzoveg, aDatum, a_hrsz, aAK, aHA) VALUES
  ('A1', _utf8mb4'Árvíztűrő tükörfúrógép ŐőŰű', '0000-00-00', NULL, 12.35, 0.1234),
  ('A2', 'it''s "q" \\ back\\slash \n', '2024-02-29', '', -1.5, NULL);
INSERT INTO parceldb.berlo (bNeve, bHelyseg, bUtca) VALUES
  (_utf8mb4'Kovács Éva', _utf8mb4'Győr', NULL), (_utf8mb4'\\\' O''Brien ô', '', 'x');
INSERT INTO parceldb.munk (xDijFt, xaKod, xhSzam, xhTol, xnNev)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
  SELECT i / 7e0, LPAD(i, 5, '0'), CONCAT(_utf8mb4'sor ő ', i, '\\'), IF(i % 2, '0000-00-00', '2001-01-01'),
         IF(i % 3, NULL, _utf8mb4'Ű') FROM n;
INSERT INTO parceldb.muvag () VALUES (); INSERT INTO parceldb.tforma () VALUES ();
INSERT INTO parceldb.varos () VALUES (); INSERT INTO parceldb.tulaj (nSzja) VALUES (123.45);
INSERT INTO parceldb.tabla () VALUES (); INSERT INTO parceldb.haszn () VALUES ();
INSERT INTO parceldb.kifiz () VALUES (); INSERT INTO parceldb.fekves () VALUES ();
)sql";

// The tables as mariadb-dump writes them (definitions, numbers), and every
// column of every row in hex, byte for byte.
std::string fingerprint(const parceldb::testing::PrivateServer& server) {
    std::string print = server.dumpParceldb();
    for (const std::string& table : kTables) {
        // Lets the server write the select list, so the print follows whatever columns a table
        // has: columns a and b give IFNULL(HEX(`a`), 'NULL'),IFNULL(HEX(`b`), 'NULL'). An empty
        // string prints as nothing and a NULL as the word NULL, which cannot be mistaken for hex
        // digits. The newline at the end of the answer is plain white space in the next statement.
        const std::string columns = server.query(
            "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', column_name, '`), ''NULL'')') ORDER BY ordinal_position) "
            "FROM information_schema.columns WHERE table_schema = 'parceldb' AND table_name = '" + table + "'");
        // CONCAT_WS skips NULL arguments, so without the IFNULL a row's NULL would vanish and its
        // later values would move up. Sorting by the joined text makes the print independent of
        // the order in which a server stores the rows; duplicate rows stay as equal lines.
        print += table + "\n" + server.query("SELECT CONCAT_WS(' ', " + columns + ") FROM parceldb." + table +
                                             " ORDER BY 1");
    }
    return print;
}

// A folder that does not exist counts as empty, so a test that expects no file passes whether or
// not the run made the folder. The order of the entries is unspecified; callers take front() after
// they have checked that there is exactly one.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::exists(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    }
    return files;
}

// GoogleTest builds a new fixture object for each test, so the restore server is static to outlast
// one test, while the folder and the database are made anew in SetUp.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left by an earlier test would break the tests that expect exactly one. This also
        // clears a plain file standing at the folder's path, and it does not mind if nothing is
        // there.
        fs::remove_all(folder_);
        // Runs with --no-backup, so the preparation itself leaves no backup; it throws if that run
        // fails, which ends the test before its body starts.
        parceldb::testing::freshDatabase();
    }
    // A server of its own for the restores, stopped after the suite.
    static parceldb::testing::PrivateServer& restoreServer() {
        // Started at the first restore, so a suite that restores nothing starts no second server.
        if (!restoreServer_) {
            restoreServer_ = std::make_unique<parceldb::testing::PrivateServer>(PARCELDB_BACKUP_TEST_DIR "/restore-server");
            restoreServer_->start();
        }
        return *restoreServer_;
    }
    static void TearDownTestSuite() {
        // Null when no test of the suite restored anything.
        if (restoreServer_) restoreServer_->stop();
        // A derived fixture shares this pointer. Once it is null again, the next suite that
        // restores something starts a server of its own instead of using the stopped one.
        restoreServer_.reset();
    }
    static inline std::unique_ptr<parceldb::testing::PrivateServer> restoreServer_;
    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "backups";
};

TEST_F(BackupTest, TheBackupRestoresEveryTableAndRowByteForByteThroughEitherClientCharacterSet) {
    sharedServer().query(kRows);
    const std::string original = fingerprint(sharedServer());

    const ProgramResult run = runAsFileKeepingLogin({"--batch", "--force", "--backup-dir=" + folder_.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<fs::path> files = filesIn(folder_);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files.front();
    // The server's line first, then the backup's, before the first progress line.
    ASSERT_TRUE(run.out.starts_with("Kiszolgáló: ")) << run.out;
    // Cuts off the first line. If there is no newline, npos + 1 wraps to 0 and the whole output
    // stays, so the comparison below fails with the full text instead of throwing.
    const std::string afterTarget = run.out.substr(run.out.find('\n') + 1);
    EXPECT_EQ(afterTarget.substr(0, afterTarget.find('\n')),
              "A táblák biztonsági mentése: " + file.string() + " (ez a bejelentkezés nem hozhat létre adatbázist a "
              "táblák félretételéhez, ezért fájlba kerültek)")
        << "the line before the first progress line";
    // The match must cover the whole name, so a leftover temporary suffix fails too. A name such
    // as parceldb-host-20240229-134501.sql fits: eight digits for the date, six for the time.
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(parceldb-[A-Za-z0-9._-]+-\d{8}-\d{6}\.sql)")))
        << file;
    // The mask keeps the nine read, write and execute bits and drops set-id and sticky bits, which
    // a folder may take from its parent. What is left must be exactly 0600 for the file and 0700
    // for the folder.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_NE(fingerprint(sharedServer()), original) << "the run has replaced the tables";

    parceldb::testing::PrivateServer& restore = restoreServer();
    // A shell command line, since the restores feed the file in with a redirection; --no-defaults
    // has to be the client's first option.
    const std::string client = "mariadb --no-defaults --user=" + shellQuoted(parceldb::testing::loginName()) +
                               " --socket=" + shellQuoted(restore.socketPath());
    // With no parceldb on the server and none named on the command line, the file has to create
    // the database and select it by itself.
    restore.query("DROP DATABASE IF EXISTS parceldb");
    commandOutput(client + " < " + shellQuoted(file.string()));
    EXPECT_EQ(fingerprint(restore), original) << "mariadb --no-defaults < FILE";

    // The opposite start: parceldb exists, empty, and is already the default database, and the
    // client announces utf8mb4. The same file has to give the same bytes.
    restore.query("DROP DATABASE parceldb; CREATE DATABASE parceldb");
    commandOutput(client + " --default-character-set=utf8mb4 parceldb < " + shellQuoted(file.string()));
    EXPECT_EQ(fingerprint(restore), original) << "mariadb --default-character-set=utf8mb4 parceldb < FILE";
}

TEST_F(BackupTest, AFreshServerGivesNoBackupAndTheSameRun) {
    // With no tables to lose, the run below needs no --force and has nothing to back up.
    sharedServer().query("DROP DATABASE parceldb");
    const ProgramResult run = runAgainstSharedServer({"--batch", "--backup-dir=" + folder_.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(filesIn(folder_).empty());
    EXPECT_EQ(run.out.find("biztonsági"), std::string::npos) << run.out;
    // Replaces the untouched tables the first run made. The whole output has to be equal, so a
    // backup folder that goes unused must not add a line either.
    const ProgramResult without = runAgainstSharedServer({"--batch", "--force", "--no-backup"});
    EXPECT_EQ(run.out, without.out);
}

TEST_F(BackupTest, ABackupThatDoesNotFitDropsNothingAndNamesTheFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tiny file system needs root";
    // The mount point has to exist, and SetUp has just removed it.
    fs::create_directories(folder_);
    // The 3000 munk rows of kRows make the backup outgrow 64 KiB; with far fewer rows it would fit
    // and the run would succeed.
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    // Unmounts on every way out of the test, a failed assertion included; otherwise the next SetUp
    // could not remove the busy folder. MNT_DETACH works even if something still has a file open
    // there.
    struct Unmount {
        const fs::path& folder;
        ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder_};
    sharedServer().query(kRows);
    const std::string before = sharedServer().dumpParceldb();

    const ProgramResult run = runAsFileKeepingLogin({"--batch", "--force", "--backup-dir=" + folder_.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("parceldb-create: A táblák biztonsági mentése nem sikerült \\(" + folder_.string() +
                            "/parceldb-[A-Za-z0-9._-]+-\\d{8}-\\d{6}\\.sql\\): No space left on device\\. "
                            "Egyetlen tábla sem törlődött\\.\n")))
        << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "only the server's line, no line of a table";
    EXPECT_TRUE(run.out.starts_with("Kiszolgáló: ")) << run.out;
    // Looked at while the small file system is still mounted, since unmount goes out of scope at
    // the end of the test.
    EXPECT_TRUE(filesIn(folder_).empty()) << "nothing half-written is left";
    EXPECT_EQ(sharedServer().dumpParceldb(), before) << "nothing was dropped";
    // No session may be left running or waiting on a table lock. This query does not count itself,
    // because its own text starts with SELECT.
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE 'LOCK%'"), "0\n");
}


// The kept copy exported to a file: what `mariadb < FILE` makes of it on an
// empty server, and what the kept database holds, table by table.
std::string keptCopyPrint(const parceldb::testing::PrivateServer& server, const std::string& database) {
    std::string print;
    for (const std::string& table : kTables) {
        const std::string qualified = "`" + database + "`.`" + table + "`";
        // SHOW CREATE TABLE gives the table's name without its database, so prints of parceldb and
        // of a kept database can be compared directly.
        const std::string created = server.query("SHOW CREATE TABLE " + qualified);
        const std::string checksum = server.query("CHECKSUM TABLE " + qualified + " EXTENDED");
        // The checksum's answer starts with the qualified name, as in parceldb.munk, a tab and the
        // number. Keeping it from the tab on leaves out the database's name, which differs between
        // the copies.
        print += created + checksum.substr(checksum.find('\t')) + "\n";
    }
    return print;
}

// Here the tables go into a kept database, and a file is written only on request. SetUp is
// inherited, so these tests also start with an empty folder and no kept database.
class KeptCopyExportTest : public BackupTest {
protected:
    // A run over the user's rows as a login that may create databases;
    // `arguments` after the usual ones. Keeps what the tables were.
    ProgramResult runOverUserRows(const std::vector<std::string>& arguments, const parceldb::testing::Variables& variables = {}) {
        sharedServer().query(kRows);
        original_ = fingerprint(sharedServer());
        originalTables_ = keptCopyPrint(sharedServer(), "parceldb");
        // Calls runProgram directly, because runAgainstSharedServer has no parameter for
        // environment variables.
        std::vector<std::string> all{"--no-defaults", "--socket=" + sharedServer().socketPath(), "--batch", "--force"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return parceldb::testing::runProgram(parceldb::testing::kProgram, all, variables);
    }
    void TearDown() override { parceldb::testing::dropKeptDatabases(); }
    std::string original_;
    // Besides original_, because fingerprint() reads parceldb alone, while this print can also be
    // taken of a kept database.
    std::string originalTables_;
};

TEST_F(KeptCopyExportTest, AGivenFolderGetsAFileThatRestoresTheKeptCopyIntoAnEmptyServer) {
    const ProgramResult run = runOverUserRows({"--backup-dir=" + folder_.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> kept = parceldb::testing::keptDatabases();
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<fs::path> files = filesIn(folder_);
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files.front();
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(parceldb-[A-Za-z0-9._-]+-\d{8}-\d{6}\.sql)")))
        << file;
    // The kept database's line before the progress lines, the file's after them.
    const std::size_t keptLine = run.out.find("A táblák félretéve ebbe az adatbázisba: " + kept[0] + "\n");
    // The leading newline ties the match to the start of a line, so it cannot be found in the
    // middle of another message.
    const std::size_t fileLine = run.out.find("\nA táblák biztonsági mentése: " + file.string() + "\n");
    ASSERT_NE(keptLine, std::string::npos) << run.out;
    ASSERT_NE(fileLine, std::string::npos) << run.out;
    EXPECT_LT(keptLine, fileLine);

    parceldb::testing::PrivateServer& restore = restoreServer();
    restore.query("DROP DATABASE IF EXISTS parceldb");
    commandOutput("mariadb --no-defaults --user=" + shellQuoted(parceldb::testing::loginName()) +
                  " --socket=" + shellQuoted(restore.socketPath()) + " < " + shellQuoted(file.string()));
    // Three states have to agree: the restored file, the kept database and the tables before the
    // run. Definitions and checksums are compared first, then the row bytes.
    EXPECT_EQ(keptCopyPrint(restore, "parceldb"), keptCopyPrint(sharedServer(), kept[0]));
    EXPECT_EQ(keptCopyPrint(restore, "parceldb"), originalTables_);
    EXPECT_EQ(fingerprint(restore), original_) << "every row byte for byte";
}

TEST_F(KeptCopyExportTest, TheDefaultFolderGetsNoFileWhenTheTablesAreKeptInADatabase) {
    const fs::path data = fs::path(PARCELDB_BACKUP_TEST_DIR) / "data-home";
    fs::remove_all(data);
    // Points the default data folder into the test directory, so the run cannot touch the real one
    // of whoever runs the tests.
    const ProgramResult run = runOverUserRows({}, {{"XDG_DATA_HOME", data.string()}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(parceldb::testing::keptDatabases().size(), 1u);
    EXPECT_TRUE(filesIn(data / "parceldb-create" / "backups").empty());
    EXPECT_EQ(run.out.find("biztonsági mentése"), std::string::npos) << run.out;
}

TEST_F(KeptCopyExportTest, AFailedExportLeavesTheNewTablesAndTheKeptCopyWholeAndSaysWhy) {
    fs::create_directories(folder_.parent_path());
    // A plain file where the folder should be makes creating anything below it fail with ENOTDIR,
    // for root as well, which permission bits would not do. The temporary stream closes at the end
    // of the statement, before the run starts.
    std::ofstream(folder_) << "not a folder\n";
    const ProgramResult run = runOverUserRows({"--backup-dir=" + folder_.string()});
    fs::remove(folder_);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> kept = parceldb::testing::keptDatabases();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_search(
        run.err, std::regex("^parceldb-create: A félretett táblák fájlba mentése nem sikerült \\(" + folder_.string() +
                            "/parceldb-[^)]+\\.sql\\): Not a directory\\. Az új táblák elkészültek; a régiek megvannak "
                            "a „" + kept[0] + "” adatbázisban\\.\n$")))
        << run.err;
    // "Félig" means half: the message must not suggest that the tables were left half done.
    EXPECT_EQ(run.err.find("félig"), std::string::npos) << run.err;

    EXPECT_EQ(keptCopyPrint(sharedServer(), kept[0]), originalTables_) << "the kept copy is whole";
    // Both the kept copy and this dump have to be read before freshDatabase(), which drops the
    // kept databases and remakes the tables.
    const std::string madeByTheRun = sharedServer().dumpParceldb();
    parceldb::testing::freshDatabase();
    EXPECT_EQ(madeByTheRun, sharedServer().dumpParceldb()) << "the new tables were made";
}

}  // namespace
