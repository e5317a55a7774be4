#include "shell/usage_error_box.h"

#include <QMessageBox>

#include <cstdlib>

#include "shell/application.h"

namespace parceldb {
namespace {

// Without one of these Qt has no display to open and ends the process.
bool displayNamed() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

void showUsageErrorBox(char* programPath, const std::string& text) {
    if (!displayNamed()) return;
    int argumentCount = 1;
    char* arguments[] = {programPath, nullptr};
    Application application(argumentCount, arguments);
    QMessageBox box(QMessageBox::Critical, application.title(), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace parceldb
