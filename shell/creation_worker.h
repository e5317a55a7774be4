#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "connection/statement.h"
#include "creation/creation_run.h"
#include "shell/wait_notice.h"

namespace parceldb {

// What the window learns of a run besides its progress: the run's end, and
// its failure as a message. All of it arrives on the GUI thread.
class RunView : public CreationProgress {
public:
    // The run has returned; its completion message or its failure follows.
    virtual void runEnded() = 0;
    virtual void runFailed(std::string_view message) = 0;
    // Before the run drops tables that hold the user's rows: `question` names
    // them, the server and where they will be kept. True only for yes.
    virtual bool confirmDroppingRows(std::string_view question) = 0;
};

// Runs the creation run on a thread of its own, one run at a time, so that
// the window repaints, moves and answers while the statements wait on the
// server. The worker thread is the only user of the executor while a run
// lasts; the GUI thread touches it again only after the run has ended.
//
// Every call the run makes on its progress interface reaches `window` on the
// GUI thread, in order, posted without waiting for it. The run's ending (the
// completion message, then the closing of the window) is posted as one call
// once the run has returned: a modal dialog runs an event loop of its own,
// and a close posted separately would be delivered inside it.
// A failure travels back as its message, so that no exception crosses Qt's
// event delivery.
class CreationWorker {
public:
    // The window must outlive the worker; it is called on the GUI thread only.
    explicit CreationWorker(RunView& window);
    // Stops the run and waits for the statement in progress to return.
    ~CreationWorker();
    CreationWorker(const CreationWorker&) = delete;
    CreationWorker& operator=(const CreationWorker&) = delete;

    // Starts a run through `executor` (which must outlive the run) for
    // `account`, unless one is in progress. Returns whether it started one.
    // `login` is the database login the connection was given, for the run's record.
    bool start(StatementExecutor& executor, AccountOptions account, BackupOptions backup = {}, std::string login = {});
    bool isRunning() const { return running_; }

    // The statement the run waits on now, with what it waits for and since
    // when, or nothing between statements. Any thread may ask: the window
    // looks on its own clock rather than hearing of every statement, which
    // would cost a short run more than its statements do.
    struct StatementInProgress {
        WaitSubject subject;
        std::chrono::steady_clock::time_point since;
    };
    std::optional<StatementInProgress> statementInProgress() const;

    // The run sends no further statement; nothing more of it reaches the
    // window, not even its ending or its failure.
    void stop();

private:
    void runOnWorkerThread(StatementExecutor& executor, const AccountOptions& account, const BackupOptions& backup,
                           const std::string& login);
    // Asks the window on the GUI thread and waits for the answer; a stop
    // ends the wait as a stopped run.
    bool askOnGuiThread(const std::string& question);
    // Runs `call` on the GUI thread, unless the run has been stopped by then.
    void post(std::function<void()> call);
    void finish(std::optional<std::string> failure, std::function<void()> ending);

    void setStatementInProgress(const WaitSubject* subject);

    RunView& window_;
    mutable std::mutex statementGuard_;
    std::optional<StatementInProgress> statement_;  // guarded by statementGuard_
    QObject guiThreadReceiver_;  // lives on the GUI thread; outlives the thread below
    std::atomic<bool> stopRequested_ = false;
    bool running_ = false;  // GUI thread only
    std::thread thread_;
};

}  // namespace parceldb
