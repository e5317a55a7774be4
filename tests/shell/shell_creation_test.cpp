// The creation run from the main window against the tests' private server:
// the progress captions, the completion dialog, a run that fails, the window
// while a run is held up (a stalled statement, another run, a table another
// session holds), closing the window during a run, a server restart between
// runs, and what reaches the server when the window is closed without a run.
#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "connection/query.h"
#include "creation/session.h"
#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "shell/design_look.h"
#include "support/expected_progress.h"
#include "support/modal_answers.h"
#include "support/other_session.h"
#include "support/progress_labels.h"
#include "support/private_server.h"

using parceldb::testing::closeFromTitleBar;
using parceldb::testing::fileText;
using parceldb::testing::messageBoxTitled;
using parceldb::testing::kProgressLabels;
using parceldb::testing::ModalAnswer;
using parceldb::testing::OtherSession;
using parceldb::testing::sharedServer;

namespace {

// How long a run without hold-ups may take on a loaded machine before a test
// gives up on it (it takes well under a second).
constexpr int kRunBoundMs = 30000;

// The notice of a table another program holds once it has waited `seconds`:
// the held-table wait is the shorter one this test program is given
// (tests/shell/CMakeLists.txt).
QString heldTableNotice(int seconds) {
    return QString("A(z) „tabla” táblát valószínűleg egy másik program zárolja. Várakozás, legfeljebb %1 "
                   "másodpercig… (eddig %2 mp)")
        .arg(parceldb::tableLockWaitSeconds())
        .arg(seconds);
}

// The seconds the notice line has counted so far, or -1 when it counts none.
// Tests compare at least, not exactly: a busy machine may hold the window
// past the second a count was shown.
int countedSeconds(const QLabel& notice) {
    static const QRegularExpression count(" \\(eddig (\\d+) mp\\)$");
    const QRegularExpressionMatch match = count.match(notice.text());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Test-only: stands between the window and its own executor. Just before the
// first statement that begins with `firstLine` is sent, `reached` runs on the
// run's thread; the statements sent after that one are counted.
class InterceptingExecutor : public parceldb::StatementExecutor {
public:
    InterceptingExecutor(std::string firstLine, std::function<void()> reached)
        : firstLine_(std::move(firstLine)), reached_(std::move(reached)) {}

    parceldb::StatementExecutor* inner = nullptr;  // the window's own, set as a run starts

    void renewIfStale() override { inner->renewIfStale(); }
    void execute(parceldb::Statement lines) override {
        intercept(lines);
        inner->execute(lines);
    }
    std::optional<std::string> selectValue(parceldb::Statement lines) override {
        intercept(lines);
        return inner->selectValue(lines);
    }
    void selectRows(parceldb::Statement lines, const parceldb::RowHandler& eachRow) override {
        intercept(lines);
        inner->selectRows(lines, eachRow);
    }
    bool overTcp() override { return inner->overTcp(); }

    int sentAfterIt() const { return sentAfterIt_; }

private:
    void intercept(parceldb::Statement lines) {
        if (passed_) {
            ++sentAfterIt_;
        } else if (!lines.empty() && lines.front().starts_with(firstLine_)) {
            passed_ = true;
            reached_();
        }
    }

    std::string firstLine_;
    std::function<void()> reached_;
    bool passed_ = false;  // the run's thread only
    std::atomic<int> sentAfterIt_ = 0;
};

// A statement stalled on the run's thread until the test lets it go. After a
// minute it goes by itself, so that a window that waits for the run fails the
// test instead of hanging it.
class Stall {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        holding_ = true;
        released_.wait_for(lock, std::chrono::minutes(1), [this] { return letGo_; });
        holding_ = false;
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            letGo_ = true;
        }
        released_.notify_all();
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false, letGo_ = false;
};

// The first line of the seventh table's definition: six tables are done when it is sent.
const std::string kSeventhTable = "CREATE TABLE `tabla`";

const QStringList kNumbers = {"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9.", "10.", "11."};
const QStringList kCaptions = [] {
    QStringList captions;
    for (const std::string& caption : parceldb::testing::kExpectedCaptions) captions << QString::fromStdString(caption);
    return captions;
}();

// The eleven progress lines after k finished tables.
QStringList afterTables(int k) { return kCaptions.mid(0, k) + kNumbers.mid(k); }

QStringList progressTexts(const QWidget& form) {
    QStringList texts;
    for (const char* name : kProgressLabels) texts << form.findChild<QLabel*>(QLatin1String(name))->text();
    return texts;
}

// The main window, noting what its progress lines show after every step the
// run reports, and whether a completion dialog came before the window closed.
class WatchedForm : public TForm1 {
public:
    using TForm1::TForm1;
    QList<QStringList> linesAfterEachStep;
    QList<std::size_t> steps;
    // When set, the runs go through it; it must outlive the window.
    InterceptingExecutor* interceptor = nullptr;

    void setProgressCaption(std::size_t step, std::string_view caption) override {
        TForm1::setProgressCaption(step, caption);
        steps << step;
        linesAfterEachStep << progressTexts(*this);
    }

protected:
    parceldb::StatementExecutor& executorForRun(parceldb::StatementExecutor& own) override {
        if (!interceptor) return own;
        interceptor->inner = &own;
        return *interceptor;
    }
};

QLabel& waitNotice(const QWidget& form) { return *form.findChild<QLabel*>("WaitNotice"); }

struct DialogSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QStringList linesMeanwhile;
    bool formVisibleMeanwhile = false;
    int stepsBefore = -1;
    int width = 0;
    bool waitNoticeVisibleMeanwhile = true;
};

ModalAnswer::Answer record(DialogSeen& seen, const WatchedForm& form, std::function<void(QMessageBox&)> answer) {
    return [&seen, &form, answer](QWidget& window) {
        auto& box = *qobject_cast<QMessageBox*>(&window);
        seen = {box.windowTitle(),       box.text(),       box.icon(),
                parceldb::testing::buttonTexts(box), progressTexts(form), form.isVisible(),
                int(form.steps.size()),  box.width(),      waitNotice(form).isVisible()};
        answer(box);
    };
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A complete database made by the engine itself, without a window.
void makeCompleteDatabase() {
    struct Unwatched : parceldb::CreationProgress {
        void setProgressCaption(std::size_t, std::string_view) override {}
        void showWaitNotice(std::string_view) override {}
        void showTarget(std::string_view) override {}
        void showBackupLocation(std::string_view) override {}
        void showCompletionMessage(std::string_view) override {}
        void closeMainWindow() override {}
    } progress;
    parceldb::Connection connection;
    parceldb::Query query(connection);
    parceldb::runCreation(query, progress);
}

int countOf(const std::string& sql) { return std::stoi(sharedServer().query(sql)); }

// The server notes every statement from here on (until the guard goes).
auto generalLogOn() {
    sharedServer().query("SET GLOBAL log_output='TABLE'; TRUNCATE mysql.general_log; SET GLOBAL general_log=1");
    return qScopeGuard([] { sharedServer().query("SET GLOBAL general_log=0"); });
}

// The database as a complete run leaves it: every table as defined, one seed
// row in each but the work table.
void expectCompleteDatabase() {
    std::string definitions;
    for (const char* table :
         {"alresz", "berlo", "muvag", "tforma", "varos", "tulaj", "tabla", "haszn", "kifiz", "fekves", "munk"}) {
        definitions += sharedServer().query(std::string("SHOW CREATE TABLE parceldb.`") + table + "`");
    }
    QCOMPARE(definitions, fileText(PARCELDB_ENGINE_FIXTURES "/show_create_tables.txt"));
    QCOMPARE(sharedServer().query(
                 "USE parceldb; SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM alresz), (SELECT COUNT(*) FROM berlo),"
                 " (SELECT COUNT(*) FROM muvag), (SELECT COUNT(*) FROM tforma), (SELECT COUNT(*) FROM varos),"
                 " (SELECT COUNT(*) FROM tulaj), (SELECT COUNT(*) FROM tabla), (SELECT COUNT(*) FROM haszn),"
                 " (SELECT COUNT(*) FROM kifiz), (SELECT COUNT(*) FROM fekves), (SELECT COUNT(*) FROM munk))"),
             std::string("1,1,1,1,1,1,1,1,1,1,0\n"));
}

// The question before a run drops tables that hold the user's rows.
ModalAnswer::Match isDropQuestion(const QString& title) {
    return [title](QWidget& window) {
        auto* box = qobject_cast<QMessageBox*>(&window);
        return box && box->windowTitle() == title && box->text().startsWith("Figyelem: ");
    };
}

void pressButton(QMessageBox& box, const QString& text);

// Any other message box with this caption.
ModalAnswer::Match messageBoxButNoQuestion(const QString& title) {
    return [title](QWidget& window) { return messageBoxTitled(title)(window) && !isDropQuestion(title)(window); };
}

// Answers the question „Igen”.
ModalAnswer::Answer yes() {
    return [](QWidget& box) { pressButton(*qobject_cast<QMessageBox*>(&box), "&Igen"); };
}

void pressButton(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) QTest::mouseClick(button, Qt::LeftButton);
    }
}

void clickCreate(QWidget& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
}

}  // namespace

class CreationTest : public QObject {
    Q_OBJECT

    // The start-up check must find the server: a "Confirm" would be a failure.
    std::unique_ptr<WatchedForm> newForm() {
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        auto form = std::make_unique<WatchedForm>();
        if (confirm.answered()) qWarning("the start-up check did not reach the server");
        return confirm.answered() ? nullptr : std::move(form);
    }

    const QString title = parceldb::Application::current().title();

    // A click on "Létrehoz" on a window that is already shown: the run
    // completes, the completion dialog comes, and the window closes.
    void clickAndExpectACompleteRun(WatchedForm& form) {
        form.steps.clear();
        DialogSeen seen;
        ModalAnswer completion(messageBoxButNoQuestion(title), record(seen, form, [](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
        }));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QCOMPARE(seen.text, QString::fromStdString(parceldb::testing::kExpectedCompletionMessage));
        QCOMPARE(form.steps.size(), 11);
        QTRY_VERIFY(!form.isVisible());
        expectCompleteDatabase();
    }

private slots:
    // A run over rows moves the tables into a kept database, and the window
    // names it beneath its lines while the completion dialog is up.
    void theKeptDatabaseIsNamedBeneathTheLines() {
        const std::filesystem::path folder = PARCELDB_BINARY_DIR "/tests/shell/backups";
        std::filesystem::remove_all(folder);
        sharedServer().query("CREATE DATABASE parceldb; CREATE TABLE parceldb.munk (x varchar(9)) CHARSET latin2;"
                             "INSERT INTO parceldb.munk VALUES (_utf8mb4'Ű\\\\''')");
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        WatchedForm form(parceldb::ConnectionOptions{}, parceldb::AccountOptions{},
                         parceldb::BackupOptions{folder.string()});
        QVERIFY(!confirm.answered());
        ModalAnswer question(isDropQuestion(title), yes());
        QString noticeMeanwhile;
        bool targetMeanwhile = false;
        ModalAnswer completion(messageBoxButNoQuestion(title), [&](QWidget& box) {
            const QLabel* notice = form.findChild<QLabel*>("BackupNotice");
            if (notice && notice->isVisible()) noticeMeanwhile = notice->text();
            const QLabel& target = *form.findChild<QLabel*>("TargetLine");
            targetMeanwhile = target.isVisible() && form.rect().contains(target.geometry()) &&
                              !target.geometry().intersects(notice->geometry()) &&
                              form.rect().contains(notice->geometry());
            QTest::keyClick(&box, Qt::Key_Return);
        });
        clickCreate(form);
        QTRY_VERIFY_WITH_TIMEOUT(question.answered(), kRunBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QVERIFY2(targetMeanwhile, "the server's line beside the backup's, both inside the window");

        QVERIFY(!std::filesystem::exists(folder));
        const QString line = QString::fromUtf8("A táblák félretéve ebbe az adatbázisba: ");
        QVERIFY2(noticeMeanwhile.startsWith(line), qPrintable(noticeMeanwhile));
        const std::string kept = noticeMeanwhile.mid(line.size()).toStdString();
        QCOMPARE(sharedServer().query("SELECT HEX(x) FROM `" + kept + "`.munk"), std::string("DB5C27\n"));
        sharedServer().query("DROP DATABASE `" + kept + "`");
    }

    // Tables that hold the user's rows: the window asks first, naming them,
    // the server and the backup, with „Nem” the default; „Nem” changes nothing.
    void theUsersRowsAreAskedAboutAndNoChangesNothing() {
        const std::filesystem::path folder = PARCELDB_BINARY_DIR "/tests/shell/backups-declined";
        std::filesystem::remove_all(folder);
        makeCompleteDatabase();
        sharedServer().query("INSERT INTO parceldb.munk (xnNev) VALUES ('egy'), ('kettő')");
        const std::string before = sharedServer().dumpParceldb();
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        WatchedForm form(parceldb::ConnectionOptions{}, parceldb::AccountOptions{},
                         parceldb::BackupOptions{folder.string()});
        QVERIFY(!confirm.answered());
        DialogSeen seen;
        QString defaultButton;
        ModalAnswer question(isDropQuestion(title), record(seen, form, [&](QMessageBox& box) {
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            QTest::keyClick(&box, Qt::Key_Return);  // the default
        }));
        clickCreate(form);
        QTRY_VERIFY_WITH_TIMEOUT(question.answered(), kRunBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(form.findChild<QPushButton*>("Button1")->isEnabled(), kRunBoundMs);

        QCOMPARE(seen.buttons, (QStringList{"&Igen", "&Nem"}));
        QCOMPARE(defaultButton, QString("&Nem"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QVERIFY2(seen.text.contains("ezen tábláiban adatok vannak: munk.") &&
                     seen.text.contains("előtte félreteszi őket egy új, „parceldb_kept_ÉÉÉÉHHNN_ÓÓPPMM” nevű adatbázisba") &&
                     seen.text.contains("ebbe a mappába menti őket: " + QString::fromStdString(folder.string()) + ").") &&
                     seen.text.contains("\nKiszolgáló: ") &&
                     seen.text.contains("(foglalat: " + QString::fromStdString(sharedServer().socketPath()) + ")") &&
                     seen.text.endsWith("Folytatja?"),
                 qPrintable(seen.text));
        QCOMPARE(seen.stepsBefore, 0);
        QVERIFY(form.isVisible());
        QCOMPARE(sharedServer().dumpParceldb(), before);
        QVERIFY(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
        QVERIFY(form.findChild<QLabel*>("TargetLine")->isVisible());
    }

    // Tables as a run leaves them hold nothing of the user's: no question,
    // the completion dialog is the first box.
    void theSeedsPathAsksNothing() {
        makeCompleteDatabase();
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ModalAnswer question(isDropQuestion(title), [](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
        clickAndExpectACompleteRun(*form);
        QVERIFY(!question.answered());
    }

    void init() {
        sharedServer().query("SET GLOBAL sql_mode=''; DROP DATABASE IF EXISTS parceldb");
    }

    void successfulRun_data() {
        QTest::addColumn<QString>("dismissal");
        QTest::newRow("OK clicked") << "click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    // All eleven captions in order, then the completion dialog over the still
    // open window, then the window closes, however the dialog is dismissed.
    // Every progress line then shows its whole text inside the window.
    void successfulRun() {
        QFETCH(QString, dismissal);
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        DialogSeen seen;
        ModalAnswer completion(messageBoxTitled(title), record(seen, *form, [&](QMessageBox& box) {
            if (dismissal == "click") QTest::mouseClick(box.buttons().value(0), Qt::LeftButton);
            else if (dismissal == "enter") QTest::keyClick(&box, Qt::Key_Return);
            else if (dismissal == "escape") QTest::keyClick(&box, Qt::Key_Escape);
            else closeFromTitleBar(box);
        }));

        clickCreate(*form);

        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QCOMPARE(form->steps, (QList<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        for (int k = 1; k <= 11; ++k) QCOMPARE(form->linesAfterEachStep[k - 1], afterTables(k));
        QCOMPARE(seen.stepsBefore, 11);
        QCOMPARE(seen.linesMeanwhile, kCaptions);
        QVERIFY(seen.formVisibleMeanwhile);
        QCOMPARE(seen.title, QString("shell_creation_test"));  // the title made from this program's name
        QCOMPARE(seen.text, QString::fromStdString(parceldb::testing::kExpectedCompletionMessage));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QVERIFY2(seen.width >= parceldb::captionRoom(seen.title), qPrintable(QString::number(seen.width)));
        QTRY_VERIFY(!form->isVisible());  // the run closed the main window
        for (const char* name : kProgressLabels) {
            const QLabel& line = *form->findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(line.size(), line.sizeHint());  // as wide as its text
            QVERIFY2(form->rect().contains(line.geometry()), name);
        }
        // Beneath the eleven lines: the server the run worked on.
        const QLabel& target = *form->findChild<QLabel*>("TargetLine");
        QVERIFY2(target.text().startsWith("Kiszolgáló: ") &&
                     target.text().contains("(foglalat: " + QString::fromStdString(sharedServer().socketPath()) + ")"),
                 qPrintable(target.text()));
        QVERIFY(form->rect().contains(target.geometry()));
        expectCompleteDatabase();
    }

    // The run is held at the seventh table. Meanwhile the six finished lines
    // show their texts, the window paints and runs its timers, and a second
    // click starts nothing. Once the statement goes on, the run completes.
    void theWindowDuringAStall() {
        auto logOff = generalLogOn();
        Stall stall;
        InterceptingExecutor interceptor(kSeventhTable, [&stall] { stall.hold(); });
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->interceptor = &interceptor;
        DialogSeen seen;
        ModalAnswer completion(messageBoxTitled(title), record(seen, *form, [](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
        }));
        auto letGo = qScopeGuard([&stall] { stall.letGo(); });

        clickCreate(*form);
        QTRY_VERIFY_WITH_TIMEOUT(stall.holding(), kRunBoundMs);

        QTRY_COMPARE(progressTexts(*form), afterTables(6));
        PaintCounter painted(*form);
        form->update();
        QTRY_VERIFY(painted.paints > 0);
        bool timerRan = false;
        QTimer::singleShot(10, form.get(), [&timerRan] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        QTest::mouseClick(form->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QTest::qWait(100);
        QVERIFY(stall.holding());
        QVERIFY(!completion.answered());

        stall.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QCOMPARE(seen.linesMeanwhile, kCaptions);
        QTRY_VERIFY(!form->isVisible());
        expectCompleteDatabase();
        // One run reached the server: one session set-up, one turn taken.
        QCOMPARE(countOf("SELECT COUNT(*) FROM mysql.general_log WHERE argument LIKE 'SET SESSION sql_mode%'"), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM mysql.general_log WHERE argument LIKE 'SELECT GET_LOCK%'"), 1);
    }

    // The window is closed while a statement is held: it goes at once, and
    // destroying it (as the program does on its way out) waits for that
    // statement to return, sends nothing after it and shows nothing. The next
    // window's run rebuilds the database.
    void closingTheWindowDuringARun() {
        Stall stall;
        InterceptingExecutor interceptor(kSeventhTable, [&stall] { stall.hold(); });
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->interceptor = &interceptor;
        auto anyDialog = std::make_unique<ModalAnswer>([](QWidget&) { return true; }, closeFromTitleBar);
        auto letGo = qScopeGuard([&stall] { stall.letGo(); });

        clickCreate(*form);
        QTRY_VERIFY_WITH_TIMEOUT(stall.holding(), kRunBoundMs);
        form->close();
        QVERIFY(!form->isVisible());

        std::atomic<bool> letGoneBeforeTheWindowWasGone = false;
        std::thread statementReturns([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            letGoneBeforeTheWindowWasGone = true;
            stall.letGo();
        });
        form.reset();
        const bool waitedForTheStatement = letGoneBeforeTheWindowWasGone;
        statementReturns.join();

        QVERIFY(waitedForTheStatement);
        QCOMPARE(interceptor.sentAfterIt(), 0);
        // The held statement made the seventh table; its seed row never came.
        QCOMPARE(countOf("SELECT COUNT(*) FROM parceldb.tabla"), 0);
        QCOMPARE(countOf("SELECT IS_FREE_LOCK('parceldb-create')"), 1);  // gone with the connection
        QTest::qWait(50);
        QVERIFY(!anyDialog->answered());
        anyDialog.reset();

        std::unique_ptr<WatchedForm> next = newForm();
        QVERIFY(next);
        next->show();
        QVERIFY(QTest::qWaitForWindowExposed(next.get()));
        clickAndExpectACompleteRun(*next);
    }

    // Another run holds the server's turn: the window says that it waits, and
    // the notice fits inside the window. When the other run ends, this one
    // goes on, and the notice is gone by the time it completes.
    void waitingBehindAnotherRun() {
        OtherSession otherRun(sharedServer().clientCommand(), "SELECT GET_LOCK('parceldb-create', 0)");
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        DialogSeen seen;
        ModalAnswer completion(messageBoxTitled(title), record(seen, *form, [](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
        }));
        const QLabel& notice = waitNotice(*form);
        QVERIFY(!notice.isVisible());

        clickCreate(*form);
        QTRY_VERIFY_WITH_TIMEOUT(notice.isVisible(), kRunBoundMs);
        // Once the wait has lasted a second, the seconds are counted behind the text.
        QVERIFY2(notice.text().startsWith(QString::fromUtf8(parceldb::kWaitingForOtherRun.data(),
                                                            qsizetype(parceldb::kWaitingForOtherRun.size()))),
                 qPrintable(notice.text()));
        QTRY_VERIFY_WITH_TIMEOUT(countedSeconds(notice) >= 2, kRunBoundMs);
        QVERIFY(form->rect().contains(notice.geometry()));
        QVERIFY(notice.heightForWidth(notice.width()) <= notice.height());  // no line cut off
        QCOMPARE(progressTexts(*form), afterTables(0));

        otherRun.end();
        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QVERIFY(!seen.waitNoticeVisibleMeanwhile);
        QCOMPARE(seen.linesMeanwhile, kCaptions);
        QTRY_VERIFY(!form->isVisible());
        expectCompleteDatabase();
    }

    // Another session holds `tabla`, the third table the run drops. The
    // server's lock wait ends the run with the error report,
    // which explains it in Hungarian above the server's text; the tables
    // not yet dropped keep their rows. Once released, one click rebuilds.
    void aHeldTable() {
        makeCompleteDatabase();
        sharedServer().query("INSERT INTO parceldb.varos (vKod) VALUES ('40001');"
                             " INSERT INTO parceldb.munk (xaKod) VALUES ('1')");
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        OtherSession holder(sharedServer().clientCommand(), "LOCK TABLES parceldb.tabla READ");
        DialogSeen seen;
        ModalAnswer question(isDropQuestion(title), yes());
        ModalAnswer report(messageBoxButNoQuestion(title), record(seen, *form, [](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
        }));

        const QLabel& notice = waitNotice(*form);
        const auto* create = form->findChild<QPushButton*>("Button1");

        QElapsedTimer clock;
        clock.start();
        clickCreate(*form);
        // While the run waits, the window says so: the button is disabled at
        // once, a busy cursor shows, and after a second the notice line names
        // the table, the bound and the seconds waited so far.
        QVERIFY(!create->isEnabled());
        QCOMPARE(form->cursor().shape(), Qt::BusyCursor);
        const int boundMs = parceldb::tableLockWaitSeconds() * 1000;
        QTRY_VERIFY_WITH_TIMEOUT(notice.isVisible(), boundMs);
        const int counted = countedSeconds(notice);
        QVERIFY2(counted >= 1 && counted * 1000 <= clock.elapsed(), qPrintable(notice.text()));
        QCOMPARE(notice.text(), heldTableNotice(counted));
        QVERIFY(!create->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(countedSeconds(notice) >= 3, boundMs);
        QVERIFY(form->rect().contains(notice.geometry()));
        QVERIFY(notice.heightForWidth(notice.width()) <= notice.height());  // no line cut off
        // Screen readers get the same words.
        QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&notice))->text(QAccessible::Name),
                 notice.text());
        // Well before the connection's 60-second read bound would end it another way.
        QTRY_VERIFY_WITH_TIMEOUT(report.answered(), 50000);
        const qint64 waited = clock.elapsed();
        QVERIFY(create->isEnabled());
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!notice.isVisible());

        QCOMPARE(seen.text, QString("A(z) „tabla” táblát egy másik program zárolja. Zárja be azt a programot, majd "
                                    "kattintson ismét a „Létrehoz” gombra.\nSQL Error: Lock wait timeout exceeded; "
                                    "try restarting transaction."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QVERIFY(parceldb::tableLockWaitSeconds() < parceldb::kTableLockWaitSeconds);
        QVERIFY2(waited >= (parceldb::tableLockWaitSeconds() - 1) * 1000, qPrintable(QString::number(waited)));
        qInfo("held table to the error report: %lld ms", waited);
        QCOMPARE(progressTexts(*form), afterTables(0));
        QVERIFY(form->isVisible());
        QCOMPARE(QString::fromStdString(sharedServer().query(
                     "SELECT CONCAT_WS(',', (SELECT COUNT(*) FROM parceldb.varos), (SELECT COUNT(*) FROM parceldb.munk),"
                     " (SELECT COUNT(*) FROM parceldb.tulaj), (SELECT COUNT(*) FROM parceldb.fekves),"
                     " (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='parceldb'))")),
                 QString("2,1,1,1,9\n"));  // alresz and haszn, dropped before tabla, are gone

        holder.end();
        ModalAnswer again(isDropQuestion(title), yes());
        clickAndExpectACompleteRun(*form);
        QVERIFY(again.answered());
    }

    // As the program starts by default: a backup folder, tables holding rows,
    // and another session holding `tabla`. The backup's lock waits for it:
    // the notice names the table and the bound, screen readers meet
    // it as a status bar with the same words, and the run goes on once the
    // table is free, keeping the rows in one file.
    void aHeldTableOnTheDefaultPath() {
        const std::filesystem::path folder = PARCELDB_BINARY_DIR "/tests/shell/held-backups";
        std::filesystem::remove_all(folder);
        makeCompleteDatabase();
        sharedServer().query("INSERT INTO parceldb.munk (xjel) VALUES ('u')");  // the user's row: the tables are kept
        std::unique_ptr<WatchedForm> form;
        {
            ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
            form = std::make_unique<WatchedForm>(parceldb::ConnectionOptions{}, parceldb::AccountOptions{},
                                                 parceldb::BackupOptions{folder.string()});
            QVERIFY(!confirm.answered());
        }
        auto holder = std::make_unique<OtherSession>(sharedServer().clientCommand(), "LOCK TABLES parceldb.tabla READ");
        const QLabel& notice = waitNotice(*form);
        ModalAnswer question(isDropQuestion(title), yes());
        ModalAnswer completion(messageBoxButNoQuestion(title), [](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });

        clickCreate(*form);
        const int boundMs = parceldb::tableLockWaitSeconds() * 1000;
        QTRY_VERIFY_WITH_TIMEOUT(notice.isVisible(), boundMs);
        QCOMPARE(notice.text(), heldTableNotice(countedSeconds(notice)));
        QTRY_VERIFY_WITH_TIMEOUT(countedSeconds(notice) >= 3, boundMs);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&notice));
        QCOMPARE(spoken->role(), QAccessible::StatusBar);
        QCOMPARE(spoken->text(QAccessible::Name), notice.text());
        QCOMPARE(progressTexts(*form), afterTables(0));  // nothing dropped while it waits

        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(completion.answered(), kRunBoundMs);
        QVERIFY(!std::filesystem::exists(folder));
        const std::string kept = sharedServer().query(
            "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'parceldb\\_kept\\_%' "
            "ORDER BY SCHEMA_NAME DESC LIMIT 1");
        QCOMPARE(sharedServer().query("SELECT xjel FROM `" + kept.substr(0, kept.size() - 1) + "`.munk"),
                 std::string("u\n"));
        sharedServer().query("DROP DATABASE `" + kept.substr(0, kept.size() - 1) + "`");
        expectCompleteDatabase();
    }

    // The server restarts after the window has connected: the first click
    // opens the connection again and completes.
    void aRestartBetweenTwoRuns() {
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        sharedServer().stop();
        sharedServer().start();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ModalAnswer question(isDropQuestion(title), [](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
        clickAndExpectACompleteRun(*form);
        QVERIFY(!question.answered());
    }

    // A view named like the seventh table survives the drops, so creating
    // that table fails: the error report shows the server's text, labels 1..6
    // keep their captions, and the window goes on. The next click runs again
    // from the start.
    void failingRunShowsTheServersText() {
        sharedServer().query("CREATE DATABASE parceldb; CREATE VIEW parceldb.tabla AS SELECT 1 AS one");
        auto dropView = qScopeGuard([] { sharedServer().query("DROP VIEW IF EXISTS parceldb.tabla"); });
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        DialogSeen seen;
        {
            ModalAnswer report(messageBoxTitled(title), record(seen, *form, [](QMessageBox& box) {
                QTest::mouseClick(box.buttons().value(0), Qt::LeftButton);
            }));
            clickCreate(*form);
            QTRY_VERIFY_WITH_TIMEOUT(report.answered(), kRunBoundMs);
        }
        QCOMPARE(seen.text, QString("SQL Error: Table 'tabla' already exists."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QCOMPARE(seen.linesMeanwhile, afterTables(6));
        QCOMPARE(progressTexts(*form), afterTables(6));
        QCOMPARE(form->steps.size(), 6);
        QVERIFY(form->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        dropView.dismiss();  // dropped here: now the tables can be made
        sharedServer().query("DROP VIEW parceldb.tabla");
        clickAndExpectACompleteRun(*form);
    }

    // The server dies (SIGKILL) once six tables are done: the error report
    // shows the client library's lost-connection text, labels 1..6 keep their
    // captions and the window stays usable. Once the server is back, the next
    // click opens the connection again, completes the run and closes the window.
    void serverLostInTheMiddleOfARun() {
        auto restartServer = qScopeGuard([] { sharedServer().start(); });
        InterceptingExecutor interceptor(kSeventhTable, [] { sharedServer().kill(); });
        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->interceptor = &interceptor;
        DialogSeen seen;
        {
            ModalAnswer report(messageBoxTitled(title), record(seen, *form, [](QMessageBox& box) {
                QTest::keyClick(&box, Qt::Key_Return);
            }));
            clickCreate(*form);
            QTRY_VERIFY_WITH_TIMEOUT(report.answered(), kRunBoundMs);
        }
        QVERIFY2(seen.text == "SQL Error: Server has gone away." ||
                     seen.text == "SQL Error: Lost connection to server during query.",
                 qPrintable(seen.text));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.linesMeanwhile, afterTables(6));
        QCOMPARE(progressTexts(*form), afterTables(6));
        QVERIFY(form->isVisible());
        QVERIFY(form->findChild<QPushButton*>("Button1")->isEnabled());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        sharedServer().start();
        form->interceptor = nullptr;
        clickAndExpectACompleteRun(*form);
    }

    // Opening the window connects; closing and destroying it before any run
    // sends nothing else, and the connection is closed.
    void closingBeforeAnyRunSendsNothingBeyondTheConnection() {
        auto logOff = generalLogOn();

        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->close();
        form.reset();

        // The window's connection is the first to log in once the log is on.
        const auto commandsOfTheWindow = [] {
            return QString::fromStdString(sharedServer().query(
                "SELECT GROUP_CONCAT(command_type ORDER BY event_time) FROM mysql.general_log WHERE thread_id = "
                "(SELECT thread_id FROM mysql.general_log WHERE command_type = 'Connect' "
                "ORDER BY event_time LIMIT 1)")).trimmed();
        };
        // The server notes the client's quit as it gets it.
        QTRY_COMPARE(commandsOfTheWindow(), QString("Connect,Quit"));
    }
};

int main(int argc, char** argv) {
    parceldb::Application app(argc, argv);
    CreationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_creation_test.moc"
