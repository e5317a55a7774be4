/*
 * Drives the program without a user by polling. Each tick prints a changed wait notice, then
 * answers or gives up on a visible modal window other than the splash; with none in the way, it
 * clicks the main window's button once. The flag clicked_ also tells answer() whether a box
 * bearing the application's title is expected yet.
 */
#include "shell/automatic_run.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "shell/application.h"

namespace parceldb {
namespace {

void writeLine(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

}  // namespace

bool AutomaticRun::wanted() { return qEnvironmentVariable("PARCELDB_CREATE_AUTOMATIC_RUN") == QLatin1String("1"); }

AutomaticRun::AutomaticRun() {
    // The timer also fires inside a modal dialog's own event loop, which is how a box blocking in
    // exec() gets answered.
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, [this] { Application::runHandler([this] { look(); }); });
    poll_.start();
}

void AutomaticRun::watch(QWidget& mainWindow) { mainWindow_ = &mainWindow; }

void AutomaticRun::look() {
    reportNewNotice();
    QWidget* modal = QApplication::activeModalWidget();
    // The splash closes by itself.
    if (modal && modal->isVisible() && modal->objectName() != QLatin1String("AboutBox")) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answer(*box);
        } else {
            giveUpOn(*modal);
        }
        return;
    }
    if (!clicked_ && mainWindow_ && mainWindow_->isVisible()) {
        if (auto* create = mainWindow_->findChild<QPushButton*>(QStringLiteral("Button1"))) {
            // Set before click(), which runs the connected slots at once: a dialog opened there
            // would tick look() again, and answer() would take the box as unexpected.
            clicked_ = true;
            create->click();
        }
    }
}

void AutomaticRun::reportNewNotice() {
    if (!mainWindow_) return;
    const auto* notice = mainWindow_->findChild<QLabel*>(QStringLiteral("WaitNotice"));
    // A missing or hidden label counts as empty text, so a notice seen to vanish and return is
    // printed again.
    const QString text = notice && notice->isVisible() ? notice->text() : QString();
    if (text == lastNotice_) return;
    lastNotice_ = text;
    if (!text.isEmpty()) writeLine(text);
}

void AutomaticRun::answer(QMessageBox& box) {
    // The start-up check could not reach the server: "Yes" ends the program.
    if (box.windowTitle() == QLatin1String("Confirm")) {
        writeLine(box.text().replace(u'\r', u'\n') + u'\n' + box.informativeText());
        if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->click();
        return;
    }
    if (!clicked_ || box.windowTitle() != Application::current().title()) {
        giveUpOn(box);
        return;
    }
    // The critical icon is the one showErrorReport uses, so it marks a failed run, which then ends
    // with status 1.
    const bool failed = box.icon() == QMessageBox::Critical;
    if (failed) writeLine(box.text());
    box.buttons().value(0)->click();
    if (failed) Application::current().exit(1);
}

void AutomaticRun::giveUpOn(const QWidget& question) {
    QString text = question.windowTitle();
    for (const QLabel* label : question.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) text += u'\n' + label->text();
    }
    writeLine(QStringLiteral("automatic run: an unexpected question, left unanswered: ") + text);
    // Before the main window's event loop too: the window is then never shown.
    Application::current().terminate();
    // The quit() inside terminate() asks for status 0; this later call replaces it with 1.
    Application::current().exit(1);
}

}  // namespace parceldb
