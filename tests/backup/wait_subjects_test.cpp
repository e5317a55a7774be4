// What a run declares each of its statements waits for, statement by statement
// on the real server: every statement has a subject, the backup's locks name
// the table they wait for, and the drops and definitions name their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "backup_support.h"
#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "creation/wait_subject.h"
#include "recording_progress.h"

namespace {

namespace fs = std::filesystem;
using parceldb::WaitSubject;
using parceldb::testing::sharedServer;

// Keeps what the run declares, as a front-end does.
class DeclaredProgress : public RecordingProgress {
public:
    void statementsWaitFor(const WaitSubject* subject) override {
        declared = subject ? std::optional<WaitSubject>(*subject) : std::nullopt;
    }
    std::optional<WaitSubject> declared;
};

// Each statement's first line with the subject declared while it was sent.
class SubjectRecorder : public parceldb::ForwardingExecutor {
public:
    SubjectRecorder(parceldb::StatementExecutor& inner, const DeclaredProgress& progress)
        : ForwardingExecutor(inner), progress_(progress) {}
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
    std::vector<std::pair<std::string, std::optional<WaitSubject>>> sent;

private:
    void record(parceldb::Statement lines) { sent.emplace_back(lines.front(), progress_.declared); }
    const DeclaredProgress& progress_;
};

std::string described(const std::optional<WaitSubject>& subject) {
    if (!subject) return "nothing declared";
    static const std::map<WaitSubject::Kind, std::string> kinds{{WaitSubject::Kind::Table, "table"},
                                                                {WaitSubject::Kind::Database, "database"},
                                                                {WaitSubject::Kind::AccountTables, "account tables"},
                                                                {WaitSubject::Kind::OtherRun, "another run"},
                                                                {WaitSubject::Kind::Server, "server"}};
    return kinds.at(subject->kind) + (subject->name.empty() ? "" : " " + subject->name) + " " +
           std::to_string(subject->boundSeconds) + " s";
}

struct Path {
    const char* name;
    bool backup;
    const char* before;  // SQL run on the server before the run
    int locks;           // LOCK TABLES statements the keeping sends
};

class WaitSubjectsTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        parceldb::testing::freshDatabase();
        sharedServer().query(GetParam().before);
    }
    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "wait-backups";
};

TEST_P(WaitSubjectsTest, EveryStatementIsSentWithWhatItWaitsFor) {
    parceldb::Connection connection;
    parceldb::Query query(connection);
    DeclaredProgress progress;
    SubjectRecorder recorder(query, progress);
    const parceldb::BackupOptions backup{GetParam().backup ? std::optional(folder_.string()) : std::nullopt};
    parceldb::runCreation(recorder, progress, {}, backup);
    std::vector<std::string> events = progress.events;
    std::erase_if(events, [](const std::string& event) { return event.starts_with("backup "); });
    ASSERT_EQ(events, kCompleteRunEvents);
    EXPECT_FALSE(progress.declared) << "the last declaration ended with its statement";

    for (const auto& [line, subject] : recorder.sent) EXPECT_TRUE(subject) << "sent without a subject: " << line;
    // A statement, by the beginning of its first line, and its subject.
    const std::pair<std::string, std::string> expected[] = {
        {"SET SESSION sql_mode", "server 60 s"},
        {"SELECT GET_LOCK('parceldb-create', 0)", "server 60 s"},
        {"SELECT RELEASE_LOCK('parceldb-create')", "server 60 s"},
        {"GRANT ALL ON `parceldb`.*", "account tables 20 s"},
        {"CREATE DATABASE ", "database parceldb 20 s"},
        {" USE parceldb ", "database parceldb 20 s"},
        {"drop table /*!32312 IF  EXISTS*/ `tabla`", "table tabla 20 s"},
        {"drop table /*!32312 IF  EXISTS*/ `munk`", "table munk 20 s"},
        {"CREATE TABLE `berlo`", "table berlo 20 s"},
        {"INSERT INTO `berlo`", "table berlo 20 s"},
    };
    for (const auto& [beginning, subject] : expected) {
        const auto found = std::find_if(recorder.sent.begin(), recorder.sent.end(),
                                        [&](const auto& sent) { return sent.first.starts_with(beginning); });
        ASSERT_NE(found, recorder.sent.end()) << "not sent: " << beginning;
        EXPECT_EQ(described(found->second), subject) << found->first;
    }
    // The one lock of every table answers at once and cannot tell which one
    // is held: it names the database. Each growing LOCK TABLES after it
    // waits for the table it adds, the last one named.
    int locks = 0;
    for (const auto& [line, subject] : recorder.sent) {
        if (!line.starts_with("LOCK TABLES ")) continue;
        ++locks;
        if (line.find(" NOWAIT") != std::string::npos) {
            EXPECT_EQ(described(subject), "database parceldb 20 s") << line;
            continue;
        }
        const std::size_t last = line.rfind("`parceldb`.`");
        ASSERT_NE(last, std::string::npos) << line;
        const std::string table = line.substr(last + 12, line.find('`', last + 12) - last - 12);
        EXPECT_EQ(described(subject), "table " + table + " 20 s") << line;
    }
    EXPECT_EQ(locks, GetParam().locks);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WaitSubjectsTest,
    // Over rows: locked to look, then, once the kept database is made, to move.
    ::testing::Values(Path{"BackupOverRows", true, "INSERT INTO parceldb.munk (xjel) VALUES ('u')", 2},
                      Path{"BackupWithATableMissing", true, "DROP TABLE parceldb.haszn", 1},
                      Path{"NoBackup", false, "DO 0", 0},
                      Path{"BackupOnAFreshServer", true, "DROP DATABASE parceldb", 0}),
    [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
