// The run that keeps the tables, statement by statement on the real server:
// the write locks are taken after the grant, the database and USE. Moved
// into a kept database, the tables are locked from the last look until
// those with triggers have moved; the others follow in one RENAME TABLE,
// and the drops without locks; kept in a file (a login
// that may not create a database), they are locked from the backup through
// the eleven drops, and the locks are given back before the tables are made.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "backup_support.h"
#include "connection/connection.h"
#include "connection/query.h"
#include "creation/backup.h"
#include "creation/creation_run.h"
#include "recording_progress.h"
#include "support/other_session.h"

namespace {

namespace fs = std::filesystem;
using parceldb::testing::sharedServer;

class RecordingExecutor : public parceldb::ForwardingExecutor {
public:
    using ForwardingExecutor::ForwardingExecutor;
    void execute(parceldb::Statement lines) override {
        record(lines);
        inner_.execute(lines);
    }
    std::optional<std::string> selectValue(parceldb::Statement lines) override {
        record(lines);
        return inner_.selectValue(lines);
    }
    void selectRows(parceldb::Statement lines, const parceldb::RowHandler& eachRow) override {
        record(lines);
        inner_.selectRows(lines, eachRow);
    }
    std::vector<std::string> sent;

private:
    void record(parceldb::Statement lines) { sent.emplace_back(lines.front()); }
};

// One connection to the shared server, named by its socket, as a window
// keeps it; as the given login, or this process's.
struct ServerSession {
    static parceldb::ConnectionOptions options(std::optional<std::string> user, std::optional<std::string> password) {
        parceldb::ConnectionOptions options;
        options.socket = sharedServer().socketPath();
        options.user = std::move(user);
        options.password = std::move(password);
        return options;
    }
    explicit ServerSession(std::optional<std::string> user = std::nullopt,
                           std::optional<std::string> password = std::nullopt)
        : connection{parceldb::defaultClientLibraryNames(), options(std::move(user), std::move(password))} {}
    parceldb::Connection connection;
    parceldb::Query query{connection};
};

class RunLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        parceldb::testing::freshDatabase();
    }
    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "lock-backups";
    const parceldb::BackupOptions backup_{folder_.string()};
};

bool isDrop(const std::string& statement) { return statement.starts_with("drop table "); }

TEST_F(RunLocksTest, TheTablesAreMovedUnderTheirWriteLocksAndDroppedWithoutThem) {
    sharedServer().query("DROP TABLE parceldb.haszn");  // a missing table has its stand-in
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");  // the user's row: the tables are kept
    sharedServer().query("CREATE TRIGGER parceldb.munk_jel BEFORE INSERT ON parceldb.munk FOR EACH ROW "
                         "SET NEW.xjel = UPPER(NEW.xjel)");
    ServerSession session;
    RecordingExecutor recording(session.query);
    RecordingProgress progress;
    parceldb::runCreation(recording, progress, {}, backup_);
    const std::vector<std::string>& sent = recording.sent;

    ASSERT_FALSE(progress.events.empty());
    const std::string keptLine = "backup A táblák félretéve ebbe az adatbázisba: ";
    ASSERT_TRUE(progress.events.front().starts_with(keptLine)) << progress.events.front();
    const std::string kept = progress.events.front().substr(keptLine.size());
    const auto firstDrop = std::find_if(sent.begin(), sent.end(), isDrop);
    const auto unlock = std::find(std::make_reverse_iterator(firstDrop), sent.rend(), "UNLOCK TABLES").base() - 1;
    const auto lastLock = std::find_if(std::make_reverse_iterator(unlock), sent.rend(), [](const std::string& s) {
                              return s.starts_with("LOCK TABLES ");
                          }).base() - 1;
    EXPECT_TRUE(lastLock->ends_with("`parceldb`.`munk` WRITE NOWAIT")) << *lastLock;
    // The table with a trigger moves under the locks, its trigger dropped first.
    std::vector<std::string> underLocks;
    for (auto statement = lastLock + 1; statement != unlock; ++statement) {
        if (statement->starts_with("ALTER TABLE ")) {
            underLocks.push_back(*statement);
            continue;
        }
        EXPECT_TRUE(statement->starts_with("SELECT ") || statement->starts_with("(SELECT ") ||
                    statement->starts_with("SET SESSION character_set_") ||
                    statement->starts_with("EXECUTE IMMEDIATE ") ||
                    *statement == "CREATE TEMPORARY TABLE `parceldb`.`haszn` (`standIn` int)")
            << "nothing but reads, the trigger's drop and the move under the locks: " << *statement;
    }
    EXPECT_EQ(underLocks, std::vector<std::string>{"ALTER TABLE `parceldb`.`munk` RENAME `" + kept + "`.`munk`"});
    // The others at once, right after the locks.
    std::string rename;
    for (const char* table : {"alresz", "berlo", "muvag", "tforma", "varos", "tulaj", "tabla", "kifiz", "fekves"}) {
        rename += std::string(rename.empty() ? "RENAME TABLE " : ", ") + "`parceldb`.`" + table + "` TO `" + kept +
                  "`.`" + table + "`";
    }
    EXPECT_EQ(*(unlock + 1), rename);
    for (auto statement = unlock + 1; statement != sent.end(); ++statement) {
        EXPECT_FALSE(statement->starts_with("LOCK TABLES") || *statement == "UNLOCK TABLES") << *statement;
    }
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'parceldb'"),
              "11\n");
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM `" + kept + "`.munk WHERE xjel = 'u'"), "1\n");
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + kept +
                                   "' AND EVENT_OBJECT_TABLE = 'munk'"),
              "1\n");
}

// As on a Galera node, where no table lock is taken: the triggers are
// dropped, every table moves in one RENAME TABLE, and the triggers are made
// again on the kept tables.
TEST_F(RunLocksTest, WithoutTableLocksAllTablesMoveInOneRenameWithTheirTriggers) {
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u'); "
                         "CREATE TRIGGER parceldb.munk_jel BEFORE INSERT ON parceldb.munk FOR EACH ROW "
                         "SET NEW.xjel = UPPER(NEW.xjel)");
    ServerSession session;
    RecordingExecutor recording(session.query);
    RecordingProgress waits;
    std::optional<parceldb::KeptTables> kept;
    {
        parceldb::BackupBeforeDrops keeping(recording, {folder_.string(), true});
        kept = keeping.lockAndKeep(waits);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->way, parceldb::KeptTables::Way::Database);
    EXPECT_EQ(std::count_if(recording.sent.begin(), recording.sent.end(),
                            [](const std::string& s) { return s.starts_with("LOCK TABLES") || s.starts_with("ALTER"); }),
              0);
    EXPECT_EQ(std::count_if(recording.sent.begin(), recording.sent.end(),
                            [](const std::string& s) { return s.starts_with("RENAME TABLE `parceldb`.`alresz`"); }),
              1);
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'parceldb'"),
              "0\n");
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '" +
                                   kept->where + "'"),
              "11\n");
    EXPECT_EQ(sharedServer().query("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                                   kept->where + "'"),
              "munk_jel\n");
    // The session reads as the connection does again, in parceldb.
    const std::array<std::string_view, 1> settings{"SELECT CONCAT_WS(' ', @@character_set_client, @@character_set_results, "
                                                   "@@sql_mode = '', DATABASE())"};
    EXPECT_EQ(session.query.selectValue(settings), "cp1250 cp1250 1 parceldb");
}

TEST_F(RunLocksTest, KeptInAFileTheTablesStayWriteLockedFromTheBackupThroughTheirDrops) {
    sharedServer().query("DROP TABLE parceldb.haszn");  // a missing table has its stand-in
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");  // the user's row: a backup is due
    parceldb::testing::runAsFileKeepingLogin({"--version"});  // makes the login
    ServerSession session("parceldb_fajl", "Fajl1");
    RecordingExecutor recording(session.query);
    RecordingProgress progress;
    parceldb::runCreation(recording, progress, {}, backup_);
    const std::vector<std::string>& sent = recording.sent;

    const auto firstDrop = std::find_if(sent.begin(), sent.end(), isDrop);
    const auto afterDrops = std::find_if_not(firstDrop, sent.end(), isDrop);
    ASSERT_EQ(afterDrops - firstDrop, 11) << "the eleven drops follow one another";
    EXPECT_EQ(*afterDrops, "UNLOCK TABLES");
    EXPECT_EQ(*(afterDrops + 1), " USE parceldb ");

    const auto lastLock = std::find_if(std::make_reverse_iterator(firstDrop), sent.rend(), [](const std::string& s) {
                              return s.starts_with("LOCK TABLES ");
                          }).base() - 1;
    EXPECT_EQ(*lastLock, "LOCK TABLES `parceldb`.`alresz` WRITE, `parceldb`.`berlo` WRITE, `parceldb`.`muvag` WRITE, "
                         "`parceldb`.`tforma` WRITE, `parceldb`.`varos` WRITE, `parceldb`.`tulaj` WRITE, "
                         "`parceldb`.`tabla` WRITE, `parceldb`.`kifiz` WRITE, `parceldb`.`fekves` WRITE, "
                         "`parceldb`.`munk` WRITE NOWAIT");
    // Locked once to look, given back to try making a kept database, and locked again to keep.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("LOCK TABLES "); }),
              2)
        << "with no table held elsewhere, one statement locks them all";
    for (auto statement = lastLock + 1; statement != firstDrop; ++statement) {
        EXPECT_TRUE(statement->starts_with("SELECT ") || statement->starts_with("(SELECT ") ||
                    statement->starts_with("SHOW ") ||
                    statement->starts_with("SET SESSION character_set_") ||
                    *statement == "CREATE TEMPORARY TABLE `parceldb`.`haszn` (`standIn` int)")
            << "nothing but reads between the lock and the drops: " << *statement;
    }
    const auto firstLock = std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s.starts_with("LOCK"); });
    for (const char* before : {"GRANT ALL ON ", "CREATE DATABASE ", " USE parceldb "}) {
        EXPECT_NE(std::find_if(sent.begin(), firstLock, [&](const std::string& s) { return s.starts_with(before); }),
                  firstLock)
            << before << " comes before the locks";
    }
    ASSERT_EQ(progress.events.size(), kCompleteRunEvents.size() + 1);
    EXPECT_TRUE(progress.events.front().starts_with("backup A táblák biztonsági mentése: " + folder_.string() + "/"));
    EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'parceldb'"),
              "11\n");
}

TEST_F(RunLocksTest, ATableAnotherSessionHoldsIsNamedAndNothingIsDroppedOrLeftLocked) {
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");  // the user's row: a backup is due
    const std::string before = sharedServer().dumpParceldb();
    ServerSession session;
    RecordingProgress progress;
    std::string error;
    {
        parceldb::testing::OtherSession holder(sharedServer().clientCommand(), "LOCK TABLES parceldb.tabla READ");
        try {
            parceldb::runCreation(session.query, progress, {}, backup_);
        } catch (const parceldb::DatabaseError& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "A(z) „tabla” táblát egy másik program zárolja. Zárja be azt a programot, majd kattintson ismét "
                     "a „Létrehoz” gombra.\nSQL Error: Lock wait timeout exceeded; try restarting transaction");
    EXPECT_TRUE(progress.events.empty());
    EXPECT_FALSE(fs::exists(folder_) && !fs::is_empty(folder_)) << "no backup was written";
    EXPECT_EQ(sharedServer().dumpParceldb(), before) << "nothing was dropped";

    // The same session goes on: it holds no table lock and no stand-in.
    RecordingProgress next;
    parceldb::runCreation(session.query, next, {}, backup_);
    ASSERT_FALSE(next.events.empty());
    const std::string keptLine = "backup A táblák félretéve ebbe az adatbázisba: ";
    ASSERT_TRUE(next.events.front().starts_with(keptLine));
    sharedServer().query("DROP DATABASE `" + next.events.front().substr(keptLine.size()) + "`");
}

}  // namespace
