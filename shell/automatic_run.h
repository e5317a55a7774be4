#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QMessageBox;

namespace parceldb {

// For the tests that run the program where nothing can be clicked or typed
// (a Wayland compositor without input devices): when the environment sets
// PARCELDB_CREATE_AUTOMATIC_RUN=1, a click on "Létrehoz" once the main window
// is shown, and OK on the dialog that follows. What a person would have read
// goes to standard error instead: every new wait notice, an error report, and
// any other question the program asks (which then ends it with status 1), so
// that such a run never just stands waiting for an answer nobody can give.
class AutomaticRun : public QObject {
public:
    static bool wanted();
    // Made before the first window, so that it answers the start-up check too.
    AutomaticRun();

    // The window whose "Létrehoz" is clicked once it is shown.
    void watch(QWidget& mainWindow);

private:
    void look();
    void reportNewNotice();
    void answer(QMessageBox& box);
    void giveUpOn(const QWidget& question);

    QPointer<QWidget> mainWindow_;
    QTimer poll_;
    bool clicked_ = false;
    QString lastNotice_;
};

}  // namespace parceldb
