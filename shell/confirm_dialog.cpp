#include "shell/confirm_dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "shell/design_look.h"
#include "shell/window_placement.h"

namespace parceldb {

const QString ConfirmDialog::kText = QStringLiteral(
    "Hiba. A MySQL adatbáziskezelöt nem találja.\r"
    "A program müködéséhez szükséges.\r"
    "Telepítés lépései:\r"
    "1.MySQL telepítés\r"
    "2.Ezen program futtatás.");

ConfirmDialog::ConfirmDialog(const QString& reason)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"), kText) {
    setTextFormat(Qt::PlainText);
    setInformativeText(reason);
    // The reason comes from the server or the client library: never rich text.
    if (auto* reasonLabel = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        reasonLabel->setTextFormat(Qt::PlainText);
    }
    setDefaultButton(addButton(QMessageBox::Yes));
    makeRoomForCaption(*this);
}

bool ConfirmDialog::askYes() {
    exec();
    return clickedButton() == button(QMessageBox::Yes);
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

// The box settles its size while it is being shown, in more than one step.
void ConfirmDialog::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    centreOnScreen(*this);
}

void ConfirmDialog::resizeEvent(QResizeEvent* event) {
    QMessageBox::resizeEvent(event);
    centreOnScreen(*this);
}

void ConfirmDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    done(QMessageBox::Cancel);
}

}  // namespace parceldb
