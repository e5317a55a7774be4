#include "shell/creation_worker.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "creation/run_record.h"
#include "creation/stopping_executor.h"
#include "creation/tables_at_risk.h"
#include "shell/exception_message.h"

namespace parceldb {
namespace {

// How often long work's progress is passed to the window at most.
constexpr std::chrono::milliseconds kWorkPostInterval{100};

// How often a run waiting for the user's answer looks whether it was stopped.
constexpr std::chrono::milliseconds kAnswerPoll{50};

// Ends a stopped run before its next statement. Not a DatabaseError, so the
// run sends nothing more, not even the release of its turn: the server gives
// the turn back when the connection closes.
struct RunStopped {};

// Tells of each statement as it goes to the server, with what the run
// declared it waits for, and as it returns, however it returns.
class WatchedExecutor : public ForwardingExecutor {
public:
    using Announce = std::function<void(const WaitSubject*)>;
    WatchedExecutor(StatementExecutor& inner, const std::optional<WaitSubject>& declared, Announce announce)
        : ForwardingExecutor(inner), declared_(declared), announce_(std::move(announce)) {}

    void renewIfStale() override {
        const Watch watch(*this, reconnectionWait());
        ForwardingExecutor::renewIfStale();
    }
    void execute(Statement lines) override {
        const Watch watch(*this, declaredWait());
        ForwardingExecutor::execute(lines);
    }
    std::optional<std::string> selectValue(Statement lines) override {
        const Watch watch(*this, declaredWait());
        return ForwardingExecutor::selectValue(lines);
    }
    void selectRows(Statement lines, const RowHandler& eachRow) override {
        const Watch watch(*this, declaredWait());
        ForwardingExecutor::selectRows(lines, eachRow);
    }

private:
    // The run declares every statement's subject; the engine's tests hold it to that.
    WaitSubject declaredWait() const { return declared_ ? *declared_ : serverWait(); }

    struct Watch {
        Watch(WatchedExecutor& owner, const WaitSubject& subject) : owner_(owner) { owner_.announce_(&subject); }
        ~Watch() { owner_.announce_(nullptr); }
        WatchedExecutor& owner_;
    };
    const std::optional<WaitSubject>& declared_;
    Announce announce_;
};

// The run's view of the window, on the worker thread. Progress lines and
// wait notices go out at once; the ending is kept until the run has returned.
class PostingProgress : public CreationProgress {
public:
    using Ask = std::function<bool(const std::string&)>;
    PostingProgress(CreationProgress& window, std::function<void(std::function<void()>)> post, Ask ask,
                    RunRecorder& recorder, std::optional<std::string> backupFolder)
        : window_(window), post_(std::move(post)), ask_(std::move(ask)), recorder_(recorder),
          backupFolder_(std::move(backupFolder)) {}

    // The same look, facts and default as the command line's question; the
    // tables as a run leaves them ask nothing.
    bool beforeFirstChange(StatementExecutor& server) override {
        const TablesAtRisk atRisk = tablesAtRisk(server, kRetryByClickingCreate);
        recorder_.lookedAt(atRisk);
        if (atRisk.empty()) return true;
        return ask_("Figyelem: " + tablesAtRiskText(atRisk, backupFolder_) + "\n\n" + target_ + "\n\nFolytatja?");
    }
    void firstDropDone() override { recorder_.dropsBegan(); }

    void setProgressCaption(std::size_t step, std::string_view caption) override {
        post_([&window = window_, step, text = std::string(caption)] { window.setProgressCaption(step, text); });
    }
    void showWaitNotice(std::string_view notice) override {
        post_([&window = window_, text = std::string(notice)] { window.showWaitNotice(text); });
    }
    void showTarget(std::string_view line) override {
        target_ = line;
        recorder_.targetShown(line);
        post_([&window = window_, text = std::string(line)] { window.showTarget(text); });
    }
    // At most a few times a second, and the last one always.
    void showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) override {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastWorkPosted_ < kWorkPostInterval && done != total) return;
        lastWorkPosted_ = now;
        post_([&window = window_, text = std::string(what), done, total] { window.showWorkProgress(text, done, total); });
    }
    // The window has one place for these lines: each new one joins those of the run before it.
    void showBackupLocation(std::string_view notice) override {
        backupLines_ += (backupLines_.empty() ? "" : "\n") + std::string(notice);
        post_([&window = window_, text = backupLines_] { window.showBackupLocation(text); });
    }
    void showCompletionMessage(std::string_view message) override {
        ending_.push_back([&window = window_, text = std::string(message)] { window.showCompletionMessage(text); });
    }
    void closeMainWindow() override {
        ending_.push_back([&window = window_] { window.closeMainWindow(); });
    }
    // Kept on the run's thread for the executor, which tells the window.
    void statementsWaitFor(const WaitSubject* subject) override {
        declared_ = subject ? std::optional<WaitSubject>(*subject) : std::nullopt;
    }
    const std::optional<WaitSubject>& declared() const { return declared_; }

    std::function<void()> ending() const {
        return [calls = ending_] {
            for (const std::function<void()>& call : calls) call();
        };
    }

private:
    CreationProgress& window_;
    std::function<void(std::function<void()>)> post_;
    Ask ask_;
    RunRecorder& recorder_;
    std::optional<std::string> backupFolder_;
    std::string target_;
    std::string backupLines_;
    std::chrono::steady_clock::time_point lastWorkPosted_{};
    std::vector<std::function<void()>> ending_;
    std::optional<WaitSubject> declared_;
};

}  // namespace

CreationWorker::CreationWorker(RunView& window) : window_(window) {}

CreationWorker::~CreationWorker() {
    stop();
    if (thread_.joinable()) thread_.join();
}

bool CreationWorker::start(StatementExecutor& executor, AccountOptions account, BackupOptions backup,
                           std::string login) {
    if (running_) return false;
    running_ = true;
    stopRequested_ = false;
    thread_ = std::thread(
        [this, &executor, account = std::move(account), backup = std::move(backup), login = std::move(login)] {
            runOnWorkerThread(executor, account, backup, login);
        });
    return true;
}

bool CreationWorker::askOnGuiThread(const std::string& question) {
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    QMetaObject::invokeMethod(
        &guiThreadReceiver_,
        [this, answer, question] {
            bool yes = false;
            try {
                if (!stopRequested_) yes = window_.confirmDroppingRows(question);
            } catch (...) {
            }
            answer->set_value(yes);
        },
        Qt::QueuedConnection);
    while (answered.wait_for(kAnswerPoll) != std::future_status::ready) {
        if (stopRequested_) throw RunStopped{};
    }
    return answered.get();
}

void CreationWorker::stop() { stopRequested_ = true; }

// The window's run is recorded with the exit status the command line gives
// for the same outcome.
void CreationWorker::runOnWorkerThread(StatementExecutor& executor, const AccountOptions& account,
                                       const BackupOptions& backup, const std::string& login) {
    RunRecorder recorder(login);
    PostingProgress progress(
        window_, [this](std::function<void()> call) { post(std::move(call)); },
        [this](const std::string& question) { return askOnGuiThread(question); }, recorder, backup.folder);
    std::optional<std::string> failure;
    try {
        WatchedExecutor watched(executor, progress.declared(),
                                [this](const WaitSubject* subject) { setStatementInProgress(subject); });
        StoppingExecutor stoppable(watched, {[this] {
                                       if (stopRequested_) throw RunStopped{};
                                   }});
        if (runCreation(stoppable, progress, account, backup, &recorder.kept) == RunOutcome::Completed) {
            recorder.finish(RunEnd::completed, 0);
        } else {
            recorder.finish(RunEnd::declined, 1);
        }
    } catch (const RunStopped&) {
        failure = currentExceptionMessage();
        recorder.finish(RunEnd::stopped, 1, "az ablak bezárult");
    } catch (...) {
        failure = currentExceptionMessage();
        recorder.finish(RunEnd::failed, 1, *failure);
    }
    QMetaObject::invokeMethod(
        &guiThreadReceiver_, [this, failure, ending = progress.ending()] { finish(failure, ending); },
        Qt::QueuedConnection);
}

void CreationWorker::setStatementInProgress(const WaitSubject* subject) {
    const std::lock_guard lock(statementGuard_);
    if (subject) statement_ = StatementInProgress{*subject, std::chrono::steady_clock::now()};
    else statement_.reset();
}

std::optional<CreationWorker::StatementInProgress> CreationWorker::statementInProgress() const {
    const std::lock_guard lock(statementGuard_);
    return statement_;
}

void CreationWorker::post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        &guiThreadReceiver_,
        [this, call = std::move(call)] {
            if (stopRequested_) return;
            try {
                call();
            } catch (...) {
                window_.runFailed(currentExceptionMessage());
            }
        },
        Qt::QueuedConnection);
}

void CreationWorker::finish(std::optional<std::string> failure, std::function<void()> ending) {
    thread_.join();  // the thread has nothing left to do but return
    running_ = false;
    if (stopRequested_) return;
    // Called from Qt's event delivery: every error ends here, as a message.
    try {
        window_.runEnded();
        if (!failure) {
            ending();
            return;
        }
    } catch (...) {
        failure = currentExceptionMessage();
    }
    window_.runFailed(*failure);
}

}  // namespace parceldb
