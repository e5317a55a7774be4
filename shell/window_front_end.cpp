#include "shell/window_front_end.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "creation/backup_file.h"
#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "shell/automatic_run.h"
#include "shell/password_dialog.h"

namespace parceldb {
namespace {

// The passwords, then the splash and the main window; the exit status.
int runWindows(WindowStart start) {
    std::optional<AutomaticRun> automaticRun;
    if (AutomaticRun::wanted()) automaticRun.emplace();
    if (start.askForPassword) {
        const std::optional<std::string> password = askPassword(QString::fromUtf8(kServerPasswordLabel));
        if (!password) return 1;
        start.connection.password = *password;
    }
    if (start.askForAccountPassword) {
        start.account.password = askPassword(QString::fromUtf8(kAccountPasswordLabel));
        if (!start.account.password) return 1;
    }
    // Runs the start-up check.
    TForm1 mainWindow(std::move(start.connection), std::move(start.account), std::move(start.backup));
    if (automaticRun) automaticRun->watch(mainWindow);
    return Application::current().run(mainWindow);
}

// Qt 6.4's Wayland client can hang for ever while it closes its connection to
// the compositor: one of its event threads ends with a read still prepared,
// and the other then waits on that read, and the application's destructor on
// it. By the time the windows are gone the run has ended, its connection is
// closed and its files are written, so on Wayland the program ends here,
// without that teardown.
[[noreturn]] void endWithoutWaylandTeardown(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int runWindowFrontEnd(char* programPath, WindowStart start) {
    const TemporaryBackupRemovedAtSignals removedAtSignals;
    // The command line is already read: Qt gets none of it.
    int argumentCount = 1;
    char* arguments[] = {programPath, nullptr};
    Application application(argumentCount, arguments);
    const int status = runWindows(std::move(start));
    if (QGuiApplication::platformName() == QLatin1String("wayland")) endWithoutWaylandTeardown(status);
    return status;
}

}  // namespace parceldb
