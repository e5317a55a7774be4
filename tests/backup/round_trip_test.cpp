// The backup script of tables as offices really have them (columns added, a
// document in a column, a trigger, history, other engines), restored through
// `mariadb --no-defaults` into fresh servers, against the tables it was
// written from; mariadb-dump's round trip of the same tables beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/backup_file.h"
#include "creation/backup_script.h"
#include "support/private_server.h"

namespace {

using parceldb::testing::commandOutput;
using parceldb::testing::commandStatus;
using parceldb::testing::fileText;
using parceldb::testing::loginName;
using parceldb::testing::PrivateServer;
using parceldb::testing::shellQuoted;
namespace fs = std::filesystem;

// Two tests share three private servers: one original that holds altered tables, and two restore
// targets, one of them with larger packets. Suite setup lets the program create its tables on the
// original and then runs every case's change there, so each later reading sees the sum of all
// changes. A script is written from the original, fed to an emptied target through the
// command-line client, and the same SQL questions are put to both servers and compared as text.
// Only the program's script can fail a test; the results of mariadb-dump go into a table printed
// at the end. Neither test may alter the original's parceldb.
const std::string kWorkFolder = PARCELDB_BACKUP_TEST_DIR "/round-trip";

// All of these go into one script and are restored together, because cases can depend on each
// other's tables: the MERGE table haszn reads its rows from tabla. A case with largeValue false
// has to name one of these, or its table is missing from the script.
const std::vector<std::string> kEleven{"alresz", "berlo", "muvag", "tforma", "varos", "tulaj",
                                       "tabla",  "haszn", "kifiz", "fekves", "munk"};
// A table of the office's own that holds a value a stock server's packets cannot carry.
const std::vector<std::string> kLargeValueTable{"iratok"};

// Every byte from 0 to 255, once.
const std::string kEveryByte =
    "SET @every = ''; "
    "SELECT GROUP_CONCAT(CHAR(seq) ORDER BY seq SEPARATOR '') INTO @every FROM seq_0_to_255; ";

// One way a table can be altered, and how to tell whether it survived. The change runs once, on
// the original, in a client session of its own, so a SET in it ends with that case. Several cases
// may share a table; its definition and checksum are then compared with all their changes in
// place.
struct Case {
    std::string name;
    // It must be in the list that largeValue selects, kLargeValueTable when true and kEleven when
    // false, since only that list is written to the script.
    std::string table;                 // whose definition and rows must come back whole
    std::string change;                // run on the original tables, in utf8mb4
    // The text of a check is also the key its answer is stored under, so it has to be the same for
    // both servers. It should order its rows, because the answers are compared as plain text.
    std::vector<std::string> checks;   // read on the original and on each restore; must agree
    bool largeValue = false;           // restored where packets are larger than 16 MiB
};

// The changes run in this order, and it matters: haszn is made LIKE tabla, so tabla needs its
// final columns by then. Sizes come from repeating the 256 different bytes. 35157 × 256 =
// 9,000,192 bytes is above 8 MiB (8,388,608), and as hex digits would take 18,000,384 characters,
// more than 16 MiB (16,777,216). 68000 × 256 = 17,408,000 bytes passes 16 MiB even as raw bytes.
// Rows added by a later case also show in an earlier one's checks: 703 mod 3 and 700 mod 3 are
// both 1, so both rows lie in the same partition of fekves.
const std::vector<Case> kCases{
    {"value above 8 MiB, stock server", "berlo",
     "ALTER TABLE berlo ADD COLUMN bIrat MEDIUMBLOB; " + kEveryByte +
         "INSERT INTO berlo (IDb, bNeve, bIrat) VALUES (100, 'irat', REPEAT(@every, 35157));",
     {"SELECT IDb, LENGTH(bIrat), SHA2(bIrat, 256) FROM parceldb.berlo ORDER BY IDb"}},
    {"value above 16 MiB, server with larger packets", "iratok",
     "CREATE TABLE iratok (id INT PRIMARY KEY, tartalom LONGBLOB) ENGINE=InnoDB; " + kEveryByte +
         "INSERT INTO iratok VALUES (1, REPEAT(@every, 68000)), (2, NULL), (3, '');",
     {"SELECT id, LENGTH(tartalom), SHA2(tartalom, 256) FROM parceldb.iratok ORDER BY id"},
     true},
    {"every byte 0-255", "muvag",
     "ALTER TABLE muvag ADD COLUMN mNyers VARBINARY(300); " + kEveryByte +
         "INSERT INTO muvag (IDm, mKod, mNyers) VALUES (200, 'b200', @every), (201, 'b201', '');",
     {"SELECT IDm, HEX(mNyers) FROM parceldb.muvag ORDER BY IDm"}},
    {"latin2, cp1250 and utf8mb4 letters", "tulaj",
     "ALTER TABLE tulaj ADD COLUMN nLatin2 VARCHAR(20) CHARACTER SET latin2, "
     "ADD COLUMN nCp1250 VARCHAR(20) CHARACTER SET cp1250, ADD COLUMN nUtf8 VARCHAR(20) CHARACTER SET utf8mb4; "
     "INSERT INTO tulaj (IDn, nKod, nLatin2, nCp1250, nUtf8) VALUES (300, 't300', 'Šťžśąź', 'Šťžśąź', 'Šťžśąź ő ∑');",
     {"SELECT IDn, HEX(nLatin2), HEX(nCp1250), HEX(nUtf8) FROM parceldb.tulaj ORDER BY IDn"}},
    // Plain ASCII goes between quotes, under the column's character set: the
    // UTF-16 of 乡 is the bytes of "Na".
    {"plain text in UTF-16 and binary columns", "tulaj",
     "ALTER TABLE tulaj ADD COLUMN nUtf16 VARCHAR(10) CHARACTER SET utf16, ADD COLUMN nNyers VARBINARY(20); "
     "INSERT INTO tulaj (IDn, nKod, nUtf16, nNyers) VALUES (301, 't301', '乡乡', 'sima \"szöveg\"'), "
     "(302, 't302', 'Na', 'plain \"text\"');",
     {"SELECT IDn, HEX(nUtf16), HEX(nNyers) FROM parceldb.tulaj ORDER BY IDn"}},
    {"TIMESTAMP in the repeated hour (Europe/Budapest)", "munk",
     "ALTER TABLE munk ADD COLUMN xModositva TIMESTAMP NULL DEFAULT NULL; SET time_zone = '+00:00'; "
     "INSERT INTO munk (IDx, xhSzam, xModositva) VALUES "
     "(1, 'nyari', '2025-10-26 00:30:00'), (2, 'teli', '2025-10-26 01:30:00'), (3, 'nincs', NULL);",
     {"SELECT IDx, UNIX_TIMESTAMP(xModositva) FROM parceldb.munk ORDER BY IDx"}},
    {"trigger", "varos",
     "CREATE TRIGGER varos_nagybetu BEFORE INSERT ON varos FOR EACH ROW "
     "SET NEW.vHelyseg = CONCAT(UPPER(NEW.vHelyseg), ' ő'); "
     "INSERT INTO varos (IDv, vHelyseg) VALUES (400, 'pécs');",
     {"SELECT IDv, HEX(vHelyseg) FROM parceldb.varos ORDER BY IDv",
      "SELECT TRIGGER_NAME, EVENT_MANIPULATION, ACTION_TIMING, ACTION_ORDER, HEX(ACTION_STATEMENT), DEFINER, "
      "SQL_MODE, CHARACTER_SET_CLIENT, COLLATION_CONNECTION FROM information_schema.TRIGGERS "
      "WHERE TRIGGER_SCHEMA = 'parceldb'"}},
    {"system-versioned table with history", "kifiz",
     "ALTER TABLE kifiz ADD SYSTEM VERSIONING; "
     "INSERT INTO kifiz (IDk, kMegnev) VALUES (500, 'első'), (501, 'második'); "
     "UPDATE kifiz SET kMegnev = 'átírt' WHERE IDk = 500; DELETE FROM kifiz WHERE IDk = 501;",
     {"SELECT COUNT(*) FROM parceldb.kifiz FOR SYSTEM_TIME ALL",
      "SET time_zone = '+00:00'; SELECT IDk, HEX(kMegnev), ROW_START, ROW_END FROM parceldb.kifiz "
      "FOR SYSTEM_TIME ALL ORDER BY IDk, ROW_START"}},
    {"InnoDB table", "alresz",
     "ALTER TABLE alresz ENGINE=InnoDB; INSERT INTO alresz (IDa, aKod) VALUES (600, 'ib'), (601, 'ib2'); "
     "DELETE FROM alresz WHERE IDa = 601;",
     {"SELECT IDa, HEX(aKod) FROM parceldb.alresz ORDER BY IDa"}},
    {"partitioned table", "fekves",
     "ALTER TABLE fekves PARTITION BY HASH(IDf) PARTITIONS 3; "
     "INSERT INTO fekves (IDf) VALUES (700), (701), (702);",
     {"SELECT PARTITION_NAME, TABLE_ROWS FROM information_schema.PARTITIONS "
      "WHERE TABLE_SCHEMA = 'parceldb' AND TABLE_NAME = 'fekves' ORDER BY PARTITION_NAME"}},
    {"column name outside cp1250", "tforma",
     "ALTER TABLE tforma ADD COLUMN `terület_m²` DECIMAL(12, 2); "
     "INSERT INTO tforma (IDu, uKod, `terület_m²`) VALUES (800, 'c800', 1234.5);",
     {"SELECT IDu, `terület_m²` FROM parceldb.tforma ORDER BY IDu"}},
    // SHOW CREATE TABLE shows each of these letters as '?'; the members and
    // defaults are read back by giving a temporary copy of the columns each
    // member by its number, and a row of defaults.
    {"ENUM and SET members and a DEFAULT beyond the BMP", "tforma",
     "ALTER TABLE tforma ADD COLUMN uJel ENUM('🏠', '🌳', 'b?') CHARACTER SET utf8mb4, "
     "ADD COLUMN uMegj VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT '🏠 ház', "
     "ADD COLUMN uFajta SET('🌲', 'x') CHARACTER SET utf8mb4 DEFAULT '🌲'; "
     "INSERT INTO tforma (IDu, uKod, uJel, uFajta) VALUES (801, 'e801', '🌳', '🌲,x'), (802, 'e802', 'b?', '');",
     {"SELECT IDu, HEX(uJel), HEX(uMegj), HEX(uFajta) FROM parceldb.tforma ORDER BY IDu",
      "CREATE TEMPORARY TABLE parceldb.tagok SELECT uJel, uMegj, uFajta FROM parceldb.tforma LIMIT 0; "
      "INSERT INTO parceldb.tagok (uJel, uFajta) VALUES (1, 1), (2, 2), (3, 3); "
      "INSERT INTO parceldb.tagok () VALUES (); SELECT HEX(uJel), HEX(uMegj), HEX(uFajta) FROM parceldb.tagok"}},
    // Made through EXECUTE IMMEDIATE: the client would cut the comments off.
    {"triggers whose bodies end in a comment", "tabla",
     "EXECUTE IMMEDIATE 'CREATE TRIGGER tabla_kod BEFORE INSERT ON tabla FOR EACH ROW "
     "SET NEW.tKod = UPPER(NEW.tKod) # nagybetűvel'; "
     "EXECUTE IMMEDIATE 'CREATE TRIGGER tabla_megnev BEFORE UPDATE ON tabla FOR EACH ROW "
     "SET NEW.tMegnev = TRIM(NEW.tMegnev) -- szóközök nélkül'; "
     "INSERT INTO tabla (IDt, tKod, tMegnev) VALUES (900, 'abc', 'első');",
     {"SELECT IDt, HEX(tKod) FROM parceldb.tabla ORDER BY IDt",
      "SELECT TRIGGER_NAME, HEX(ACTION_STATEMENT), SQL_MODE, CHARACTER_SET_CLIENT FROM information_schema.TRIGGERS "
      "WHERE TRIGGER_SCHEMA = 'parceldb' AND EVENT_OBJECT_TABLE = 'tabla' ORDER BY TRIGGER_NAME"}},
    // Its rows are tabla's: written as its own they would go into tabla twice.
    {"MERGE table over another of the eleven", "haszn",
     "DROP TABLE haszn; CREATE TABLE haszn LIKE tabla; "
     "ALTER TABLE haszn ENGINE=MRG_MyISAM UNION=(tabla) INSERT_METHOD=LAST;",
     {"SELECT COUNT(*), SUM(IDt) FROM parceldb.tabla", "SELECT IDt, HEX(tKod) FROM parceldb.haszn ORDER BY IDt"}},
    {"dates stored under ALLOW_INVALID_DATES", "berlo",
     "ALTER TABLE berlo ADD COLUMN bSzerzodes DATE, ADD COLUMN bLejar DATETIME; "
     "SET sql_mode = 'ALLOW_INVALID_DATES'; INSERT INTO berlo (IDb, bNeve, bSzerzodes, bLejar) "
     "VALUES (101, 'február', '2024-02-30', '2025-04-31 12:00:00');",
     {"SELECT IDb, bSzerzodes, bLejar FROM parceldb.berlo ORDER BY IDb"}},
    {"rows against a CHECK added with checks off", "muvag",
     "SET check_constraint_checks = 0; "
     "ALTER TABLE muvag ADD CONSTRAINT mKod_hossza CHECK (CHAR_LENGTH(mKod) = 5); "
     "INSERT INTO muvag (IDm, mKod) VALUES (202, 'rövid');",
     {"SELECT IDm, HEX(mKod) FROM parceldb.muvag ORDER BY IDm"}},
    // Written in the original's default time zone (see kOriginalTimeZone).
    {"STORED generated column in the session's time zone", "alresz",
     "ALTER TABLE alresz ADD COLUMN aIdo TIMESTAMP NULL, "
     "ADD COLUMN aHelyi VARCHAR(19) AS (CAST(aIdo AS DATETIME)) STORED; "
     "INSERT INTO alresz (IDa, aKod, aIdo) VALUES (602, 'tz', '2025-07-01 12:00:00');",
     {"SELECT IDa, UNIX_TIMESTAMP(aIdo), aHelyi FROM parceldb.alresz ORDER BY IDa"}},
    // Written by a session in UTC: the values the script's own UTC gives.
    {"STORED generated column computed in UTC", "fekves",
     "ALTER TABLE fekves ADD COLUMN fIdo TIMESTAMP NULL, "
     "ADD COLUMN fUtc VARCHAR(19) AS (CAST(fIdo AS DATETIME)) STORED; SET time_zone = '+00:00'; "
     "INSERT INTO fekves (IDf, fIdo) VALUES (703, '2025-07-01 12:00:00');",
     {"SELECT IDf, UNIX_TIMESTAMP(fIdo), fUtc FROM parceldb.fekves ORDER BY IDf"}},
};

// The original's default time zone: a fixed one, which the restoring
// servers know without time-zone tables.
const std::string kOriginalTimeZone = "+01:00";

// What a case's restore must share with its original: the table's definition
// (AUTO_INCREMENT included), every row, and the case's own readings.
std::vector<std::string> checksOf(const Case& each) {
    // A copy, so that the shared case stays as it is. Each call builds the same texts in the same
    // order, which lets callers look up answers gathered from an earlier call.
    std::vector<std::string> checks = each.checks;
    checks.push_back("SHOW CREATE TABLE parceldb." + each.table);
    // EXTENDED makes the server read every row for the sum instead of returning a checksum it may
    // keep with the table.
    checks.push_back("CHECKSUM TABLE parceldb." + each.table + " EXTENDED");
    return checks;
}

// Each call starts a new client and so a new session: SET statements and user variables last to
// the end of this sql and no further. With column names and escaping turned off, the output is the
// bare values, which lets a single count be parsed as a number.
std::string read(const PrivateServer& server, const std::string& sql) {
    return commandOutput(server.clientCommand() + " --default-character-set=utf8mb4 --batch --raw "
                         "--skip-column-names -e " + shellQuoted(sql));
}

// Each check's rows; a check that fails (its table missing) reads as the client's error.
std::map<std::string, std::string> answers(const PrivateServer& server, const std::vector<std::string>& checks) {
    std::map<std::string, std::string> result;
    for (const std::string& check : checks) {
        std::string output;
        // The client's error stream joins its output, so that a failing check leaves its message
        // as the answer instead of nothing.
        const int status = commandStatus(server.clientCommand() + " --default-character-set=utf8mb4 --batch --raw "
                                         "--skip-column-names -e " + shellQuoted(check) + " 2>&1",
                                         output);
        // The prefix keeps an error from passing for rows. Two cases on one table ask for the same
        // definition and checksum, so a check can occur twice; the second answer just replaces the
        // first under the same key.
        result[check] = status == 0 ? output : "failed: " + output;
    }
    return result;
}

// Empties the server and feeds it `script` as a user would; "" on success,
// else the client's error lines.
std::string restore(const PrivateServer& server, const std::string& script, const std::string& database = "") {
    // A script that names its own database gets a server without parceldb and must create it. When
    // a database is given, an empty one is made first, since the client has to enter it before
    // reading the script. The name created is fixed, so the argument can only be "parceldb" or
    // empty.
    read(server, "DROP DATABASE IF EXISTS parceldb" + std::string(database.empty() ? "" : "; CREATE DATABASE parceldb"));
    std::string output;
    // No option file is read, so nothing set on the machine can help or hinder the restore. An
    // empty database leaves just a space in the command.
    const int status = commandStatus("mariadb --no-defaults --user=" + shellQuoted(loginName()) + " --socket=" +
                                         shellQuoted(server.socketPath()) + " " +
                                         database + " < " + shellQuoted(script) + " 2>&1",
                                     output);
    std::string errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Warnings and other output do not count as a failure. An error message can quote part of
        // a statement, so each line is cut to 200 bytes.
        if (line.starts_with("ERROR")) errors += line.substr(0, 200) + "\n";
    }
    // A failure without an ERROR line, such as the shell being unable to open the script, must not
    // return "", which callers take for success.
    if (status != 0 && errors.empty()) errors = "status " + std::to_string(status) + "\n";
    return errors;
}

// The folder is what ties the returned object to the server that the script starts. TZ is set for
// that one command and gives the server its system time zone. The time zone and the options go
// into the command unquoted, so that options can hold several words or none; both must be plain
// shell words.
PrivateServer startServer(const std::string& name, const std::string& timeZone, const std::string& options) {
    PrivateServer server(kWorkFolder + "/" + name);
    commandOutput("TZ=" + timeZone + " " + shellQuoted(PARCELDB_SOURCE_DIR "/scripts/private-server") + " start " +
                  shellQuoted(kWorkFolder + "/" + name) + " " + options + " 2>&1");
    return server;
}

// The servers are started once for the whole suite, because starting them and filling the original
// is costly to repeat. The tests can run in any order: each restore empties its target first, and
// the kept-database test works in a database of its own on the original.
class RoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(kWorkFolder);
        // The original needs the larger packets too, as it has to take in and hand out the value
        // of 17,408,000 bytes.
        original_ = new PrivateServer(startServer("original", "Europe/Budapest", "--max-allowed-packet=64M"));
        // No options, so its packet limit is the server's default; the restores of the eleven
        // tables have to fit within it.
        stock_ = new PrivateServer(startServer("stock", "UTC", ""));
        large_ = new PrivateServer(startServer("large", "UTC", "--max-allowed-packet=64M"));

        // The program then starts from no tables at all, and the changes below do not meet columns
        // or triggers that an earlier run added.
        read(*original_, "DROP DATABASE IF EXISTS parceldb");
        commandOutput(shellQuoted(PARCELDB_PROGRAM) + " --no-defaults --socket=" +
                      shellQuoted(original_->socketPath()) + " --batch --force --no-backup 2>&1");
        // A global time zone reaches only sessions opened afterwards, so this comes before the
        // changes. The 12:00:00 written to aIdo is then 11:00 UTC, while the stored text in aHelyi
        // stays 12:00:00. A restore that computed the column again in UTC would give 11:00:00 and
        // differ.
        read(*original_, "SET GLOBAL time_zone = '" + kOriginalTimeZone + "'");
        // All changes are made before the first test reads anything. USE lets a change name its
        // tables without the database, whereas the checks name parceldb themselves.
        for (const Case& each : kCases) read(*original_, "SET NAMES utf8mb4; USE parceldb; " + each.change);
    }
    static void TearDownTestSuite() {
        for (PrivateServer* server : {original_, stock_, large_}) {
            server->stop();
            delete server;
        }
        // Printed once all tests are done. The rows were gathered during the case test, so they
        // appear even when its expectations failed.
        std::cout << "\n| case | program | mariadb-dump |\n|---|---|---|\n" << table_.str();
    }

    // The program's script of `tables`, written from the original server.
    static std::string programScript(const std::vector<std::string>& tables, const std::string& name,
                                     const std::string& database = "parceldb",
                                     const parceldb::ScriptProgress& progress = {}) {
        // The connection is declared before the query that uses it, so it is also destroyed after
        // it.
        parceldb::ConnectionOptions options;
        options.socket = original_->socketPath();
        parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
        parceldb::Query query(connection);
        parceldb::BackupFile file(kWorkFolder, name);
        // The path is known only once the object exists, so the file of an earlier run is removed
        // here, before anything is written. A file that is not there is no error.
        fs::remove(file.path());
        parceldb::writeScript(query, file, database, tables, progress);
        // The path goes back to the caller only after the commit, so a restore never starts on a
        // script still being written.
        file.commit();
        return file.path();
    }

    static std::string dumpScript(const std::vector<std::string>& tables, const std::string& name) {
        std::string list;
        for (const std::string& table : tables) list += " " + table;
        const std::string path = kWorkFolder + "/" + name;
        // Given a list of tables, mariadb-dump writes no CREATE DATABASE or USE, which is why its
        // restore has to name the database. --dump-history adds the ended row versions: for IDk
        // 500 and 501 there are three versions, the old and new 500 and the deleted 501, and
        // without the option just the new 500 would be written. --hex-blob writes binary columns
        // as hex digits.
        commandOutput("mariadb-dump --no-defaults --user=" + shellQuoted(loginName()) + " --socket=" +
                      shellQuoted(original_->socketPath()) + " --hex-blob --dump-history parceldb" + list + " > " +
                      shellQuoted(path));
        return path;
    }

    static PrivateServer* original_;
    static PrivateServer* stock_;
    static PrivateServer* large_;
    static std::ostringstream table_;
};

PrivateServer* RoundTripTest::original_ = nullptr;
PrivateServer* RoundTripTest::stock_ = nullptr;
PrivateServer* RoundTripTest::large_ = nullptr;
std::ostringstream RoundTripTest::table_;

// Which checks of a case differ between the original and a restore ("" when none).
std::string differences(const std::map<std::string, std::string>& original,
                        const std::map<std::string, std::string>& restored, const std::vector<std::string>& checks) {
    std::string found;
    for (const std::string& check : checks) {
        // Both maps must hold an answer for every check asked about here, as at() throws for a
        // missing key. They may hold more, so one large reading serves many cases. The whole
        // answers are compared, and the 300-byte cut affects only the message.
        if (original.at(check) != restored.at(check)) {
            found += "\n  " + check + "\n    original: " + original.at(check).substr(0, 300) +
                     "\n    restored: " + restored.at(check).substr(0, 300);
        }
    }
    return found;
}

TEST_F(RoundTripTest, EveryCaseComesBackAsTheOriginalHasIt) {
    // Two rounds: the eleven tables into the stock server, then iratok alone into the server with
    // larger packets. Every loop below skips the cases of the other round.
    for (const bool largeValues : {false, true}) {
        const std::vector<std::string>& tables = largeValues ? kLargeValueTable : kEleven;
        const PrivateServer& target = largeValues ? *large_ : *stock_;
        const std::string suffix = largeValues ? "-large.sql" : ".sql";
        std::vector<std::string> allChecks;
        for (const Case& each : kCases) {
            if (each.largeValue != largeValues) continue;
            const std::vector<std::string> checks = checksOf(each);
            allChecks.insert(allChecks.end(), checks.begin(), checks.end());
        }
        // Read once and used for both programs' restores, as nothing changes the original's
        // parceldb in between.
        const std::map<std::string, std::string> original = answers(*original_, allChecks);

        const std::string programFile = programScript(tables, "program" + suffix);
        std::size_t longestLine = 0;
        std::istringstream lines(fileText(programFile));
        // The length of each physical line is measured, so one overlong statement anywhere in the
        // script is found. It may pass the statement size by at most 4096 bytes.
        for (std::string line; std::getline(lines, line);) longestLine = std::max(longestLine, line.size());
        EXPECT_LE(longestLine, parceldb::kScriptStatementBytes + 4096) << programFile;

        const std::string programFailure = restore(target, programFile);
        // A script that does not load ends the test here, since every comparison after it would
        // fail for that one reason.
        ASSERT_EQ(programFailure, "") << programFile;
        // These answers have to be taken now: the mariadb-dump restores below drop the database,
        // and the report still needs the program's result for each case.
        const std::map<std::string, std::string> byProgram = answers(target, allChecks);
        for (const Case& each : kCases) {
            if (each.largeValue != largeValues) continue;
            const std::vector<std::string> checks = checksOf(each);
            const std::string programDifferences = differences(original, byProgram, checks);
            // An expectation, not an assertion, so that all cases are reported, each under its
            // name.
            EXPECT_EQ(programDifferences, "") << each.name;
        }
        // mariadb-dump one table at a time, so that a table its restore
        // cannot take leaves the other cases to be compared.
        for (const Case& each : kCases) {
            if (each.largeValue != largeValues) continue;
            const std::vector<std::string> checks = checksOf(each);
            // Cases that share a table write the same dump file, one after the other, each
            // restored before the next overwrites it. A table alone can lack what it depends on:
            // haszn arrives without tabla, so its check on parceldb.tabla fails and the case reads
            // "differs".
            const std::string errors = restore(target, dumpScript({each.table}, "dump-" + each.table + ".sql"), "parceldb");
            const std::string dumpDifferences = differences(original, answers(target, checks), checks);
            // Only recorded, never asserted, so a difference in mariadb-dump's restore does not
            // fail the test. The first error line is enough, and a line break would split the
            // table row; with no errors, find gives npos and the empty string is used whole.
            table_ << "| " << each.name << " | " << (differences(original, byProgram, checks).empty() ? "same" : "differs")
                   << " | " << (dumpDifferences.empty() ? "same" : "differs") << " " << errors.substr(0, errors.find('\n'))
                   << " |\n";
        }
    }
}

// What the run writes once it has moved the tables into a kept database:
// those tables come back into parceldb, and the rows written are told as they go.
TEST_F(RoundTripTest, TablesOfAKeptDatabaseComeBackIntoParceldbAndTheRowsWrittenAreTold) {
    const std::string kept = "parceldb_kept_20261218_041500";
    const std::vector<std::string> tables{"munk", "varos"};
    // A run that stopped at an assertion may have left this database behind, as the drop at the
    // end is then not reached.
    std::string copy = "DROP DATABASE IF EXISTS " + kept + "; CREATE DATABASE " + kept + "; ";
    for (const std::string& table : tables) {
        // LIKE copies columns and indexes but no triggers, so varos_nagybetu does not fire and
        // change the copied rows. The kept database's own trigger is added after the rows for the
        // same reason.
        copy += "CREATE TABLE " + kept + "." + table + " LIKE parceldb." + table + "; INSERT INTO " + kept + "." +
                table + " SELECT * FROM parceldb." + table + "; ";
    }
    // A trigger as a move re-creates it: its own statement, in the kept database.
    read(*original_, copy + "USE " + kept + "; EXECUTE IMMEDIATE 'CREATE TRIGGER varos_kod BEFORE INSERT ON varos "
                     "FOR EACH ROW SET NEW.vKod = UPPER(NEW.vKod) -- nagybetűvel'");
    // The questions name the database, so their texts differ between the two sides and cannot
    // serve as keys. The answers are matched by position instead, which works because both lists
    // are built in the same order.
    const auto checks = [&tables](const std::string& database) {
        std::vector<std::string> list{"SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, HEX(ACTION_STATEMENT) FROM "
                                      "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + database + "'"};
        for (const std::string& table : tables) {
            list.push_back("SHOW CREATE TABLE " + database + "." + table);
            // The original's default zone is +01:00 and the stock server's is UTC. Without a
            // common zone, the TIMESTAMP stored as 00:30 UTC would read 01:30 on one side and
            // 00:30 on the other, though the stored value is equal.
            list.push_back("SET time_zone = '+00:00'; SELECT * FROM " + database + "." + table + " ORDER BY 1");
        }
        return list;
    };
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    // The callback holds told by reference; the script is complete when this call returns, so told
    // is read only after the last report.
    const std::string file = programScript(tables, "kept.sql", kept, [&told](std::uint64_t written, std::uint64_t estimated) {
        told.emplace_back(written, estimated);
    });
    ASSERT_EQ(restore(*stock_, file), "") << file;
    std::vector<std::string> original, restored;
    for (const std::string& check : checks(kept)) original.push_back(read(*original_, check));
    for (const std::string& check : checks("parceldb")) restored.push_back(read(*stock_, check));
    EXPECT_EQ(restored, original);
    // The restore must not create the kept database on the target, so the script cannot carry the
    // name it was read from.
    EXPECT_EQ(read(*stock_, "SHOW DATABASES LIKE 'parceldb_kept%'"), "");

    // Parsing stops at the line break after the number.
    const std::uint64_t rows = std::stoull(read(*original_, "SELECT (SELECT COUNT(*) FROM " + kept + ".munk) + "
                                                            "(SELECT COUNT(*) FROM " + kept + ".varos)"));
    // At least a first and a last report are needed; this also protects front() and back() from an
    // empty list.
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.front().first, 0u);
    // At the end the estimate has to equal the exact count. Before that it may be off, but the
    // loop below requires that it is never less than the rows already written and that those never
    // go down.
    EXPECT_EQ(told.back(), std::make_pair(rows, rows));
    for (std::size_t at = 1; at < told.size(); ++at) {
        EXPECT_LE(told[at - 1].first, told[at].first);
        EXPECT_LE(told[at].first, told[at].second);
    }
    read(*original_, "DROP DATABASE " + kept);
}

}  // namespace
