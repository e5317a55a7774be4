// The creation run against the recording stand-in: how statements are sent,
// and which progress lines are set when a statement fails. Their bytes and
// order are compared with the listing in statement_listing_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/cluster_state.h"
#include "creation/cluster_writes.h"
#include "creation/creation_run.h"
#include "creation/run_lock.h"
#include "creation/server_checks.h"
#include "creation/session.h"
#include "creation/target_description.h"
#include "recording_progress.h"
#include "stand_in.h"

using parceldb::DatabaseError;

namespace {

// What a run sends around the 36 statements of the database: the session's
// settings, the turn among runs on the server, the look at the target, the
// checks of the server, the account; the release last.
const std::vector<std::string> kPrelude{
    "SET SESSION sql_mode=''\r\n",
    "SET SESSION lock_wait_timeout=20\r\n",
    "SELECT GET_LOCK('parceldb-create', 0)\r\n",
    "SELECT CONCAT_WS(CHAR(9), @@hostname, @@port, IFNULL(@@socket, ''), VERSION(), USER(), CURRENT_USER())\r\n",
    "SELECT NOT @@read_only\r\n",
    "SELECT IF(@@wsrep_on, IF(FIND_IN_SET('REPLICATE_MYISAM', @@wsrep_mode) > 0, 2, 0), 1)\r\n",
    std::string(parceldb::foreignKeyCheck().front()) + "\r\n",
    "CREATE USER IF NOT EXISTS `parceldb`@`localhost`\r\n",
};
// Where the account's statements begin.
constexpr long kAccountStart = 7;
// Sent last by a run that got the lock, whether it completed, failed or was declined. A run that
// never got the lock must not send it.
const std::string kRelease = "SELECT RELEASE_LOCK('parceldb-create')\r\n";
// Statement n of these, counted from 1, is at position kAccountStart + n of what a default run
// sends: the grant, number 1, is at 8, right after the CREATE USER at 7.
constexpr size_t kRunStatements = 36;

class CreationRunTest : public ::testing::Test {
protected:
    // Runs the creation and returns the error message, or "" on success.
    std::string run(const parceldb::AccountOptions& account = {}) {
        try {
            // The outcome is dropped, so a declined run would also read as ""; the test for that
            // calls runCreation itself. Exceptions other than DatabaseError are let through and
            // fail the test.
            parceldb::runCreation(query, progress, account);
            return "";
        } catch (const DatabaseError& error) {
            return error.what();
        }
    }

    StandIn standIn;
    parceldb::Connection connection{{StandIn::path()}};
    parceldb::Query query{connection};
    RecordingProgress progress;
};

}  // namespace

TEST_F(CreationRunTest, SendsThirtySixStatementsAndMarksEachTableThenCompletes) {
    EXPECT_EQ(run(), "");
    const std::vector<std::string> sent = standIn.queries();
    // 8 statements before, the 36 and the release make 45.
    ASSERT_EQ(sent.size(), kPrelude.size() + kRunStatements + 1);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + static_cast<long>(kPrelude.size())), kPrelude);
    EXPECT_EQ(sent.back(), kRelease);
    EXPECT_EQ(progress.events, kCompleteRunEvents);
}

TEST_F(CreationRunTest, NamesItsTargetOnceFromTheServersAnswerBeforeAnythingChanges) {
    standIn.answerSelects("1");
    // Answers the question about the target itself and passes the other reads on, so the lock and
    // the checks work as usual.
    struct Answering : parceldb::ForwardingExecutor {
        using ForwardingExecutor::ForwardingExecutor;
        const char* row = nullptr;
        bool tcp = false;
        std::optional<std::string> selectValue(parceldb::Statement lines) override {
            // A statement is recognised by the address of its lines, not by their text, so an
            // equal copy of it would not match.
            if (lines.data() != parceldb::kTargetStatement.data()) return inner_.selectValue(lines);
            return row;
        }
        bool overTcp() override { return tcp; }
    } answering{query};
    const struct {
        const char* row;
        bool tcp;
        std::string line;
    } cases[] = {
        {"db1\t3306\t/run/mysqld/mysqld.sock\t10.11.19-MariaDB\troot@localhost\troot@localhost", false,
         "Kiszolgáló: db1 (foglalat: /run/mysqld/mysqld.sock), változat: 10.11.19-MariaDB, bejelentkezés: "
         "root@localhost"},
        {"db1\t3307\t\t10.11.19-MariaDB\tadmin@127.0.0.1\tadmin@%", true,
         "Kiszolgáló: db1 (TCP-port: 3307), változat: 10.11.19-MariaDB, bejelentkezés: admin@127.0.0.1 (fiók: admin@%)"},
    };
    for (const auto& c : cases) {
        standIn.reset();
        // A fresh record for each case: comparing with a list of one line then also proves that
        // the target is named just once.
        progress = RecordingProgress{};
        answering.row = c.row;
        answering.tcp = c.tcp;
        parceldb::runCreation(answering, progress);
        EXPECT_EQ(progress.targets, std::vector<std::string>{c.line});
    }
}

TEST_F(CreationRunTest, EveryStatementIsOneQueryEndingInCrLfWithoutLineFeedsOfItsOwn) {
    ASSERT_EQ(run(), "");
    for (const std::string& statement : standIn.queries()) {
        // Shorter text would make size() - 2 wrap around and substr throw.
        ASSERT_GE(statement.size(), 2u);
        EXPECT_EQ(statement.substr(statement.size() - 2), "\r\n");
        size_t lineFeeds = 0, carriageReturns = 0;
        for (char c : statement) {
            // A comparison adds 0 or 1. A bare line feed inside a line would raise this count and
            // not the other, which is how it is found.
            lineFeeds += c == '\n';
            carriageReturns += c == '\r';
        }
        EXPECT_EQ(lineFeeds, carriageReturns) << statement;
    }
}

struct FailureCase {
    long failingStatement;  // 1-based
    // How many progress events must be there when the statement fails. A table is marked after its
    // last statement: a failure at 17, the seed row of `alresz`, still gives 0, and one at 18
    // gives 1.
    size_t labelsSet;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << "statement " << c.failingStatement; }
};

class RunFailureTest : public CreationRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailureTest, StopsAtTheFailingStatementWithTheFinishedTablesMarked) {
    const FailureCase& failure = GetParam();
    // Turns the number counted from 1 into a position counted from 0 among all that is sent:
    // statement 16 is at 8 + 16 - 1 = 23.
    standIn.failQuery(static_cast<long>(kPrelude.size()) + failure.failingStatement - 1, 1142, "command denied");
    EXPECT_EQ(run(), "SQL Error: command denied");
    const std::vector<std::string> sent = standIn.queries();
    // The failing statement is itself recorded as sent: for number 16 that is 8 + 16, and 1 more
    // for the release.
    EXPECT_EQ(sent.size(), kPrelude.size() + static_cast<size_t>(failure.failingStatement) + 1)
        << "nothing after it is sent but the release";
    EXPECT_EQ(sent.back(), kRelease) << "the turn is given back at once";
    EXPECT_EQ(progress.events, firstEvents(failure.labelsSet));
}

// Statement 16 is `alresz`'s definition, 17 its seed row; 34 and 35 are `fekves`, 36 is `munk`.
INSTANTIATE_TEST_SUITE_P(Statements, RunFailureTest,
                         ::testing::Values(FailureCase{1, 0}, FailureCase{2, 0}, FailureCase{15, 0},
                                           FailureCase{16, 0}, FailureCase{17, 0}, FailureCase{18, 1},
                                           FailureCase{27, 5}, FailureCase{28, 6}, FailureCase{35, 9},
                                           FailureCase{36, 10}),
                         [](const auto& info) { return "statement" + std::to_string(info.param.failingStatement); });

// Without a connection no lock was taken, so even the release must be missing.
TEST_F(CreationRunTest, AConnectFailureChangesNoLabelAndSendsNothing) {
    standIn.failConnect(2002, "Can't connect to local server through socket '/nowhere' (2)");
    EXPECT_EQ(run(), "SQL Error: Can't connect to local server through socket '/nowhere' (2)");
    EXPECT_TRUE(standIn.queries().empty());
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(CreationRunTest, WaitsBehindAnotherRunAndGoesOnOnceItsTurnComes) {
    // The first try finds the lock taken; the other run ends during the wait.
    standIn.answerSelects("0");
    // Plays the other run ending during the wait. The count is of reads, not of statements: the
    // two SET statements before the lock are not counted.
    struct TurnComes : parceldb::ForwardingExecutor {
        using ForwardingExecutor::ForwardingExecutor;
        StandIn* standIn = nullptr;
        int selects = 0;
        std::optional<std::string> selectValue(parceldb::Statement lines) override {
            // The first read is the try without waiting and gets "0". The switch comes before the
            // second is passed on, so the waiting try and the later checks get "1".
            if (++selects == 2) standIn->answerSelects("1");
            return inner_.selectValue(lines);
        }
    } turnComes{query};
    // Set afterwards, because the inherited constructor takes nothing but the executor.
    turnComes.standIn = &standIn;
    parceldb::runCreation(turnComes, progress);

    const std::vector<std::string> sent = standIn.queries();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[2], "SELECT GET_LOCK('parceldb-create', 0)\r\n");
    EXPECT_EQ(sent[3], "SELECT GET_LOCK('parceldb-create', 30)\r\n");
    // One more than an undisturbed run, for the second GET_LOCK: 8 + 1 + 36 + 1 = 46.
    EXPECT_EQ(sent.size(), kPrelude.size() + 1 + kRunStatements + 1);
    // The empty notice takes the waiting message back before the first table is marked.
    std::vector<std::string> expected{"notice " + std::string(parceldb::kWaitingForOtherRun), "notice "};
    expected.insert(expected.end(), kCompleteRunEvents.begin(), kCompleteRunEvents.end());
    EXPECT_EQ(progress.events, expected);
}

TEST_F(CreationRunTest, WhenTheOtherRunKeepsTheLockNothingOfTheRunIsSent) {
    // GET_LOCK answers 0 when the wait runs out and NULL on an error. Neither gives the lock, so
    // both must stop the run.
    for (const char* answer : {"0", static_cast<const char*>(nullptr)}) {
        standIn.reset();
        progress.events.clear();
        standIn.answerSelects(answer);
        EXPECT_EQ(run(), std::string(parceldb::kOtherRunInProgress));
        // The list ends with the second try: there is no release, since this run holds nothing,
        // and nothing that could disturb the other run.
        EXPECT_EQ(standIn.queries(), (std::vector<std::string>{kPrelude[0], kPrelude[1], kPrelude[2],
                                                                "SELECT GET_LOCK('parceldb-create', 30)\r\n"}));
        // The waiting message is taken back on giving up too; otherwise it would stay beside the
        // error.
        EXPECT_EQ(progress.events,
                  (std::vector<std::string>{"notice " + std::string(parceldb::kWaitingForOtherRun), "notice "}));
    }
}

// GRANT and the statements on users write to the server's own tables, so a lock wait there
// concerns these and not a table of the database.
constexpr const char* kHeldGrantTables = "A kiszolgáló fiók- és jogosultságtábláit (mysql.global_priv, mysql.db)";

// One statement that meets a lock, with the words for what is held that the message must begin
// with.
struct LockWaitCase {
    std::string name;
    long failingQuery;  // counted from 0 among all the run sends
    bool withPassword;  // the account gets a password: ALTER USER follows CREATE USER
    std::string held;
    size_t labelsSet;
};

class LockWaitTest : public CreationRunTest, public ::testing::WithParamInterface<LockWaitCase> {};

// Error 1205 is reworded from the statement that met it: the message names the database, table or
// grant tables held, then gives the advice, and keeps the server's text on a line of its own.
TEST_P(LockWaitTest, NamesWhatAnotherProgramHoldsAndWhatToDoAboveTheServersText) {
    const LockWaitCase& c = GetParam();
    standIn.failQuery(c.failingQuery, 1205, "Lock wait timeout exceeded; try restarting transaction");
    // A password puts ALTER USER between CREATE USER and the grant. Position kAccountStart + 1 is
    // therefore ALTER USER with a password and the grant without one, and later statements move up
    // by one.
    const parceldb::AccountOptions account{"localhost", c.withPassword ? std::optional<std::string>("pw") : std::nullopt};
    EXPECT_EQ(run(account), c.held +
                                " egy másik program zárolja. Zárja be azt a programot, majd kattintson ismét a "
                                "„Létrehoz” gombra.\nSQL Error: Lock wait timeout exceeded; try restarting transaction");
    EXPECT_EQ(standIn.queries().back(), kRelease);
    // A lock wait stops the run as other errors do: the tables finished before it stay marked.
    EXPECT_EQ(progress.events, firstEvents(c.labelsSet));
}

// Of the 36, statement 2 creates the database, 6 drops `tabla`, 28 creates `tabla`.
INSTANTIATE_TEST_SUITE_P(
    Statements, LockWaitTest,
    ::testing::Values(LockWaitCase{"createUser", kAccountStart, false, kHeldGrantTables, 0},
                      LockWaitCase{"alterUser", kAccountStart + 1, true, kHeldGrantTables, 0},
                      LockWaitCase{"grant", kAccountStart + 1, false, kHeldGrantTables, 0},
                      LockWaitCase{"createDatabase", kAccountStart + 2, false, "A(z) „parceldb” adatbázist", 0},
                      LockWaitCase{"dropTabla", kAccountStart + 6, false, "A(z) „tabla” táblát", 0},
                      LockWaitCase{"createTabla", kAccountStart + 28, false, "A(z) „tabla” táblát", 6}),
    [](const auto& info) { return info.param.name; });

// The advice comes from the progress object, because a button to click exists in only some front
// ends. What is held and the server's text are the same for all.
TEST_F(CreationRunTest, EachFrontEndGivesItsOwnAdviceAfterALockWait) {
    struct CommandLineProgress : RecordingProgress {
        std::string_view retryAdvice() const override { return "Indítsa újra."; }
    } commandLine;
    standIn.failQuery(kAccountStart + 6, 1205, "Lock wait timeout exceeded; try restarting transaction");
    try {
        // Called directly, since run() would pass the fixture's own progress with its default
        // advice.
        parceldb::runCreation(query, commandLine);
        ADD_FAILURE() << "the run went on";
    } catch (const DatabaseError& error) {
        EXPECT_STREQ(error.what(), "A(z) „tabla” táblát egy másik program zárolja. Indítsa újra.\nSQL Error: Lock "
                                   "wait timeout exceeded; try restarting transaction");
    }
}

// The text the stand-in receives for a statement.
std::string sentText(parceldb::Statement statement) {
    std::string text;
    // The last line gets its CR LF too, as the query sends it.
    for (std::string_view line : statement) text += std::string(line) + "\r\n";
    return text;
}

// Answers the run's checks of the server as a server in a given state would.
struct ServerInState : parceldb::ForwardingExecutor {
    using ForwardingExecutor::ForwardingExecutor;
    // The two answers default to a server that takes writes and needs no cluster turn. For the
    // rows, "0" is a Galera node that does not replicate MyISAM tables and is refused, "2" one
    // that does and must take the cluster's turn.
    const char* writable = "1";
    const char* rowsReplicated = "1";
    std::optional<std::string> selectValue(parceldb::Statement lines) override {
        const std::optional<std::string> answer = inner_.selectValue(lines);
        if (lines.data() == parceldb::kWritableServerCheck.data()) return writable;
        if (lines.data() == parceldb::kReplicatedRowsCheck.data()) return rowsReplicated;
        if (lines.data() == parceldb::kClusterStateLook.data()) return clusterState;
        return answer;
    }
    // The stand-in answers every read with rows without end; the looks at the
    // tables are sent, and find them the same each time.
    void selectRows(parceldb::Statement lines, const parceldb::RowHandler& eachRow) override {
        if (lines.data() != parceldb::tablesStateLook().data() && lines.data() != parceldb::tablesChecksum().data()) {
            return inner_.selectRows(lines, eachRow);
        }
        // Sent as a single read and without calling eachRow, so both looks find no rows and the
        // run sees no change between them.
        inner_.selectValue(lines);
    }
    // The turn is renewed by the run's own statements: a second session would
    // interleave its statements with the run's in the stand-in's record.
    std::unique_ptr<parceldb::StatementExecutor> openCompanion() override { return nullptr; }
    // Component status and node state separated by a tab, as in the server's row. It is asked for
    // only where rowsReplicated is "2".
    const char* clusterState = "Primary\tSynced";
};

// The checks run in a fixed order and the first refusal ends them. A server that is both read-only
// and without MyISAM replication is reported as read-only after one check, and the second is never
// sent.
TEST_F(CreationRunTest, AServerThatCannotTakeTheRunIsRefusedAfterItsChecksAndTheTurnGoesBack) {
    const std::string advice(parceldb::kTakesWritesAdvice);
    const std::string notStarted(parceldb::kNotStarted);
    const struct {
        const char* writable;
        const char* rowsReplicated;
        const char* clusterState;
        std::string refusal;
        // How many of the checks that follow the first four statements are sent; the look at the
        // cluster's state is not counted.
        size_t checksSent;
    } cases[] = {
        {"0", "1", "", std::string(parceldb::kReadOnlyServer), 1},
        {"0", "0", "", std::string(parceldb::kReadOnlyServer), 1},
        {"1", "0", "", std::string(parceldb::kGaleraWithoutMyIsam), 2},
        {"1", "2", "non-Primary\tInitialized", notStarted + "a fürt állapota „non-Primary” (wsrep_cluster_status), "
                                                          "a csomóponté „Initialized” (wsrep_local_state_comment)" + advice, 2},
        {"1", "2", "Primary\tDonor/Desynced", notStarted + "a fürt állapota „Primary” (wsrep_cluster_status), "
                                                         "a csomóponté „Donor/Desynced” (wsrep_local_state_comment)" + advice, 2},
    };
    for (const auto& c : cases) {
        standIn.reset();
        progress.events.clear();
        ServerInState server(query);
        server.writable = c.writable;
        server.rowsReplicated = c.rowsReplicated;
        server.clusterState = c.clusterState;
        try {
            parceldb::runCreation(server, progress);
            ADD_FAILURE() << "the run went on";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
        // With 2 checks this is the first 6 statements of the prelude. The foreign key check and
        // the account come later and must not appear.
        std::vector<std::string> expected(kPrelude.begin(), kPrelude.begin() + 4 + static_cast<long>(c.checksSent));
        if (*c.clusterState) expected.push_back(sentText(parceldb::kClusterStateLook));
        expected.push_back(kRelease);
        EXPECT_EQ(standIn.queries(), expected);
        EXPECT_TRUE(progress.events.empty());
    }
}

TEST_F(CreationRunTest, AServerWithoutGaleraPassesTheClusterCheck) {
    // Position 5 is the check that reads @@wsrep_on. A server that does not know the variable is
    // no Galera node, so this one error is taken as a pass and not as a failure.
    standIn.failQuery(5, 1193, "Unknown system variable 'wsrep_on'");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(progress.events, kCompleteRunEvents);
}

// Two locks are in play: GET_LOCK holds off runs on the same node, the turn kept in a table those
// on other nodes. They are given back in the reverse of the order in which they were taken.
TEST_F(CreationRunTest, OnAGaleraNodeTheClusterTurnIsTakenBeforeTheFirstChangeAndGivenBackBeforeTheNodesLock) {
    ServerInState galeraNode(query);
    galeraNode.rowsReplicated = "2";
    parceldb::runCreation(galeraNode, progress);
    const std::vector<std::string> sent = standIn.queries();
    const std::vector<std::string> turn{sentText(parceldb::kCreateTurnDatabase), sentText(parceldb::kCreateTurnTable),
                                        sentText(parceldb::kClaimTurn), sentText(parceldb::kHoldsTurn)};
    // The node's standing is read with the other checks of the server, and again before the first drop.
    const std::string state = sentText(parceldb::kClusterStateLook);
    // The tables are looked at once the turn is held, and again before the first drop.
    const std::vector<std::string> look{sentText(parceldb::tablesStateLook()), sentText(parceldb::tablesChecksum())};
    // 8 of the prelude, 1 look at the state, 4 for the turn, 2 looks of 2 statements, the state
    // again, the 36, and 2 releases: 56.
    ASSERT_EQ(sent.size(), kPrelude.size() + 1 + turn.size() + 2 * look.size() + 1 + kRunStatements + 2);
    std::vector<std::string> checks(kPrelude.begin(), kPrelude.begin() + kAccountStart);
    // The state is read after the wsrep check, which tells that there is a cluster, and before the
    // foreign key check: it goes in at position 6.
    checks.insert(checks.begin() + kAccountStart - 1, state);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + kAccountStart + 1), checks);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + kAccountStart + 1, sent.begin() + kAccountStart + 5), turn);
    EXPECT_EQ(std::vector<std::string>(sent.begin() + kAccountStart + 5, sent.begin() + kAccountStart + 7), look);
    // The first change outside the turn's own database comes only after the turn is held and the
    // tables were looked at.
    EXPECT_EQ(sent[kAccountStart + 7], kPrelude[kAccountStart]);
    // Searched for by its text, so the check does not depend on how many statements precede the
    // drops.
    const auto firstDrop = std::find_if(sent.begin(), sent.end(),
                                        [](const std::string& text) { return text.starts_with("drop table"); });
    ASSERT_NE(firstDrop, sent.end());
    // Nothing may come between the second look and the first drop, or the tables could change
    // unseen before they are removed.
    EXPECT_EQ(std::vector<std::string>(firstDrop - 3, firstDrop), (std::vector<std::string>{look[0], look[1], state}));
    // Both looks send the same text, so a count of 2 rules out a third elsewhere in the run.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), look[0]), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), state), 2);
    EXPECT_EQ(sent[sent.size() - 2], sentText(parceldb::kReleaseTurn));
    EXPECT_EQ(sent.back(), kRelease);
    ASSERT_EQ(progress.targets.size(), 1u);
    // The warning is part of the target line, so the user has it together with the server's name.
    EXPECT_TRUE(progress.targets.front().ends_with(parceldb::kGaleraWritesNotKept)) << progress.targets.front();
    EXPECT_EQ(progress.events, kCompleteRunEvents);
}

// beforeFirstChange is the last point at which a run can stop without a trace. It is called with
// the lock held and the checks passed, and false ends the run with an outcome of its own instead
// of an error.
TEST_F(CreationRunTest, AFrontEndThatSaysNoBeforeTheFirstChangeChangesNothingAndTheTurnGoesBack) {
    struct Declining : RecordingProgress {
        bool beforeFirstChange(parceldb::StatementExecutor& server) override {
            // Shows that the executor handed over is usable inside the call: this read goes out on
            // the run's own connection and appears in the record.
            looked = server.selectValue(parceldb::kWritableServerCheck).has_value();
            return false;
        }
        bool looked = false;
    } declining;
    EXPECT_EQ(parceldb::runCreation(query, declining), parceldb::RunOutcome::Declined);
    EXPECT_TRUE(declining.looked);
    // The seven statements before the account; the hook's own read, a repeat of position 4,
    // follows them, and then the release.
    std::vector<std::string> expected(kPrelude.begin(), kPrelude.begin() + kAccountStart);
    expected.push_back(kPrelude[4]);
    expected.push_back(kRelease);
    EXPECT_EQ(standIn.queries(), expected);
    EXPECT_TRUE(declining.events.empty());
}

TEST_F(CreationRunTest, AFailedReleaseIsReportedUnlessTheConnectionTookTheLockWithIt) {
    // Position 8 + 36 = 44 is the release. The server frees a GET_LOCK lock when its session ends,
    // so a lost connection leaves nothing held and the run still succeeds.
    standIn.failQuery(static_cast<long>(kPrelude.size() + kRunStatements), 2013, "Lost connection to server during query");
    EXPECT_EQ(run(), "") << "the lock went with the connection; the database is complete";
    EXPECT_EQ(progress.events, kCompleteRunEvents);

    standIn.reset();
    progress.events.clear();
    // Here the session lives on and may still hold the lock, so the error is reported although the
    // tables are all made.
    standIn.failQuery(static_cast<long>(kPrelude.size() + kRunStatements), 1142, "command denied");
    EXPECT_EQ(run(), "SQL Error: command denied");
    EXPECT_EQ(progress.events, firstEvents(11));
}

// One choice of account and the exact statements it must lead to.
struct AccountCase {
    std::string name;
    parceldb::AccountOptions account;
    std::vector<std::string> accountStatements;  // after the session prelude, up to and with the grant
};

class AccountTest : public CreationRunTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountTest, MakesExactlyTheNamedAccountAndGrantsItItsDatabase) {
    ASSERT_EQ(run(GetParam().account), "");
    const std::vector<std::string> sent = standIn.queries();
    const std::vector<std::string> expected = GetParam().accountStatements;
    // The range compared below must lie inside the record.
    ASSERT_GE(sent.size(), kAccountStart + expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin() + kAccountStart, sent.begin() + kAccountStart + static_cast<long>(expected.size())),
              expected);
}

// Without a password no ALTER USER is sent. With one it is needed, because CREATE USER IF NOT
// EXISTS passes over an account that is already there and would leave its old password. The
// backslashes in the literal work as escapes because the session's sql_mode was emptied first,
// which switches off NO_BACKSLASH_ESCAPES.
INSTANTIATE_TEST_SUITE_P(
    Accounts, AccountTest,
    ::testing::Values(
        AccountCase{"Default",
                    {},
                    {"CREATE USER IF NOT EXISTS `parceldb`@`localhost`\r\n",
                     "GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`; \r\n"}},
        AccountCase{"OfficeNetwork",
                    {.host = "192.168.1.%", .password = std::nullopt},
                    {"CREATE USER IF NOT EXISTS `parceldb`@`192.168.1.%`\r\n",
                     "GRANT ALL ON `parceldb`.* TO `parceldb`@`192.168.1.%`; \r\n"}},
        // Quotes and a backslash stay inside the literal.
        AccountCase{"Password",
                    {.host = "localhost", .password = "it's a \\ \"test\" ~!"},
                    {"CREATE USER IF NOT EXISTS `parceldb`@`localhost`\r\n",
                     "ALTER USER `parceldb`@`localhost` IDENTIFIED BY 'it\\'s a \\\\ \\\"test\\\" ~!'\r\n",
                     "GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`; \r\n"}}),
    [](const auto& info) { return info.param.name; });

TEST(AccountPasswordTest, OnlyPrintableAsciiIsAcceptedAndNothingElseIsEverMadeAStatement) {
    // The length is given for the last one because a plain literal would end at the NUL and leave
    // the valid password "nul".
    for (const std::string& password : std::vector<std::string>{"jelsz\xC3\xB3", "Mu\xC3\xB1oz", "tab\there", "line\nbreak", std::string("nul\0", 4)}) {
        EXPECT_FALSE(parceldb::isValidAccountPassword(password)) << password;
        // The constructor checks again by itself, so a caller that skips isValidAccountPassword
        // gets an exception and no statement text.
        EXPECT_THROW(parceldb::AccountStatements({"localhost", password}), std::invalid_argument) << password;
    }
    // The accepted range runs from the space to the tilde. Quotes and backslashes belong to it,
    // since they are escaped and not refused.
    for (const std::string password : {"", " ", "S3cret!", "~`'\"\\{}"}) {
        EXPECT_TRUE(parceldb::isValidAccountPassword(password)) << password;
    }
}

// The host is written between backquotes in the statements. Quotes, backquotes and backslashes are
// refused here rather than escaped as in a password. The longest host accepted has 255 characters.
TEST(AccountHostTest, OnlyHostNamesAddressesAndPatternsAreAccepted) {
    const struct {
        std::string host;
        bool valid;
    } cases[] = {
        {"localhost", true},         {"192.168.1.%", true},      {"::1", true},
        {"10.0.0.0/255.0.0.0", true}, {"db-1.office_lan", true},   {"", false},
        {"local'host", false},       {"local`host", false},      {"local\\host", false},
        {"local\"host", false},      {"hoszt\xC3\xA9", false},   {"a b", false},
        {std::string(256, 'a'), false}, {std::string(255, 'a'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parceldb::isValidAccountHost(c.host), c.valid) << c.host;
        if (!c.valid) {
            const parceldb::AccountOptions account{c.host, std::nullopt};
            // This is std::invalid_argument and not DatabaseError, so code that catches only
            // database errors must check the host beforehand.
            EXPECT_THROW(parceldb::AccountStatements{account}, std::invalid_argument) << c.host;
        }
    }
}
