// Start-up without a server (MYSQL_UNIX_PORT names a socket nobody listens
// on): the splash, the "Confirm" dialog and every way of answering it. Each
// case is a program start of its own, with its own application object.
#include <QtTest>

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <memory>

#include "shell/Unit1_a.h"
#include "shell/Unit1b.h"
#include "shell/application.h"
#include "shell/confirm_dialog.h"
#include "shell/design_look.h"
#include "shell/window_placement.h"
#include "support/modal_answers.h"

using parceldb::testing::closeFromTitleBar;
using parceldb::testing::isSplash;
using parceldb::testing::messageBoxTitled;
using parceldb::testing::ModalAnswer;

namespace {

int argumentCount;
char** arguments;

const QString kConfirmText = QString::fromUtf8(
    "Hiba. A MySQL adatbáziskezelöt nem találja.\r"
    "A program müködéséhez szükséges.\r"
    "Telepítés lépései:\r"
    "1.MySQL telepítés\r"
    "2.Ezen program futtatás.");

// Counts the Show events the main window receives, from before it exists.
class MainWindowShows : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->inherits("TForm1")) ++count;
        return false;
    }
};

// Watches the splash from the moment it is on screen until it is gone, by
// the order of events and not by the clock: which tick of its Timer1 hid it,
// and what the timer and the rest of the program looked like meanwhile.
class SplashWatch : public QObject {
public:
    SplashWatch() {
        poll_.setInterval(2);
        connect(&poll_, &QTimer::timeout, this, &SplashWatch::look);
        poll_.start();
    }

    QPointer<QWidget> splash;  // null again once the splash has freed itself
    QPointer<QTimer> timer;    // its Timer1
    bool seen = false;
    bool referencedWhileShown = false;  // AboutBox designated it while it was on screen
    bool timerRunningWhenSeen = false;
    int intervalAtFirstTick = -1;
    int ticks = 0;        // Timer1's ticks the program has handled
    int hiddenByTick = -1;  // which tick's handling hid it; 0: hidden otherwise, -1: not hidden
    bool mainWindowHiddenMeanwhile = true;
    bool form1SetMeanwhile = true;
    // While set, Timer1's ticks are held back from the program (five at most),
    // so that no tick can come first on a slow machine.
    bool holdTicks = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == timer && event->type() == QEvent::Timer) {
            if (holdTicks && heldTicks_ < 5) {
                ++heldTicks_;
                return true;
            }
            tickInProgress_ = true;
            if (ticks == 0) intervalAtFirstTick = timer->interval();
        } else if (watched == splash && event->type() == QEvent::Hide && hiddenByTick < 0) {
            hiddenByTick = tickInProgress_ ? ticks + 1 : 0;
        }
        return false;
    }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!seen && modal && isSplash(*modal) && modal->isVisible()) {
            seen = true;
            splash = modal;
            referencedWhileShown = AboutBox == modal;
            timer = modal->findChild<QTimer*>("Timer1");
            timerRunningWhenSeen = timer && timer->isActive();
            if (timer) {
                timer->installEventFilter(this);
                // Connected after the program's own handler, so it runs once that has.
                connect(timer, &QTimer::timeout, this, [this] {
                    ++ticks;
                    tickInProgress_ = false;
                });
            }
            splash->installEventFilter(this);
        }
        if (!seen || hiddenByTick >= 0) return;
        if (!Form1) form1SetMeanwhile = false;
        else if (Form1->isVisible()) mainWindowHiddenMeanwhile = false;
    }

    QTimer poll_;
    bool tickInProgress_ = false;
    int heldTicks_ = 0;
};

// Without a window manager (offscreen) a window has no frame, so it may lie off
// the middle by the frame it was placed for; under a window manager the
// end-to-end test measures the frame itself.
bool placedInTheMiddle(const QWidget& window) {
    const QPoint offset = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    return qAbs(offset.x()) <= parceldb::kFrameAllowance.width() && qAbs(offset.y()) <= parceldb::kFrameAllowance.height();
}

QMessageBox& asMessageBox(QWidget& window) { return *qobject_cast<QMessageBox*>(&window); }

QWidget& keyTarget(QWidget& window) { return window.focusWidget() ? *window.focusWidget() : window; }

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // "About one second" without a clock: the splash is hidden while the
    // first tick of Timer1 is handled, Timer1 runs from before the splash is
    // on screen, and its interval is 1000 ms. A longer splash, whether by a
    // longer interval or by a later tick or timer, fails; a slow machine
    // changes none of this.
    void splashShowsForAboutOneSecondWithTheMainWindowHidden() {
        parceldb::Application app(argumentCount, arguments);
        AboutBox = nullptr;  // a fresh program start
        SplashWatch watch;
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);

        TForm1 form;

        QVERIFY(watch.seen);
        QVERIFY(watch.timerRunningWhenSeen);
        QCOMPARE(watch.hiddenByTick, 1);
        QCOMPARE(watch.intervalAtFirstTick, 1000);
        QVERIFY(watch.form1SetMeanwhile);
        QVERIFY(watch.mainWindowHiddenMeanwhile);
        QVERIFY(confirm.answered());  // the start-up check went on after the splash
        QVERIFY(!form.isVisible());
        // It frees itself, and the reference no longer designates it.
        QVERIFY(watch.referencedWhileShown);
        QTRY_VERIFY(watch.splash.isNull());
        QVERIFY2(AboutBox == nullptr, "the reference still designates the freed splash");
        QCOMPARE(watch.ticks, 1);
    }

    void closingTheSplashEarlyShortensTheWait() {
        parceldb::Application app(argumentCount, arguments);
        AboutBox = nullptr;
        SplashWatch watch;
        watch.holdTicks = true;  // until the start-up check has gone on
        ModalAnswer closeSplash(isSplash, closeFromTitleBar);
        int ticksWhenConfirmCame = -1;
        ModalAnswer confirm(messageBoxTitled("Confirm"), [&](QWidget& dialog) {
            ticksWhenConfirmCame = watch.ticks;
            watch.holdTicks = false;
            closeFromTitleBar(dialog);
        });

        TForm1 form;

        QVERIFY(closeSplash.answered());
        QVERIFY(confirm.answered());
        // The check went on before the program saw a tick of the splash's timer ...
        QCOMPARE(ticksWhenConfirmCame, 0);
        QCOMPARE(watch.hiddenByTick, 0);
        QVERIFY(watch.mainWindowHiddenMeanwhile);
        // ... and the timer still releases the closed splash.
        QTRY_VERIFY(watch.splash.isNull());
        QCOMPARE(watch.ticks, 1);
        QVERIFY2(AboutBox == nullptr, "the reference still designates the freed splash");
    }

    // A splash is created only while the reference is empty: one that still
    // exists is neither shown again nor joined by a second.
    void noSecondSplashWhileTheReferenceDesignatesOne() {
        parceldb::Application app(argumentCount, arguments);
        QPointer<TAboutBox> existing = new TAboutBox;
        AboutBox = existing;
        SplashWatch watch;
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);

        TForm1 form;

        QVERIFY(confirm.answered());
        QVERIFY(!watch.seen);
        QVERIFY(existing.isNull() || !existing->isVisible());
        QVERIFY(AboutBox == existing.data());
        delete existing.data();
        QVERIFY2(AboutBox == nullptr, "the reference still designates the freed splash");
    }

    void splashWindow() {
        parceldb::Application app(argumentCount, arguments);
        QPointer<TAboutBox> box = new TAboutBox;
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));

        QCOMPARE(box->objectName(), QString("AboutBox"));
        QCOMPARE(box->windowTitle(), QString::fromUtf8("Betöltés..."));
        QCOMPARE(box->size(), QSize(429, 306));
        QCOMPARE(box->minimumSize(), QSize(429, 306));
        QCOMPARE(box->maximumSize(), QSize(429, 306));
        const Qt::WindowFlags flags = box->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(box->font().pixelSize(), 11);
        QVERIFY(placedInTheMiddle(*box));

        auto* panel = box->findChild<QFrame*>("Panel1");
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), QRect(1, 4, 425, 297));
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0, 255, 0));
        // Lowered outer and raised inner bevel, one pixel each.
        QCOMPARE(panel->frameShape(), QFrame::Box);
        QCOMPARE(panel->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel->lineWidth(), 1);
        QCOMPARE(panel->midLineWidth(), 0);

        auto* timer = box->findChild<QTimer*>("Timer1");
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);

        delete box;  // before its timer would free it
    }

    void splashLabels_data() {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QString>("colour");
        QTest::newRow("Version") << QRect(128, 40, 154, 24) << "Dűlőtár " << 19 << true << true << "black";
        QTest::newRow("Label1") << QRect(168, 64, 74, 16) << "Versió: 2.7" << 13 << true << true << "window";
        QTest::newRow("Label2") << QRect(184, 80, 37, 16) << "2010." << 13 << true << true << "window";
        QTest::newRow("Label8") << QRect(144, 104, 117, 13) << "Az adatbázis létrehozása" << 12 << false << false
                                << "window text";
        // The maker lines: made-up maker, reserved example domains, zeros for numbers.
        QTest::newRow("Label3") << QRect(80, 160, 251, 16) << "Készítette: Példa Szoftverműhely" << 13 << true
                                << true << "window";
        QTest::newRow("Label4") << QRect(112, 176, 195, 16) << "Programozó: Minta Pál" << 13 << true << true
                                << "window";
        QTest::newRow("Label5") << QRect(104, 192, 204, 16) << "9999 Mintaváros, Példa utca 0." << 13 << true
                                << true << "window";
        QTest::newRow("Label6") << QRect(128, 208, 154, 16) << "Telefon: 00-000-0000" << 13 << true << true
                                << "window";
        QTest::newRow("Label9") << QRect(136, 224, 151, 16) << "Mobil: 00-00-000-0000" << 13 << true << true
                                << "window";
        QTest::newRow("Label7") << QRect(128, 240, 161, 16) << "E-mail: info@example.com" << 13 << true << true
                                << "caption text";
        QTest::newRow("Label10") << QRect(136, 264, 145, 24) << "www.example.com" << 19 << true << true
                                 << "window text";
    }
    // Texts, boxes, fonts and colours. A box may only have grown where the
    // face in use needs more room than "MS Sans Serif" did, and a centred
    // label keeps its centre.
    void splashLabels() {
        QFETCH(QRect, designed);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(bool, centred);
        QFETCH(QString, colour);
        parceldb::Application app(argumentCount, arguments);
        const QPalette standard = QApplication::palette();
        const QColor expectedColour = colour == "black"         ? QColor(Qt::black)
                                      : colour == "window"      ? standard.color(QPalette::Base)
                                      : colour == "window text" ? standard.color(QPalette::WindowText)
                                                                : standard.color(QPalette::HighlightedText);
        QCOMPARE(standard.color(QPalette::Base), QColor(Qt::white));  // the window colour is white
        TAboutBox box;
        auto* label = box.findChild<QLabel*>(QTest::currentDataTag());
        QVERIFY(label);
        QCOMPARE(label->parentWidget()->objectName(), QString("Panel1"));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->palette().color(QPalette::WindowText), expectedColour);
        QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
        QCOMPARE(label->autoFillBackground(), !centred);  // only Label8 is not transparent
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0, 255, 0));

        const QRect area = label->geometry();
        QCOMPARE(area.top(), designed.top());
        QVERIFY(area.width() >= designed.width() && area.height() >= designed.height());
        if (centred) QVERIFY(qAbs(area.center().x() - designed.center().x()) <= 1);
        else QCOMPARE(area.left(), designed.left());
        if (area.width() > designed.width()) QCOMPARE(area.width(), label->sizeHint().width());
        QVERIFY(label->sizeHint().width() <= area.width());  // nothing cut off
        QVERIFY(label->sizeHint().height() <= area.height());
        QVERIFY(area.left() >= 0 && area.right() < 425);  // still on the card
    }

    void confirmDialog() {
        parceldb::Application app(argumentCount, arguments);
        QMessageBox* seen = nullptr;
        QString text, title, reason;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        bool yesIsDefault = false, centred = false, roomForCaption = false, plain = false, parentless = false, mainHidden = false;
        ModalAnswer confirm(messageBoxTitled("Confirm"), [&](QWidget& window) {
            QMessageBox& box = asMessageBox(window);
            seen = &box;
            text = box.text();
            reason = box.informativeText();
            title = box.windowTitle();
            icon = box.icon();
            buttons = parceldb::testing::buttonTexts(box);
            yesIsDefault = box.defaultButton() != nullptr && box.defaultButton() == box.buttons().value(0) &&
                           box.focusWidget() == box.defaultButton();
            plain = box.textFormat() == Qt::PlainText;
            parentless = box.parentWidget() == nullptr;
            centred = placedInTheMiddle(box);
            roomForCaption = box.width() >= parceldb::captionRoom(box.windowTitle());
            mainHidden = Form1 != nullptr && !Form1->isVisible();
            closeFromTitleBar(box);
        });

        TForm1 form;

        QVERIFY(seen);
        QCOMPARE(title, QString("Confirm"));
        QCOMPARE(text, kConfirmText);
        QCOMPARE(text.split(u'\r').size(), 5);
        // Beneath the five lines, the client library's own reason.
        QCOMPARE(reason, "SQL Error: Can't connect to local server through socket '" +
                             qEnvironmentVariable("MYSQL_UNIX_PORT") + "' (2)");
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, QStringList{"&Yes"});
        QVERIFY(yesIsDefault);
        QVERIFY(plain);
        QVERIFY(parentless);
        QVERIFY(centred);
        QVERIFY(roomForCaption);
        QVERIFY(mainHidden);
    }

    void answeringConfirm_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("click on &Yes") << "click" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Space") << "space" << true;
        QTest::newRow("Alt+Y") << "alt+y" << true;
        QTest::newRow("title-bar close box or Alt+F4") << "close" << false;
    }
    void answeringConfirm() {
        QFETCH(QString, answer);
        QFETCH(bool, programEnds);
        parceldb::Application app(argumentCount, arguments);
        MainWindowShows shows;
        app.installEventFilter(&shows);
        ModalAnswer confirm(messageBoxTitled("Confirm"), [&](QWidget& window) {
            QMessageBox& box = asMessageBox(window);
            box.activateWindow();  // the dialog a user sees is the active window
            QVERIFY(QTest::qWaitForWindowActive(&box));
            QAbstractButton* yes = box.buttons().value(0);
            if (answer == "click") QTest::mouseClick(yes, Qt::LeftButton);
            else if (answer == "enter") QTest::keyClick(&keyTarget(box), Qt::Key_Return);
            else if (answer == "space") QTest::keyClick(&keyTarget(box), Qt::Key_Space);
            else if (answer == "alt+y") QTest::keyClick(&keyTarget(box), Qt::Key_Y, Qt::AltModifier);
            else closeFromTitleBar(box);
        });

        auto form = std::make_unique<TForm1>();
        QVERIFY(confirm.answered());
        QCOMPARE(app.isTerminated(), programEnds);
        QCOMPARE(shows.count, 0);

        // The program's event loop: shows the main window unless told to end;
        // closing the main window then ends it.
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        // "&Yes" ends the program with status 1: nothing was done.
        QCOMPARE(app.run(*form), programEnds ? 1 : 0);
        QCOMPARE(shows.count, programEnds ? 0 : 1);
        app.removeEventFilter(&shows);
    }

    void escapeLeavesConfirmOpen() {
        parceldb::Application app(argumentCount, arguments);
        bool openAfterEscape = false, yesPressed = true;
        ModalAnswer confirm(messageBoxTitled("Confirm"), [&](QWidget& window) {
            QMessageBox& box = asMessageBox(window);
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
            QTest::keyClick(&keyTarget(box), Qt::Key_Escape);
            QTest::keyClick(&box, Qt::Key_Escape);
            QCoreApplication::processEvents();
            openAfterEscape = box.isVisible();
            // A press on the button would show as it going down for its click.
            yesPressed = box.buttons().value(0)->isDown() || box.clickedButton() != nullptr;
            closeFromTitleBar(box);
        });

        TForm1 form;

        QVERIFY(confirm.answered());
        QVERIFY(openAfterEscape);
        QVERIFY(!yesPressed);
        QVERIFY(!app.isTerminated());
    }
};

int main(int argc, char** argv) {
    argumentCount = argc;
    arguments = argv;
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_startup_test.moc"
