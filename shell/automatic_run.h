#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace parceldb {

// For the tests that run the program where nothing can be clicked or typed
// (a Wayland compositor without input devices): when the environment sets
// PARCELDB_CREATE_AUTOMATIC_RUN=1, a click on "Létrehoz" once the main window
// is shown, and OK on the dialog that follows. An error report is written to
// standard error as well, and the program then ends with status 1.
class AutomaticRun : public QObject {
public:
    static bool wanted();
    explicit AutomaticRun(QWidget& mainWindow);

private:
    void look();

    QWidget& mainWindow_;
    QTimer poll_;
    bool clicked_ = false;
};

}  // namespace parceldb
