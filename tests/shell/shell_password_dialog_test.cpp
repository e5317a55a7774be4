// The window front-end's password dialog (-p or --account-password without a
// value in window mode), answered as a user would.
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

#include "shell/application.h"
#include "shell/design_look.h"
#include "shell/password_dialog.h"
#include "support/modal_answers.h"

using parceldb::testing::ModalAnswer;

// Each test sets up a ModalAnswer before calling askPassword, because the call returns only once
// the dialog has been dealt with. The answer acts on the dialog and copies what it showed into
// locals, which are checked after the call.
class PasswordDialogTest : public QObject {
    Q_OBJECT

private slots:
    void typedPasswordIsHiddenAndReturned() {
        QString echoShown;
        QString label;
        QString caption;
        int width = 0;
        ModalAnswer answer([](QWidget& window) { return qobject_cast<QInputDialog*>(&window) != nullptr; },
                           [&](QWidget& window) {
                               caption = window.windowTitle();
                               width = window.width();
                               // The cast needs no check: the predicate above accepts only a
                               // QInputDialog.
                               auto& dialog = static_cast<QInputDialog&>(window);
                               label = dialog.labelText();
                               QLineEdit* field = window.findChild<QLineEdit*>();
                               QTest::keyClicks(field, QStringLiteral("Titok 1"));
                               // Inserted as text, since "ő" is outside Latin-1 and has no plain
                               // key click.
                               field->insert(QString::fromUtf8("ő"));
                               // Read before Return closes the dialog.
                               echoShown = field->displayText();
                               QTest::keyClick(field, Qt::Key_Return);
                           });
        const std::optional<std::string> password =
            parceldb::askPassword(QString::fromUtf8(parceldb::kServerPasswordLabel));
        QVERIFY(answer.answered());
        // The result is UTF-8: seven ASCII bytes and two for "ő", nine in all.
        QCOMPARE(password, std::optional<std::string>("Titok 1ő"));
        QCOMPARE(label, QString::fromUtf8("A kiszolgáló jelszava:"));
        QCOMPARE(caption, parceldb::Application::current().title());
        QVERIFY2(width >= parceldb::captionRoom(caption), qPrintable(QString::number(width)));
        // Counted in UTF-16 units, "ő" is one: 7 + 1 = 8.
        QCOMPARE(echoShown.size(), 8);
        QVERIFY(!echoShown.contains(QStringLiteral("Titok")));
    }

    void cancelGivesNoPassword() {
        ModalAnswer answer([](QWidget& window) { return qobject_cast<QInputDialog*>(&window) != nullptr; },
                           [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); });
        // Cancelling gives nullopt, which stays distinct from an empty password.
        QCOMPARE(parceldb::askPassword(QString::fromUtf8(parceldb::kAccountPasswordLabel)), std::nullopt);
        QVERIFY(answer.answered());
    }
};

int main(int argc, char** argv) {
    // Must exist before any widget, and the first test reads its title.
    parceldb::Application app(argc, argv);
    PasswordDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_password_dialog_test.moc"
