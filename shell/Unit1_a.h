#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "shell/creation_worker.h"
#include "shell/wait_notice.h"
#include "ui_Unit1_a.h"

class QLabel;

namespace parceldb {
class ContentScroller;
}

// The main window: heading, the "Létrehoz" button that runs the creation, the
// warning, the eleven progress lines and the notice line beneath them. It
// owns the program's connection (ZC0) and statement executor (ZQ0) for its
// whole life; a run uses them on the worker's thread and shows its progress
// and completion here, on the GUI thread. From the click until the run ends
// the button is disabled and the window shows a busy cursor; a statement
// that waits longer than a moment is named in the notice line, with its
// bound and the seconds it has waited.
class TForm1 : public QWidget, public parceldb::RunView, private Ui::TForm1 {
    Q_OBJECT

public:
    // Runs the start-up check (FormCreate) before returning. The connection
    // and the account are the ones the program was started with.
    explicit TForm1(parceldb::ConnectionOptions connection = {}, parceldb::AccountOptions account = {},
                    parceldb::BackupOptions backup = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation run's view of the window.
    void setProgressCaption(std::size_t step, std::string_view caption) override;
    void showWaitNotice(std::string_view notice) override;
    // In the notice line, before any wait: how far long work is.
    void showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) override;
    void showTarget(std::string_view line) override;
    // Shown beneath the server's line, which stays; the window grows to hold it.
    void showBackupLocation(std::string_view notice) override;
    void showCompletionMessage(std::string_view message) override;
    void closeMainWindow() override;
    void runEnded() override;
    // Brings the notice up to date with the statement the run waits on now;
    // the window's clock calls it several times a second while a run lasts.
    void followStatement(const std::optional<parceldb::CreationWorker::StatementInProgress>& statement);
    void runFailed(std::string_view message) override;
    // A warning box, „Igen” and „Nem”, with „Nem” the default and Escape's answer.
    bool confirmDroppingRows(std::string_view question) override;

protected:
    // Closing the window stops a run in progress before its next statement.
    void closeEvent(QCloseEvent* event) override;
    // The focus shows from the start, not only once Tab has been pressed.
    void changeEvent(QEvent* event) override;

    // For the tests only: the executor a run sends its statements through,
    // given the window's own. The program uses its own unchanged.
    virtual parceldb::StatementExecutor& executorForRun(parceldb::StatementExecutor& own) { return own; }

private:
    void FormCreate();
    void Button1Click();
    void refreshWaitNotice();

    parceldb::Connection ZC0;
    parceldb::Query ZQ0{ZC0};
    std::string login_;  // for the run's record
    parceldb::AccountOptions account_;
    parceldb::BackupOptions backup_;
    // Progress line of table step k (1..11) is progressLines_[k - 1].
    std::array<QLabel*, 11> progressLines_{};
    // Beneath the eleven lines, where the wait notice goes: the server a run
    // works on. The notice, shown only while a run waits, lies above it.
    QLabel* targetLine_ = nullptr;
    QLabel* backupNotice_ = nullptr;
    // Scrolls the window where the screen is too small for it.
    parceldb::ContentScroller* scroller_ = nullptr;
    // The notice the run itself gives (another run holds it up), and the
    // statement being waited on, with its clock.
    QString runNotice_;
    QString workNotice_;
    std::optional<parceldb::CreationWorker::StatementInProgress> waitingFor_;
    QTimer noticeClock_;
    // Declared last: it is stopped and joined before anything it reaches goes.
    parceldb::CreationWorker worker_{*this};
};

// The application's reference to the main window, set as soon as the window
// is being built, so that it is valid while its start-up check runs.
extern TForm1* Form1;
