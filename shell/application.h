#pragma once

#include <QApplication>
#include <QString>

#include <string_view>

namespace parceldb {

// The text of the general error report for an error message: the message,
// followed by "." when its last byte sorts after "." (bytes compared as
// unsigned values). The message is UTF-8.
QString errorReportText(std::string_view message);

// The application object: the title, the end of the program, the hint
// timing, and the general error report.
class Application : public QApplication {
    Q_OBJECT

public:
    // How long the mouse rests on a control before its hint shows, and how
    // long the hint then stays, in milliseconds.
    static constexpr int kHintPause = 500;
    static constexpr int kHintHidePause = 2500;

    Application(int& argc, char** argv);

    // The running application object.
    static Application& current();

    // Made from the program file's name (application_title.h).
    const QString& title() const { return title_; }

    // Tells the program to end without having done anything: run() no longer
    // shows the main window and returns 1, and a running event loop stops.
    void terminate();
    bool isTerminated() const { return terminated_; }

    // Shows the main window, unless the program has been told to end, and
    // processes events until the main window has been closed. Returns the
    // exit status.
    int run(QWidget& mainWindow);

    // Runs a handler connected to a signal or called from an event override.
    // An exception must not travel through Qt's event delivery, so it is
    // caught here, at the handler's edge, and goes to the general error
    // report; the rest of the handler is skipped and the event loop goes on.
    template <class Handler>
    static void runHandler(Handler&& handler) noexcept {
        try {
            handler();
        } catch (...) {
            reportCurrentException();
        }
    }

    // The general error report: a modal message box with the error icon, one
    // "OK" and the title as caption, showing errorReportText(message). The
    // program's other windows are disabled while it is open.
    void showErrorReport(std::string_view message);

private:
    // Shows the exception being handled in the general error report.
    static void reportCurrentException() noexcept;

    QString title_;
    bool terminated_ = false;
};

}  // namespace parceldb
