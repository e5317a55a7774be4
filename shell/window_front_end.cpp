#include "shell/window_front_end.h"

#include <optional>

#include "creation/backup_file.h"
#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "shell/automatic_run.h"
#include "shell/password_dialog.h"

namespace parceldb {

int runWindowFrontEnd(char* programPath, WindowStart start) {
    const TemporaryBackupRemovedAtSignals removedAtSignals;
    // The command line is already read: Qt gets none of it.
    int argumentCount = 1;
    char* arguments[] = {programPath, nullptr};
    Application application(argumentCount, arguments);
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
    return application.run(mainWindow);
}

}  // namespace parceldb
