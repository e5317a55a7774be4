// The main window without a server (MYSQL_UNIX_PORT names a socket nobody
// listens on): its widgets by their designer names, the hint, the buttons
// that do nothing, a run that cannot connect, and the general error report.
#include <QtTest>

#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QStyleOptionButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <memory>
#include <stdexcept>

#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "shell/application_title.h"
#include "shell/design_look.h"
#include "support/modal_answers.h"
#include "support/progress_labels.h"

using parceldb::testing::closeFromTitleBar;
using parceldb::testing::messageBoxTitled;
using parceldb::testing::kProgressLabels;
using parceldb::testing::ModalAnswer;

namespace {

struct ReportSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
    int width = 0;
};

ModalAnswer::Answer recordAndPressOk(ReportSeen& seen) {
    return [&seen](QWidget& window) {
        auto& box = *qobject_cast<QMessageBox*>(&window);
        seen = {box.windowTitle(), box.text(),         box.icon(), parceldb::testing::buttonTexts(box),
                box.windowModality(), box.width()};
        QTest::mouseClick(box.buttons().value(0), Qt::LeftButton);
    };
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    template <class T>
    T* widget(const char* name) {
        return form->findChild<T*>(QLatin1String(name));
    }

    QStringList progressTexts() {
        QStringList texts;
        for (const char* name : kProgressLabels) texts << widget<QLabel>(name)->text();
        return texts;
    }

private slots:
    void initTestCase() {
        // No server: the start-up check asks; the close box lets the program go on.
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        form = std::make_unique<TForm1>();
        QVERIFY(confirm.answered());
        QVERIFY(!parceldb::Application::current().isTerminated());
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Before anything else has touched the window: the focus is on
    // "Létrehoz" and shows, without Tab having been pressed.
    void focusShowsFromTheStart() {
        auto* button1 = widget<QPushButton>("Button1");
        QCOMPARE(QApplication::focusWidget(), button1);
        QStyleOptionButton option;
        option.initFrom(button1);
        QVERIFY(option.state.testFlag(QStyle::State_HasFocus));
        QVERIFY(option.state.testFlag(QStyle::State_KeyboardFocusChange));
    }

    void window() {
        QCOMPARE(form->objectName(), QString("Form1"));
        QCOMPARE(Form1, form.get());
        QCOMPARE(form->windowTitle(), QString("Létrehoz"));
        // 459 x 352 outside under a 4-pixel border and a 19-pixel caption.
        QCOMPARE(form->size(), QSize(451, 325));
        QVERIFY(form->minimumSize() != form->maximumSize());  // an ordinary resizable frame
        const QRect desktop = form->screen()->availableGeometry();
        QCOMPARE(form->pos(), QPoint(desktop.x() + (desktop.width() - 459) / 2,
                                     desktop.y() + (desktop.height() - 352) / 2));
        QCOMPARE(form->font().families().value(0), QString("MS Sans Serif"));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(parceldb::Application::current().title(),
                 parceldb::applicationTitle(QCoreApplication::applicationFilePath()));
    }

    void labels_data() {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("Label55") << QPoint(64, 16) << "Dűlőtárolás adatbázis létrehozása" << 21;
        QTest::newRow("Label1") << QPoint(16, 112) << "1." << 11;
        QTest::newRow("Label2") << QPoint(16, 128) << "2." << 11;
        QTest::newRow("Label3") << QPoint(16, 144) << "3." << 11;
        QTest::newRow("Label4") << QPoint(16, 160) << "4." << 11;
        QTest::newRow("Label5") << QPoint(16, 176) << "5." << 11;
        QTest::newRow("Label6") << QPoint(16, 192) << "6." << 11;
        QTest::newRow("Label7") << QPoint(16, 208) << "7." << 11;
        QTest::newRow("Label8") << QPoint(16, 224) << "8." << 11;
        QTest::newRow("Label10") << QPoint(16, 240) << "9." << 11;
        QTest::newRow("Label11") << QPoint(8, 256) << "10." << 11;
        QTest::newRow("Label12") << QPoint(8, 272) << "11." << 11;
        QTest::newRow("Label77") << QPoint(304, 136) << "Törlés után az adatokat" << 11;
        QTest::newRow("Label9") << QPoint(305, 152) << "nem lehet visszaállitani!" << 11;
    }
    void labels() {
        QFETCH(QPoint, position);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        auto* label = widget<QLabel>(QTest::currentDataTag());
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), form.get());
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->size(), label->sizeHint());  // sized to its text
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QVERIFY(!label->font().bold());
        QVERIFY(label->isVisible());
        QVERIFY(label->geometry().right() < form->width());
    }

    void buttons_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Button1") << QRect(72, 72, 75, 25) << "Létrehoz" << true;
        QTest::newRow("Button2") << QRect(320, 104, 81, 25) << "Tábla törlése" << false;
        QTest::newRow("Button3") << QRect(312, 72, 99, 25) << "Adatbásis törlése" << true;
    }
    void buttons() {
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        auto* button = widget<QPushButton>(QTest::currentDataTag());
        QVERIFY(button);
        // Where it was laid out, widened around its centre only as far as its caption's margins need.
        QVERIFY(qAbs(button->geometry().center().x() - geometry.center().x()) <= 1);
        QCOMPARE(button->geometry().top(), geometry.top());
        QCOMPARE(button->height(), geometry.height());
        QCOMPARE(button->width(), std::max(geometry.width(), button->sizeHint().width()));
        QVERIFY(form->rect().contains(button->geometry()));
        QCOMPARE(button->text(), text);
        QCOMPARE(button->isVisible(), visible);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->font().pixelSize(), 11);
        // The caption keeps the style's margins inside the button.
        QVERIFY(button->width() >= button->sizeHint().width());
        QVERIFY(button->fontMetrics().horizontalAdvance(text) <= button->width() - 4);
    }

    // Cut down below the size it was laid out for, the window scrolls: a bar
    // along each side that is cut, none where it has the room, and at the
    // bars' ends the last of every line in view; back at their start, every
    // widget where it was laid out.
    void scrollsWhenCutDown_data() {
        const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form.get());
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("as laid out") << QSize(451, 325) << false << false;
        QTest::newRow("larger") << QSize(600, 400) << false << false;
        QTest::newRow("lower, widened by the bar") << QSize(451 + bar, 200) << true << false;
        QTest::newRow("lower") << QSize(451, 200) << true << true;
        QTest::newRow("narrower, heightened by the bar") << QSize(300, 325 + bar) << false << true;
        QTest::newRow("both") << QSize(300, 200) << true << true;
    }
    void scrollsWhenCutDown() {
        QFETCH(QSize, size);
        QFETCH(bool, vertical);
        QFETCH(bool, horizontal);
        QList<QWidget*> content;
        QMap<QWidget*, QRect> laidOut;
        for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->inherits("QScrollBar")) continue;
            content << child;
            laidOut[child] = child->geometry();
        }
        const QSize before = form->size();
        form->resize(size);
        QScrollBar* verticalBar = nullptr;
        QScrollBar* horizontalBar = nullptr;
        for (QScrollBar* bar : form->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            (bar->orientation() == Qt::Vertical ? verticalBar : horizontalBar) = bar;
        }
        QVERIFY(verticalBar && horizontalBar);
        QCOMPARE(verticalBar->isVisible(), vertical);
        QCOMPARE(horizontalBar->isVisible(), horizontal);
        const QRect seen(0, 0, size.width() - (vertical ? verticalBar->width() : 0),
                         size.height() - (horizontal ? horizontalBar->height() : 0));
        if (vertical) {
            QCOMPARE(verticalBar->geometry(), QRect(seen.right() + 1, 0, verticalBar->width(), seen.height()));
        }
        if (horizontal) {
            QCOMPARE(horizontalBar->geometry(), QRect(0, seen.bottom() + 1, seen.width(), horizontalBar->height()));
        }

        // As far as the window was laid out, and no farther.
        QCOMPARE(verticalBar->maximum(), std::max(0, 325 - seen.height()));
        QCOMPARE(horizontalBar->maximum(), std::max(0, 451 - seen.width()));
        verticalBar->setValue(verticalBar->maximum());
        horizontalBar->setValue(horizontalBar->maximum());
        QRect shown;
        for (QWidget* child : content) {
            if (child->isVisible()) shown |= child->geometry();
        }
        QVERIFY2(shown.bottom() <= seen.bottom() && shown.right() <= seen.right(),
                 "the content's end stays out of view");
        if (vertical) QVERIFY(shown.top() < 0);  // the top went out of view instead

        verticalBar->setValue(0);
        horizontalBar->setValue(0);
        for (QWidget* child : content) QCOMPARE(child->geometry(), laidOut[child]);
        form->resize(before);
        QVERIFY(!verticalBar->isVisible() && !horizontalBar->isVisible());
    }

    // Cut down, the window brings the notice line into view as it appears,
    // and leaves the view where the user puts it while the line stays.
    void theNoticeComesIntoViewInACutDownWindow() {
        const QSize before = form->size();
        form->resize(before.width(), 200);
        QScrollBar* verticalBar = nullptr;
        for (QScrollBar* bar : form->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->orientation() == Qt::Vertical) verticalBar = bar;
        }
        QVERIFY(verticalBar && verticalBar->isVisible());
        QCOMPARE(verticalBar->value(), 0);
        auto* notice = widget<QLabel>("WaitNotice");
        form->showWaitNotice("Várakozás…");
        QVERIFY(notice->isVisible());
        QVERIFY(verticalBar->value() > 0);
        QRect seen(0, 0, verticalBar->x(), 200);
        for (QScrollBar* bar : form->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->orientation() == Qt::Horizontal && bar->isVisible()) seen.setHeight(bar->y());
        }
        QVERIFY2(seen.contains(notice->geometry()), "the notice line is out of view");

        verticalBar->setValue(0);
        form->showWaitNotice("Várakozás… még");
        QCOMPARE(verticalBar->value(), 0);

        form->showWaitNotice("");
        form->resize(before);
    }

    // A turn of the wheel over a line of the cut-down window scrolls it:
    // three steps a notch, back to the start the other way.
    void theWheelScrollsACutDownWindow() {
        const QSize before = form->size();
        form->resize(before.width(), 200);
        QScrollBar* verticalBar = nullptr;
        for (QScrollBar* bar : form->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->orientation() == Qt::Vertical) verticalBar = bar;
        }
        QVERIFY(verticalBar && verticalBar->isVisible());
        QVERIFY(verticalBar->maximum() > 3 * verticalBar->singleStep());
        auto* line = widget<QLabel>("Label5");
        // Where the line, which takes no wheel, hands it on: the window. (Qt hands
        // on only the wheel events that come from the platform.)
        const auto turn = [&](int angle) {
            const QPointF at = line->geometry().center();
            QWheelEvent wheel(at, form->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(form.get(), &wheel);
        };
        const QPoint laidOut = line->pos();
        turn(-120);
        QCOMPARE(verticalBar->value(), 3 * verticalBar->singleStep());
        QCOMPARE(line->pos(), laidOut - QPoint(0, verticalBar->value()));
        turn(120);
        QCOMPARE(verticalBar->value(), 0);
        QCOMPARE(line->pos(), laidOut);
        form->resize(before);
    }

    void tabOrder() {
        auto* button1 = widget<QPushButton>("Button1");
        auto* button2 = widget<QPushButton>("Button2");
        auto* button3 = widget<QPushButton>("Button3");
        QCOMPARE(button1->nextInFocusChain(), button2);
        QCOMPARE(button2->nextInFocusChain(), button3);
        // "Létrehoz" comes first; the hidden Button2 is passed over.
        button3->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button3, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button1);
        QTest::keyClick(button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button3);
    }

    void hint() {
        auto* button1 = widget<QPushButton>("Button1");
        QCOMPARE(button1->toolTip(), QString("Az üres adatbázis létrehozása"));
        QCOMPARE(button1->toolTipDuration(), 2500);  // hidden after two and a half seconds
        QCOMPARE(button1->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button1), 500);
        for (QWidget* other : form->findChildren<QWidget*>()) {
            if (other != button1) QVERIFY2(other->toolTip().isEmpty(), qPrintable(other->objectName()));
        }
    }

    void button3DoesNothing() {
        const QStringList before = progressTexts();
        ModalAnswer anyDialog([](QWidget&) { return true; }, closeFromTitleBar);
        QTest::mouseClick(widget<QPushButton>("Button3"), Qt::LeftButton);
        QTest::keyClick(widget<QPushButton>("Button3"), Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(!anyDialog.answered());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(progressTexts(), before);
        QVERIFY(form->isVisible());
    }

    // The connection was not made at start-up, so the run's first statement
    // tries again and fails: the error report, and no label changes.
    void runWithoutServerReportsTheConnectFailure() {
        const QStringList before = progressTexts();
        ReportSeen seen;
        ModalAnswer report(messageBoxTitled(parceldb::Application::current().title()), recordAndPressOk(seen));

        QTest::mouseClick(widget<QPushButton>("Button1"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(report.answered(), 30000);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        const QString socket = qEnvironmentVariable("MYSQL_UNIX_PORT");
        QVERIFY(!socket.isEmpty());
        // The client library's own text, after "SQL Error: "; it ends in ")",
        // which sorts before ".", so no dot is added.
        QCOMPARE(seen.text, QString("SQL Error: Can't connect to local server through socket '%1' (2)").arg(socket));
        QCOMPARE(progressTexts(), before);
        QVERIFY(form->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // A handler's error is turned into the error report at the handler's edge;
    // the rest of the handler is skipped and the event loop carries on.
    void enterOnTheFocusedButtonStartsARun_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    // Without a server the run ends in the error report, after which the
    // button is enabled again and has the focus back.
    void enterOnTheFocusedButtonStartsARun() {
        QFETCH(int, key);
        auto* button1 = widget<QPushButton>("Button1");
        button1->setFocus(Qt::TabFocusReason);
        ReportSeen seen;
        ModalAnswer report(messageBoxTitled(parceldb::Application::current().title()), recordAndPressOk(seen));
        QTest::keyClick(button1, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(report.answered(), 30000);
        QVERIFY(seen.text.startsWith("SQL Error: Can't connect"));
        QTRY_VERIFY(button1->isEnabled());
        QCOMPARE(form->focusWidget(), button1);
    }

    // Long work shows how far it is in the notice line, before any wait, and
    // the line goes once the work has said what it did.
    void longWorkShowsHowFarItIsInTheNoticeLine() {
        auto* notice = widget<QLabel>("WaitNotice");
        form->showWorkProgress("A táblák mentése", 125000, 500000);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QString("A táblák mentése: 125000 / 500000 sor (25%)"));
        form->showWorkProgress("A táblák mentése", 500000, 500000);
        QCOMPARE(notice->text(), QString("A táblák mentése: 500000 / 500000 sor (100%)"));
        form->setProgressCaption(1, "1.Alrész tábla létrehozva ");
        QVERIFY(!notice->isVisible());
        form->setProgressCaption(1, "1.");  // back as it was for the tests after this one
        widget<QLabel>("Label1")->setAccessibleName("1.Alrész tábla: még nincs létrehozva");
    }

    // Screen readers: the window is a frame named by its title; each progress
    // line names its table and whether it is done.
    void accessible() {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Létrehoz"));
        const QStringList expected = {"1.Alrész tábla", "2.Bérlö tábla", "3.Müvelési ág tábla",
                                      "4.Tulajdonforma tábla", "5.Város tábla", "6.Tulajdonos tábla", "7.Tábla",
                                      "8.Haszonbérlet tábla", "9.Kifizetés tábla", "10.Fekvés tábla",
                                      "11.Munka tábla"};
        for (int k = 0; k < 11; ++k) {
            QAccessibleInterface* line = QAccessible::queryAccessibleInterface(widget<QLabel>(kProgressLabels[k]));
            QCOMPARE(line->text(QAccessible::Name), expected[k] + ": még nincs létrehozva");
        }
        form->setProgressCaption(4, "4.Tulajdonforma tábla létrehozva.");
        QCOMPARE(QAccessible::queryAccessibleInterface(widget<QLabel>("Label4"))->text(QAccessible::Name),
                 QString("4.Tulajdonforma tábla létrehozva."));
        form->setProgressCaption(4, "4.");  // back as it was for the tests after this one
        widget<QLabel>("Label4")->setAccessibleName("4.Tulajdonforma tábla: még nincs létrehozva");
    }

    // The room the dialogs leave for their captions is enough for both title
    // bars: openbox's (bold, beside an icon and three buttons of about 100
    // pixels) and Qt's own on Wayland (14 pixels, centred, 80 pixels of buttons
    // and margins on the right).
    void captionRoomFitsBothTitleBars() {
        for (const QString& caption : {QString("parceldb-create"), QString("Confirm"), QString("Betöltés...")}) {
            QFont bold = QApplication::font("QMdiSubWindowTitleBar");
            bold.setBold(true);
            QFont centred = QApplication::font();
            centred.setPixelSize(14);
            QVERIFY(parceldb::captionRoom(caption) >= QFontMetrics(bold).horizontalAdvance(caption) + 100);
            QVERIFY(parceldb::captionRoom(caption) >= QFontMetrics(centred).horizontalAdvance(caption) + 2 * 80);
        }
    }

    void errorLeavingAHandlerIsReportedAndTheProgramGoesOn() {
        int reached = 0, afterTheError = 0;
        const auto failing = [&](auto error) {
            return [&, error] {
                parceldb::Application::runHandler([&] {
                    ++reached;
                    throw error;
                    ++afterTheError;
                });
            };
        };
        ReportSeen seen;
        {
            ModalAnswer report(messageBoxTitled(parceldb::Application::current().title()), recordAndPressOk(seen));
            QTimer::singleShot(0, form.get(), failing(std::runtime_error("Failure inside an event handler")));
            QTRY_VERIFY(report.answered());
        }
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QCOMPARE(seen.text, QString("Failure inside an event handler."));
        QVERIFY(seen.width >= parceldb::captionRoom(seen.title));
        {
            ModalAnswer report(messageBoxTitled(parceldb::Application::current().title()), recordAndPressOk(seen));
            QTimer::singleShot(0, form.get(), failing(42));  // not an exception class: no message of its own
            QTRY_VERIFY(report.answered());
        }
        QCOMPARE(seen.text, QString("Ismeretlen hiba."));
        QCOMPARE(reached, 2);
        QCOMPARE(afterTheError, 0);

        bool timerRan = false;
        QTimer::singleShot(0, form.get(), [&] { timerRan = true; });
        QTRY_VERIFY(timerRan);
    }

    void cleanupTestCase() {
        // Closing the main window ends the program's event loop.
        QTimer::singleShot(0, form.get(), [this] { form->close(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char** argv) {
    parceldb::Application app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_main_window_test.moc"
