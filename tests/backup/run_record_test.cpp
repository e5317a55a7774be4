// The record of each run, read back from a systemd-journald of the test's
// own (in_private_journal.sh), as `journalctl -o json` gives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backup_support.h"

namespace {

using parceldb::testing::ProgramResult;
using parceldb::testing::sharedServer;

const std::string kFolder = PARCELDB_BACKUP_TEST_DIR "/journal";

struct RecordedRun {
    std::string name;
    std::string setUp;               // on a fresh database
    std::vector<std::string> login;  // else the test's own login
    std::vector<std::string> arguments;
    std::string outcome;
    int status;
    std::string dropped;  // PARCELDB_DROPPED_TABLES
    bool kept;            // PARCELDB_KEPT_IN names the backup written
};

class RunRecordTest : public ::testing::TestWithParam<RecordedRun> {
protected:
    void TearDown() override { sharedServer().query("DROP USER IF EXISTS gyenge@localhost"); }
};

// The program's run, and the journal's last record of it.
std::pair<ProgramResult, nlohmann::json> runRecorded(std::vector<std::string> arguments) {
    const std::string records = kFolder + "/records.json";
    std::filesystem::remove(records);
    arguments.insert(arguments.begin(), {"--mount", "--map-root-user", "--fork", "sh",
                                         PARCELDB_TEST_SOURCE_DIR "/in_private_journal.sh", records,
                                         parceldb::testing::kProgram, "--no-defaults",
                                         "--socket=" + sharedServer().socketPath()});
    const ProgramResult result = parceldb::testing::runProgram("/usr/bin/unshare", arguments);
    std::ifstream file(records);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    return {result, last.empty() ? nlohmann::json() : nlohmann::json::parse(last)};
}

TEST_P(RunRecordTest, TheJournalKeepsWhoRanWhatWhereAndHowItEnded) {
    const RecordedRun& run = GetParam();
    parceldb::testing::freshDatabase();
    std::filesystem::remove_all(kFolder);
    std::filesystem::create_directories(kFolder);
    sharedServer().query("INSERT INTO parceldb.munk (xnNev) VALUES ('egy'), ('kettő'), ('három')" + run.setUp);

    std::vector<std::string> arguments =
        run.login.empty() ? std::vector<std::string>{"--user=" + parceldb::testing::loginName()} : run.login;
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    arguments.push_back("--backup-dir=" + kFolder + "/backups");
    const auto [result, record] = runRecorded(arguments);

    EXPECT_EQ(result.status, run.status) << result.out << result.err;
    ASSERT_TRUE(record.is_object()) << "no record; " << result.err;
    EXPECT_EQ(record.at("SYSLOG_IDENTIFIER"), "parceldb-create");
    EXPECT_EQ(record.at("PARCELDB_OUTCOME"), run.outcome);
    EXPECT_EQ(record.at("PARCELDB_EXIT_STATUS"), std::to_string(run.status));
    EXPECT_EQ(record.at("PARCELDB_OS_USER"), "root") << "root of the test's user namespace";
    const std::string login = run.login.empty() ? parceldb::testing::loginName() : "gyenge";
    EXPECT_EQ(record.at("PARCELDB_LOGIN"), login);
    // The server as the run's first line named it.
    EXPECT_EQ(record.at("PARCELDB_SERVER"), result.out.substr(0, result.out.find('\n')));
    EXPECT_EQ(record.at("PARCELDB_DROPPED_TABLES"), run.dropped);
    if (run.kept) {
        ASSERT_TRUE(record.contains("PARCELDB_KEPT_IN"));
        const std::string kept = record.at("PARCELDB_KEPT_IN");
        EXPECT_EQ(sharedServer().query("SELECT COUNT(*) FROM `" + kept + "`.munk"), "3\n") << kept;
        EXPECT_NE(result.out.find("A táblák félretéve ebbe az adatbázisba: " + kept + "\n"), std::string::npos)
            << result.out;
    } else {
        EXPECT_FALSE(record.contains("PARCELDB_KEPT_IN"));
    }
    if (run.outcome == "failed") {
        // The server's own words, as the user read them.
        EXPECT_NE(result.err.find(record.at("PARCELDB_FAILURE").get<std::string>()), std::string::npos)
            << record << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunRecordTest,
    ::testing::Values(
        RecordedRun{"Completed", "", {}, {"--batch", "--force"}, "completed", 0, "munk:3", true},
        // Tables with rows, no terminal and no --force: nothing is dropped.
        RecordedRun{"Refused", "", {}, {"--batch"}, "declined", 1, "", false},
        // A login that may read the tables but not make the account.
        RecordedRun{"Failed",
                    "; CREATE USER gyenge@localhost IDENTIFIED BY 'Gyenge1'; "
                    "GRANT SELECT ON parceldb.* TO gyenge@localhost",
                    {"--user=gyenge", "--password=Gyenge1"}, {"--batch", "--force"}, "failed", 1, "", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
