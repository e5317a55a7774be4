#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "connection/statement.h"
#include "creation/creation_run.h"

namespace parceldb {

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
// A failure travels back as an exception_ptr and is handed to `failed` on
// the GUI thread, so that no exception crosses Qt's event delivery.
class CreationWorker {
public:
    using FailureHandler = std::function<void(std::exception_ptr)>;

    // Both must outlive the worker; they are used on the GUI thread only.
    CreationWorker(CreationProgress& window, FailureHandler failed);
    // Stops the run and waits for the statement in progress to return.
    ~CreationWorker();
    CreationWorker(const CreationWorker&) = delete;
    CreationWorker& operator=(const CreationWorker&) = delete;

    // Starts a run through `executor` (which must outlive the run) for
    // `account`, unless one is in progress. Returns whether it started one.
    bool start(StatementExecutor& executor, AccountOptions account, BackupOptions backup = {});
    bool isRunning() const { return running_; }

    // The run sends no further statement; nothing more of it reaches the
    // window, not even its ending or its failure.
    void stop();

private:
    void runOnWorkerThread(StatementExecutor& executor, const AccountOptions& account, const BackupOptions& backup);
    // Runs `call` on the GUI thread, unless the run has been stopped by then.
    void post(std::function<void()> call);
    void finish(std::exception_ptr failure, std::function<void()> ending);

    CreationProgress& window_;
    FailureHandler failed_;
    QObject guiThreadReceiver_;  // lives on the GUI thread; outlives the thread below
    std::atomic<bool> stopRequested_ = false;
    bool running_ = false;  // GUI thread only
    std::thread thread_;
};

}  // namespace parceldb
