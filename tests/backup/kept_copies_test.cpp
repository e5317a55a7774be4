// A run over tables that hold the user's data moves them into a kept
// database of its own: each kept table equals the one it was, by its
// definition, triggers, checksum, counter and every value; parceldb gets
// fresh tables. What a move cannot take is refused with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "backup_support.h"
#include "creation/kept_copies.h"

namespace {

using parceldb::testing::ProgramResult;
using parceldb::testing::runAgainstSharedServer;
using parceldb::testing::dropKeptDatabases;
using parceldb::testing::keptDatabases;
using parceldb::testing::sharedServer;

// Everything about `table` of `database` that a move must keep, with the
// database's name taken out where the server writes it.
std::string fingerprint(const std::string& database, const std::string& table) {
    // Serves both information_schema.TABLES and COLUMNS, which share these two column names; the
    // trigger queries need others.
    const std::string where = "TABLE_SCHEMA = '" + database + "' AND TABLE_NAME = '" + table + "'";
    // One answer with two fields parted by a tab: the select list for the table's columns, NULLs
    // made visible, and the table's type, which decides below how its rows can be read.
    const std::string shape = sharedServer().query(
        "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', COLUMN_NAME, '`), ''NULL'')') ORDER BY ORDINAL_POSITION), "
        "(SELECT TABLE_TYPE FROM information_schema.TABLES WHERE " + where + ") "
        "FROM information_schema.COLUMNS WHERE " + where);
    const std::string columns = shape.substr(0, shape.find('\t'));
    // Keeps the newline at the end of the answer, which is why the type is compared with
    // "SEQUENCE\n" and "SYSTEM VERSIONED\n".
    const std::string type = shape.substr(shape.find('\t') + 1);
    const std::string qualified = "`" + database + "`.`" + table + "`";
    // A sequence gets no checksum. A system-versioned table is read with FOR SYSTEM_TIME ALL, as a
    // plain SELECT would miss its history: the kifiz case ends with a DELETE and would look empty.
    // Trigger bodies are printed in hex, so that line breaks and accented letters in them are
    // compared byte for byte.
    std::string print = sharedServer().query(
        "SHOW CREATE TABLE " + qualified + "; "
        "SELECT TRIGGER_NAME, EVENT_MANIPULATION, ACTION_TIMING, ACTION_ORDER, HEX(ACTION_STATEMENT), DEFINER, "
        "SQL_MODE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION, DATABASE_COLLATION FROM information_schema.TRIGGERS "
        "WHERE EVENT_OBJECT_SCHEMA = '" + database + "' AND EVENT_OBJECT_TABLE = '" + table + "' ORDER BY 1; "
        "SELECT AUTO_INCREMENT, ENGINE, ROW_FORMAT, TABLE_COLLATION, CREATE_OPTIONS, TABLE_COMMENT "
        "FROM information_schema.TABLES WHERE " + where + "; " +
        (type == "SEQUENCE\n" ? "" : "CHECKSUM TABLE " + qualified + " EXTENDED; ") +
        "SELECT CONCAT_WS(' ', " + columns + ") FROM " + qualified +
        (type == "SYSTEM VERSIONED\n" ? " FOR SYSTEM_TIME ALL" : "") + " ORDER BY 1");
    // The names alone, one to a line, because SHOW CREATE TRIGGER takes one trigger at a time.
    const std::string triggers = sharedServer().query(
        "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = '" + database +
        "' AND EVENT_OBJECT_TABLE = '" + table + "' ORDER BY 1");
    // Relies on a newline after each name, the last included; a table without triggers gives an
    // empty answer and no pass.
    for (std::size_t at = 0; at < triggers.size();) {
        const std::size_t end = triggers.find('\n', at);
        // Without the time it was made, and without the database its names
        // were qualified with: a kept trigger names no database.
        const std::string shown = sharedServer().query("SHOW CREATE TRIGGER `" + database + "`.`" +
                                                       triggers.substr(at, end - at) + "`");
        // The last tab stands before the creation time, which a move may change. A trigger made as
        // `parceldb`.haszn_2 is kept without the qualifier, so it has to go from both prints for
        // them to be equal.
        print += parceldb::withoutDatabaseQualifiers(shown.substr(0, shown.rfind('\t')));
        at = end + 1;
    }
    // Turns `parceldb`.`munk` and `parceldb_kept_20240229_134501`.`munk` both into DB.`munk`. The
    // dot is part of the pattern, so the shorter name does not match inside the longer one.
    const std::regex named("`?" + database + "`?\\.");
    return std::regex_replace(print, named, "DB.");
}

// One kind of table that is hard to move without loss. `make` has to create `table` again, since
// the test drops it first; it may replace other tables too, as the foreign key case does with
// berlo.
struct Case {
    std::string name;
    std::string table;   // one of the eleven
    std::string make;    // run in parceldb, in utf8mb4, after the table is dropped
};

// The restore test takes the case with the triggers as kCases[9], so a new case belongs at the end
// or that index has to change with it.
const std::vector<Case> kCases{
    {"generated and invisible columns", "munk",
     "CREATE TABLE munk (id INT PRIMARY KEY AUTO_INCREMENT, a INT, b INT AS (a * 2) VIRTUAL, "
     "c INT AS (a + 1) STORED, d INT INVISIBLE DEFAULT 7) AUTO_INCREMENT=50; "
     "INSERT INTO munk (a) VALUES (1), (2), (NULL)"},
    {"spatial, JSON, ENUM, SET, BIT, DECIMAL(65,30), per-column collations, binary", "varos",
     "CREATE TABLE varos (g POINT NOT NULL, j JSON, e ENUM('a', 'ő', '😀'), s SET('x', 'y'), b BIT(13), "
     "d DECIMAL(65,30), l VARCHAR(20) COLLATE latin2_hungarian_ci, u VARCHAR(20) COLLATE utf8mb4_bin, v VARBINARY(8), "
     "SPATIAL KEY (g)) ENGINE=InnoDB COMMENT 'a táblám'; "
     "INSERT INTO varos VALUES (POINT(1, 2), '{\"k\": [1, 2]}', '😀', 'x,y', b'1010101010101', "
     "'-12345678901234567890123456789012345.123456789012345678901234567890', 'Árvíz', 'ő', X'00FF10'), "
     "(POINT(-1.5, 0), NULL, NULL, '', NULL, NULL, NULL, NULL, '')"},
    {"MyISAM with FULLTEXT and table options", "berlo",
     "CREATE TABLE berlo (id INT PRIMARY KEY, t TEXT, FULLTEXT KEY (t)) ENGINE=MyISAM CHECKSUM=1 "
     "PACK_KEYS=1 COMMENT 'x'; INSERT INTO berlo VALUES (1, 'alma körte'), (2, NULL)"},
    {"Aria", "muvag", "CREATE TABLE muvag (id INT, t VARCHAR(9)) ENGINE=Aria; INSERT INTO muvag VALUES (1, 'a')"},
    {"MEMORY", "tforma", "CREATE TABLE tforma (id INT, t VARCHAR(9)) ENGINE=MEMORY; INSERT INTO tforma VALUES (3, 'm')"},
    {"CSV", "tulaj", "CREATE TABLE tulaj (id INT NOT NULL, t VARCHAR(9) NOT NULL) ENGINE=CSV; "
                     "INSERT INTO tulaj VALUES (1, 'c,s\"v')"},
    {"partitioned", "tabla",
     "CREATE TABLE tabla (id INT PRIMARY KEY) PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN (10), "
     "PARTITION p1 VALUES LESS THAN MAXVALUE); INSERT INTO tabla VALUES (1), (20)"},
    {"system-versioned with history", "kifiz",
     "CREATE TABLE kifiz (id INT PRIMARY KEY, v INT) WITH SYSTEM VERSIONING; INSERT INTO kifiz VALUES (1, 1); "
     "UPDATE kifiz SET v = 2; DELETE FROM kifiz"},
    {"SEQUENCE", "fekves", "CREATE SEQUENCE fekves START WITH 100 INCREMENT BY 5; SELECT NEXTVAL(fekves)"},
    {"triggers: a body ending in comments, latin2, sql_mode, order, qualified names", "haszn",
     "CREATE TABLE haszn (id INT, t VARCHAR(20) CHARACTER SET latin2); "
     "EXECUTE IMMEDIATE 'CREATE TRIGGER haszn_1 BEFORE INSERT ON haszn FOR EACH ROW "
     "SET NEW.t = CONCAT(NEW.t, ''ő'') # vége'; "
     "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'; "
     "EXECUTE IMMEDIATE 'CREATE TRIGGER /* első */ `parceldb`.haszn_2 BEFORE INSERT ON `parceldb` . `haszn` "
     "FOR EACH ROW SET NEW.id = NEW.id + 1 -- vége\n-- '; "
     "SET SESSION sql_mode = DEFAULT; SET NAMES latin2; "
     "CREATE TRIGGER haszn_3 AFTER DELETE ON haszn FOR EACH ROW SET @torolt = CONCAT('x', OLD.t); "
     "SET NAMES utf8mb4; INSERT INTO haszn VALUES (1, 'a')"},
    {"foreign key to another of the eleven", "alresz",
     "CREATE TABLE alresz (id INT PRIMARY KEY) ENGINE=InnoDB; INSERT INTO alresz VALUES (1); "
     "DROP TABLE IF EXISTS berlo; CREATE TABLE berlo (id INT, a INT, FOREIGN KEY (a) REFERENCES alresz (id)) "
     "ENGINE=InnoDB; INSERT INTO berlo VALUES (5, 1)"},
};

// TearDown goes by the name pattern and not by the program's mark, so it also removes the
// look-alike databases that tests create by hand.
class KeptCopiesTest : public ::testing::Test {
protected:
    void SetUp() override { parceldb::testing::freshDatabase(); }
    void TearDown() override { dropKeptDatabases(); }
};

TEST_F(KeptCopiesTest, EachKindOfTableIsKeptExactlyAndTheDatabaseIsMadeAfresh) {
    // Taken once, before the first case: whatever the tables were, a run must leave parceldb in
    // this state.
    const std::string fresh = sharedServer().dumpParceldb();
    for (const Case& kind : kCases) {
        SCOPED_TRACE(kind.name);
        // Drops the copy that the previous case left, so that exactly one can be expected below,
        // and puts back the tables that case replaced.
        parceldb::testing::freshDatabase();
        sharedServer().query("SET NAMES utf8mb4; USE parceldb; SET SESSION sql_mode = ''; DROP TABLE " + kind.table +
                             "; " + kind.make);
        const std::vector<std::string> tables{"alresz", "berlo", "muvag", "tforma", "varos", "tulaj",
                                              "tabla",  "haszn", "kifiz", "fekves", "munk"};
        std::vector<std::string> before;
        // All eleven are printed, not just the special one, because the run moves the whole set.
        for (const std::string& table : tables) before.push_back(fingerprint("parceldb", table));

        const ProgramResult run = runAgainstSharedServer({"--batch", "--force"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> kept = keptDatabases();
        // Fatal, as kept[0] is used from here on.
        ASSERT_EQ(kept.size(), 1u);
        // The name carries date and time, as in parceldb_kept_20240229_134501, so sorting by name
        // is sorting by age.
        EXPECT_TRUE(std::regex_match(kept[0], std::regex(R"(parceldb_kept_\d{8}_\d{6})"))) << kept[0];
        EXPECT_NE(run.out.find("\nA táblák félretéve ebbe az adatbázisba: " + kept[0] + "\n"), std::string::npos)
            << run.out;
        for (std::size_t at = 0; at < tables.size(); ++at) {
            // By position: before[at] belongs to tables[at].
            EXPECT_EQ(fingerprint(kept[0], tables[at]), before[at]) << tables[at];
        }
        EXPECT_EQ(sharedServer().dumpParceldb(), fresh) << "parceldb as a run makes it";
        // The comment is the program's mark on its own copies. Listing, dropping and restoring go
        // by it, as the tests below show with databases that have a fitting name and another
        // comment.
        EXPECT_EQ(sharedServer().query("SELECT SCHEMA_COMMENT LIKE 'parceldb-create kept copy;%' "
                                       "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + kept[0] + "'"),
                  "1\n");
    }
}

TEST_F(KeptCopiesTest, WhatAMoveCannotTakeIsRefusedWithNothingChanged) {
    // In the MERGE case the table alap has to exist before munk, which names it in its UNION.
    const struct {
        std::string name;
        std::string make;
        std::string refusal;
    } cases[] = {
        {"view", "DROP TABLE munk; CREATE VIEW munk AS SELECT 1 AS x",
         "a(z) „munk” nem tábla, hanem nézet (VIEW): a helyére nem készülhet tábla, és a program nem tudja "
         "félretenni. Nevezze át vagy törölje a nézetet. Semmi sem változott; a táblák érintetlenek.\n"},
        {"MERGE table", "CREATE TABLE alap (xjel CHAR(1)) ENGINE=MyISAM; DROP TABLE munk; "
                        "CREATE TABLE munk (xjel CHAR(1)) ENGINE=MERGE UNION=(alap); INSERT INTO alap VALUES ('u')",
         "a(z) „munk” tábla MERGE tábla: a sorai más táblákban vannak, ezért a program nem tudja pontosan "
         "félretenni. Nevezze át vagy törölje. Semmi sem változott; a táblák érintetlenek.\n"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        parceldb::testing::freshDatabase();
        // The row in varos gives the run something to keep; tables just as a run leaves them would
        // not be moved at all. It is also data whose loss the dump comparison below would show.
        sharedServer().query("USE parceldb; DROP TABLE IF EXISTS alap; INSERT INTO varos (vKod) VALUES ('x'); " +
                             refused.make);
        const std::string before = sharedServer().dumpParceldb();
        const ProgramResult run = runAgainstSharedServer({"--batch", "--force"});
        EXPECT_EQ(run.status, 1);
        // Searched for, not compared whole, so what the program writes before the refusal is left
        // open.
        EXPECT_NE(run.err.find(refused.refusal), std::string::npos) << run.err;
        EXPECT_EQ(sharedServer().dumpParceldb(), before);
        // The refusal has to come before a kept database is made, or an empty one would be left
        // behind.
        EXPECT_TRUE(keptDatabases().empty());
        // Clears munk as a table or as a view, along with alap, which is not one of the eleven,
        // before the next case starts from a fresh database.
        sharedServer().query("USE parceldb; DROP TABLE IF EXISTS munk, alap; DROP VIEW IF EXISTS munk");
    }
}

TEST_F(KeptCopiesTest, KeptCopiesAreListedAndOnlyTheyAreRemoved) {
    // Nothing to list is a normal answer with status 0, not an error.
    const ProgramResult none = runAgainstSharedServer({"--list-kept"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "Nincs félretett példány.\n");

    // Besides the user's rows, a database whose name fits the pattern but whose comment is not the
    // program's mark.
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u'), ('v'); "
                         "CREATE DATABASE parceldb_kept_sajat COMMENT 'nem a programé'");
    ASSERT_EQ(runAgainstSharedServer({"--batch", "--force"}).status, 0);
    std::vector<std::string> kept = keptDatabases();
    // keptDatabases() goes by the name alone, so the look-alike has to be taken out before the
    // program's own copy is counted.
    std::erase(kept, "parceldb_kept_sajat");
    ASSERT_EQ(kept.size(), 1u);
    const ProgramResult listed = runAgainstSharedServer({"--list-kept"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The match covers the whole output, and .* does not cross a line break, so a second line for
    // the look-alike would fail. "munk 2 sor" shows that the two rows inserted above were counted
    // in the copy.
    EXPECT_TRUE(std::regex_match(
        listed.out, std::regex(kept[0] + R"(: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, )" + parceldb::testing::loginName() +
                                         R"(@localhost; alresz 1 sor, .*)"
                                         R"(munk 2 sor, .*; \d+\.\d MiB\n)")))
        << listed.out;

    // One name that fits the pattern but has no mark, and one system database: neither may be
    // dropped by this option.
    for (const std::string& other : {std::string("parceldb_kept_sajat"), std::string("mysql")}) {
        const ProgramResult refused = runAgainstSharedServer({"--drop-kept=" + other});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "parceldb-create: „" + other + "” nem a program félretett példánya (nincs ilyen nevű, a "
                               "program jelével ellátott adatbázis); semmi sem törlődött.\n");
    }
    // The refusals took nothing: the program's copy and the look-alike are both still there.
    EXPECT_EQ(keptDatabases().size(), 2u);
    const ProgramResult dropped = runAgainstSharedServer({"--drop-kept=" + kept[0]});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_EQ(dropped.out, "Törölve: " + kept[0] + "\n");
    EXPECT_EQ(keptDatabases(), std::vector<std::string>{"parceldb_kept_sajat"});
}

TEST_F(KeptCopiesTest, TablesAsARunLeavesThemAreNotKept) {
    // Without --force, unlike the runs over user rows: untouched tables are replaced without it
    // and without a copy.
    const ProgramResult run = runAgainstSharedServer({"--batch"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(keptDatabases().empty());
    EXPECT_EQ(run.out.find("félretéve"), std::string::npos) << run.out;
}

const std::vector<std::string> kEleven{"alresz", "berlo", "muvag", "tforma", "varos", "tulaj",
                                       "tabla",  "haszn", "kifiz", "fekves", "munk"};

// Position i is the table kEleven[i], so two of these lists compare a whole database table by
// table, and a failure shows which print differs.
std::vector<std::string> fingerprints(const std::string& database) {
    std::vector<std::string> prints;
    for (const std::string& table : kEleven) prints.push_back(fingerprint(database, table));
    return prints;
}

// The kept databases that the earlier list did not hold.
std::vector<std::string> newKept(const std::vector<std::string>& before) {
    // Keeps the order by name. An empty result means that the run kept nothing, even if it removed
    // an older copy.
    std::vector<std::string> added;
    for (const std::string& name : keptDatabases()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    return added;
}

TEST_F(KeptCopiesTest, ARestoreGivesBackWhatWasKeptAndASecondUndoesIt) {
    // The triggers are the hard part of a move there and back, so haszn takes its form from that
    // case; the rows in munk are plain data beside it.
    sharedServer().query("SET NAMES utf8mb4; USE parceldb; SET SESSION sql_mode = ''; DROP TABLE haszn; " +
                         kCases[9].make + "; INSERT INTO munk (xjel) VALUES ('u'), ('v')");
    const std::vector<std::string> users = fingerprints("parceldb");
    ASSERT_EQ(runAgainstSharedServer({"--batch", "--force"}).status, 0);
    const std::vector<std::string> first = keptDatabases();
    ASSERT_EQ(first.size(), 1u);
    // Makes the fresh tables differ from what a run leaves, so the restore has to keep them too
    // instead of just replacing them.
    sharedServer().query("INSERT INTO parceldb.varos (vKod) VALUES ('uj')");
    const std::vector<std::string> later = fingerprints("parceldb");

    // No copy is named; there is just one here to take.
    const ProgramResult restored = runAgainstSharedServer({"--restore", "--force"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    // Found by difference, because the restore adds one kept database and removes another, which
    // leaves the number at one.
    const std::vector<std::string> second = newKept(first);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(restored.out.find("A „parceldb” addigi táblái félretéve ebbe az adatbázisba: " + second[0] +
                                "\nVisszakerültek a(z) „" + first[0] + "” példány táblái: "),
              std::string::npos)
        << restored.out;
    EXPECT_EQ(fingerprints("parceldb"), users);
    // The restore is a swap: what stood in parceldb, the row 'uj' included, is now the kept copy.
    EXPECT_EQ(fingerprints(second[0]), later);
    EXPECT_EQ(keptDatabases(), second) << "the copy that came back, left empty, is gone";

    // Names the copy this time. Swapping again has to give back exactly the state before the first
    // restore.
    const ProgramResult undone = runAgainstSharedServer({"--restore=" + second[0], "--force"});
    ASSERT_EQ(undone.status, 0) << undone.err;
    const std::vector<std::string> third = newKept(second);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(fingerprints("parceldb"), later);
    EXPECT_EQ(fingerprints(third[0]), users);
    // Again one copy: the one just restored from has gone and the swapped-out tables took its
    // place.
    EXPECT_EQ(keptDatabases(), third);
}

TEST_F(KeptCopiesTest, ARestoreOfWhatIsNotAKeptCopyIsRefusedWithNothingChanged) {
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");
    // The braces stand for the name given on the command line and are filled in by the loop below.
    const std::string notCopy = "„{}” nem a program félretett példánya (nincs ilyen nevű, a program jelével "
                                "ellátott adatbázis); semmi sem változott.";
    // withCopy tells whether a real copy exists. The first case has none, and the look-alike must
    // not pass for one; in the others a copy is there that the program must not fall back on.
    const struct {
        std::vector<std::string> arguments;
        bool withCopy;
        std::string refusal;
    } cases[] = {
        {{"--restore", "--force"}, false, "nincs félretett példány ezen a kiszolgálón; semmi sem változott."},
        {{"--restore=parceldb_kept_sajat", "--force"}, true, notCopy},
        {{"--restore=nincs_ilyen", "--force"}, true, notCopy},
        {{"--restore"}, true, "Terminál nélkül ehhez a --force kapcsoló kell; a visszaállítás elmaradt."},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.arguments[0] + (refused.withCopy ? " with a copy" : ""));
        // Also drops the look-alike from the previous case, without which the CREATE DATABASE
        // below would fail the second time.
        parceldb::testing::freshDatabase();
        sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u'); "
                             "CREATE DATABASE parceldb_kept_sajat COMMENT 'nem a programé'; "
                             "CREATE TABLE parceldb_kept_sajat.munk (xjel CHAR(1))");
        if (refused.withCopy) {
            // This run moves the tables into a marked copy; the row added after it gives parceldb
            // something that a wrongly started restore would change.
            ASSERT_EQ(runAgainstSharedServer({"--batch", "--force"}).status, 0);
            sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('w')");
        }
        const std::string before = sharedServer().dumpParceldb();
        const std::vector<std::string> kept = keptDatabases();
        const ProgramResult run = runAgainstSharedServer(refused.arguments);
        EXPECT_EQ(run.status, 1);
        std::string expected = refused.refusal;
        if (const std::size_t at = expected.find("{}"); at != std::string::npos) {
            // "--restore=" is 10 characters long, so "--restore=nincs_ilyen" leaves "nincs_ilyen".
            // The plain "--restore" is shorter, and substr would throw on it, but its message has
            // no braces and does not get here.
            expected.replace(at, 2, refused.arguments[0].substr(std::string_view("--restore=").size()));
        }
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_EQ(sharedServer().dumpParceldb(), before);
        EXPECT_EQ(keptDatabases(), kept);
    }
}

TEST_F(KeptCopiesTest, KeepCopiesRemovesOnlyTheOldestMarkedCopiesBeyondIt) {
    // Sorts before any real date, so if age were judged by name alone, this one would be the first
    // to go.
    sharedServer().query("CREATE DATABASE parceldb_kept_00000000_000000 COMMENT 'nem a programé'");
    std::vector<std::string> made;
    for (int run = 0; run < 3; ++run) {
        // Needed in each round, because a run over untouched tables keeps no copy.
        sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");
        const ProgramResult result = runAgainstSharedServer({"--batch", "--force"});
        ASSERT_EQ(result.status, 0) << result.err;
        // The count takes in marked copies only: after the first run it says 1, although two
        // databases fit the name pattern.
        EXPECT_NE(result.out.find("\nFélretett példányok ezen a kiszolgálón: " + std::to_string(run + 1) +
                                  ", összesen "),
                  std::string::npos)
            << result.out;
    }
    sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");
    const std::vector<std::string> before = keptDatabases();
    // The look-alike at 0 and the three marked copies, oldest first, at 1 to 3.
    ASSERT_EQ(before.size(), 4u);
    // This run makes the fourth marked copy, so keeping two means dropping the two oldest,
    // before[1] and before[2]. The look-alike, before[3] and the new one are left.
    const ProgramResult result = runAgainstSharedServer({"--batch", "--force", "--keep-copies=2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> after = keptDatabases();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], "parceldb_kept_00000000_000000");
    EXPECT_EQ(after[1], before[3]);
    for (std::size_t oldest : {1u, 2u}) {
        EXPECT_NE(result.out.find("Törölve a legrégebbi félretett példány (keep-copies=2): " + before[oldest] + "\n"),
                  std::string::npos)
            << result.out;
    }
    EXPECT_NE(result.out.find("\nFélretett példányok ezen a kiszolgálón: 2, összesen "), std::string::npos)
        << result.out;
}

// Tests the function that fingerprint() above relies on, without a server, so a fault in it shows
// here and not as a puzzling difference between two prints.
TEST(TriggerStatementTest, OnlyTheDatabaseQualifiersOfTheTriggerAndItsTableGo) {
    // The first statement has no qualifier and must come back unchanged, even with 'parceldb.x' in
    // a string. The second loses both, quoted and unquoted. The third has a doubled backtick in
    // the name, spaces around the dot, lower-case keywords and a comment holding the word trigger,
    // which must not be taken for the keyword.
    const struct {
        std::string statement;
        std::string expected;
    } cases[] = {
        {"CREATE DEFINER=`a`@`%` TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET @a = 'parceldb.x' # c",
         "CREATE DEFINER=`a`@`%` TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET @a = 'parceldb.x' # c"},
        {"CREATE DEFINER=`a`@`%` TRIGGER parceldb.t AFTER UPDATE ON `parceldb`.`x` FOR EACH ROW SET @b = 1",
         "CREATE DEFINER=`a`@`%` TRIGGER t AFTER UPDATE ON `x` FOR EACH ROW SET @b = 1"},
        {"CREATE DEFINER=`a`@`%` trigger /* trigger */ `p``q` . `t 1` -- x\n before delete on `p``q`.x "
         "FOR EACH ROW FOLLOWS t0 SET @c = 2",
         "CREATE DEFINER=`a`@`%` trigger /* trigger */ `t 1` -- x\n before delete on x FOR EACH ROW FOLLOWS t0 SET @c = 2"},
    };
    for (const auto& kind : cases) {
        EXPECT_EQ(parceldb::withoutDatabaseQualifiers(kind.statement), kind.expected);
    }
}

}  // namespace
