#include "shell/automatic_run.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "shell/application.h"

namespace parceldb {

bool AutomaticRun::wanted() { return qEnvironmentVariable("PARCELDB_CREATE_AUTOMATIC_RUN") == QLatin1String("1"); }

AutomaticRun::AutomaticRun(QWidget& mainWindow) : mainWindow_(mainWindow) {
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, [this] { Application::runHandler([this] { look(); }); });
    poll_.start();
}

void AutomaticRun::look() {
    if (!clicked_ && mainWindow_.isVisible()) {
        if (auto* create = mainWindow_.findChild<QPushButton*>(QStringLiteral("Button1"))) {
            clicked_ = true;
            create->click();
        }
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!clicked_ || !box || !box->isVisible() || box->windowTitle() != Application::current().title()) return;
    const bool failed = box->icon() == QMessageBox::Critical;
    if (failed) std::fprintf(stderr, "%s\n", box->text().toLocal8Bit().constData());
    box->buttons().value(0)->click();
    if (failed) Application::current().exit(1);
}

}  // namespace parceldb
