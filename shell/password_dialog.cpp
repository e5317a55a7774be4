#include "shell/password_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

#include "shell/application.h"
#include "shell/design_look.h"

namespace parceldb {

std::optional<std::string> askPassword(const QString& label) {
    QInputDialog dialog;
    dialog.setWindowTitle(Application::current().title());
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Mégse"));
    // The dialog keeps to its layout's size: its field makes the room for the caption.
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMinimumWidth(captionRoom(dialog.windowTitle()));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace parceldb
