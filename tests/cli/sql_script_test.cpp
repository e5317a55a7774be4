// The --print-sql script holds what the program's own run sends, statement
// for statement and byte for byte, but for line ends and terminators.
#include <gtest/gtest.h>

#include "cli/sql_script.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "creation/target_description.h"
#include "creation/server_checks.h"

namespace {

// Records the bytes of every statement a run sends but its turn among runs,
// its look at its target and its checks of the server, which the script
// leaves out; every lock is free and the server passes every check.
class RecordingExecutor : public parceldb::StatementExecutor {
public:
    void renewIfStale() override {}
    void execute(parceldb::Statement lines) override { record(lines); }
    std::optional<std::string> selectValue(parceldb::Statement lines) override {
        record(lines);
        return "1";
    }
    void selectRows(parceldb::Statement lines, const parceldb::RowHandler&) override { record(lines); }
    bool overTcp() override { return false; }
    std::vector<std::string> statements;

private:
    void record(parceldb::Statement lines) {
        if (lines.data() == parceldb::kWritableServerCheck.data() ||
            lines.data() == parceldb::kReplicatedRowsCheck.data() || lines.data() == parceldb::foreignKeyCheck().data()) {
            return;
        }
        const std::string bytes = parceldb::Query::statementText(lines);
        if (bytes.find("_LOCK('parceldb-create'") != std::string::npos) return;
        if (lines.data() == parceldb::kTargetStatement.data()) return;
        statements.push_back(bytes);
    }
};

class SilentProgress : public parceldb::CreationProgress {
    void setProgressCaption(std::size_t, std::string_view) override {}
    void showWaitNotice(std::string_view) override {}
    void showTarget(std::string_view) override {}
    void showBackupLocation(std::string_view) override {}
    void showCompletionMessage(std::string_view) override {}
    void closeMainWindow() override {}
};

// A sent statement as the script must hold it: its lines joined by "\n"
// instead of ended by CR LF, and ";" after it unless it closes with one.
std::string asScripted(std::string sent) {
    std::string scripted;
    for (std::size_t at = 0; at < sent.size(); at += 2) {
        const std::size_t end = sent.find("\r\n", at);
        if (!scripted.empty()) scripted += '\n';
        scripted += sent.substr(at, end - at);
        at = end;
    }
    const std::size_t last = scripted.find_last_not_of(' ');
    if (scripted[last] != ';') scripted += ';';
    return scripted + '\n';
}

TEST(SqlScriptTest, TheScriptIsTheRunsStatementsAfterItsHeader) {
    for (const std::string host : {"localhost", "192.168.1.%"}) {
        RecordingExecutor executor;
        SilentProgress progress;
        parceldb::runCreation(executor, progress, {host, std::nullopt});
        ASSERT_EQ(executor.statements.size(), 2u + 1u + 36u) << "the session, the account and the sequence";

        std::string expected = "/*!40101 SET NAMES cp1250 */;\n";
        for (const std::string& statement : executor.statements) expected += asScripted(statement);
        const std::string script = parceldb::cli::creationScript({host, std::nullopt});
        const std::size_t body = script.find("/*!40101 SET NAMES");
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(script.substr(body), expected) << host;
        for (std::size_t at = 0; at < body; at = script.find('\n', at) + 1) {
            EXPECT_EQ(script.substr(at, 2), "--") << "only comments stand before the character set";
        }
    }
}

TEST(SqlScriptTest, AnAccountPasswordIsNeverWritten) {
    EXPECT_THROW(parceldb::cli::creationScript({"localhost", "Geheim"}), std::invalid_argument);
}

}  // namespace
