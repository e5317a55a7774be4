/*
 * Holds the program-wide object, which takes its title from the executable's path, installs the
 * hint style and starts the event loop unless the program was told to end. Exceptions caught by
 * runHandler come through reportCurrentException to one modal box.
 */
#include "shell/application.h"

#include <QMessageBox>
#include <QProxyStyle>

#include "shell/application_title.h"
#include "shell/exception_message.h"
#include "shell/design_look.h"

namespace parceldb {
namespace {

// The application's style, with the hint pause.
class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return Application::kHintPause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

QString errorReportText(std::string_view message) {
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // "Done" ends in 0x64, above 0x2E, and gains a full stop; "Done!" ends in 0x21 and stays.
    // Without the casts a UTF-8 ending such as 0x91 could count as negative and gain none.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        text += u'.';
    }
    return text;
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), title_(applicationTitle(applicationFilePath())) {
    setStyle(new HintTimingStyle);  // the application takes ownership
}

Application& Application::current() { return *static_cast<Application*>(QCoreApplication::instance()); }

void Application::terminate() {
    // quit() has no effect before exec() has started, so the flag carries an early call over to
    // run().
    terminated_ = true;
    quit();
}

int Application::run(QWidget& mainWindow) {
    if (terminated_) return 1;
    mainWindow.show();
    return exec();
}

void Application::showErrorReport(std::string_view message) {
    QMessageBox box(QMessageBox::Critical, title_, errorReportText(message), QMessageBox::Ok, activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    makeRoomForCaption(box);
    box.exec();
}

void Application::reportCurrentException() noexcept {
    current().showErrorReport(currentExceptionMessage());
}

}  // namespace parceldb
