/*
 * Polls with a timer that fires inside the program's own modal loop, so a ModalAnswer must exist
 * before the blocking call that opens the window; the free functions supply matchers and a closing
 * action for it.
 */
#include "support/modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWindow>

namespace parceldb::testing {

ModalAnswer::ModalAnswer(Match matches, Answer answer) : matches_(std::move(matches)), answer_(std::move(answer)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswer::look);
    timer_.start();
}

void ModalAnswer::look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !matches_(*modal)) return;
    // Stopped before the answer runs, since an answer that processes events would otherwise let
    // look() answer the same window again.
    timer_.stop();
    answered_ = true;
    window_ = modal;
    answer_(*modal);
}

ModalAnswer::Match messageBoxTitled(const QString& caption) {
    return [caption](QWidget& window) {
        return qobject_cast<QMessageBox*>(&window) != nullptr && window.windowTitle() == caption;
    };
}

bool isSplash(QWidget& window) { return window.inherits("TAboutBox"); }

// Needs a window that has been shown: windowHandle() is null before that.
void closeFromTitleBar(QWidget& window) {
    // QWindow::close() goes through the platform window, the same way as a
    // window manager's close request.
    window.windowHandle()->close();
}

QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) texts << button->text();
    return texts;
}

}  // namespace parceldb::testing
