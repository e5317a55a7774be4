#include "shell/confirm_dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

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

void ConfirmDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    done(QMessageBox::Cancel);
}

}  // namespace parceldb
