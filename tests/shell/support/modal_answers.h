#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace parceldb::testing {

// Answers a modal window of the program while the program waits in its modal
// loop: it looks at the active modal window every few milliseconds and, the
// first time one satisfies `matches`, runs `answer` on it. Nothing in the
// program is changed for this; the window is answered as a user would.
class ModalAnswer : public QObject {
public:
    using Match = std::function<bool(QWidget&)>;
    using Answer = std::function<void(QWidget&)>;

    ModalAnswer(Match matches, Answer answer);

    bool answered() const { return answered_; }
    // The window answered, while it still exists.
    QWidget* window() const { return window_; }

private:
    void look();

    Match matches_;
    Answer answer_;
    QTimer timer_;
    bool answered_ = false;
    QPointer<QWidget> window_;
};

// A message box with this caption.
ModalAnswer::Match messageBoxTitled(const QString& caption);
// The splash (TAboutBox).
bool isSplash(QWidget& window);

// The title bar's close box or Alt+F4: the close request a window manager
// sends, delivered through the platform window as it would be.
void closeFromTitleBar(QWidget& window);

// The buttons of a message box, as the user sees them.
QStringList buttonTexts(const QMessageBox& box);

}  // namespace parceldb::testing
