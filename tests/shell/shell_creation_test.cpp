// The creation run from the main window against the tests' private server:
// the progress captions, the completion dialog, a run that fails, and what
// reaches the server when the window is closed without a run.
#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <fstream>
#include <memory>
#include <sstream>

#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "support/expected_progress.h"
#include "support/modal_answers.h"
#include "support/progress_labels.h"
#include "support/private_server.h"

using parceldb::testing::closeFromTitleBar;
using parceldb::testing::messageBoxTitled;
using parceldb::testing::kProgressLabels;
using parceldb::testing::ModalAnswer;
using parceldb::testing::sharedServer;

namespace {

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
    QList<QStringList> linesAfterEachStep;
    QList<std::size_t> steps;

    void setProgressCaption(std::size_t step, std::string_view caption) override {
        TForm1::setProgressCaption(step, caption);
        steps << step;
        linesAfterEachStep << progressTexts(*this);
    }
};

// The main window, but the server dies (SIGKILL) as soon as the progress line
// of table `killAfterStep` has been set: a fault in the middle of a run.
class FormThatLosesTheServer : public WatchedForm {
public:
    std::size_t killAfterStep = 0;

    void setProgressCaption(std::size_t step, std::string_view caption) override {
        WatchedForm::setProgressCaption(step, caption);
        if (step == killAfterStep) sharedServer().kill();
    }
};

struct DialogSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QStringList linesMeanwhile;
    bool formVisibleMeanwhile = false;
    int stepsBefore = -1;
};

ModalAnswer::Answer record(DialogSeen& seen, const WatchedForm& form, std::function<void(QMessageBox&)> answer) {
    return [&seen, &form, answer](QWidget& window) {
        auto& box = *qobject_cast<QMessageBox*>(&window);
        seen = {box.windowTitle(),       box.text(),       box.icon(),
                parceldb::testing::buttonTexts(box), progressTexts(form), form.isVisible(),
                int(form.steps.size())};
        answer(box);
    };
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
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

void clickCreate(QWidget& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
}

}  // namespace

class CreationTest : public QObject {
    Q_OBJECT

    // The start-up check must find the server: a "Confirm" would be a failure.
    template <typename Form = WatchedForm>
    std::unique_ptr<Form> newForm() {
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        auto form = std::make_unique<Form>();
        if (confirm.answered()) qWarning("the start-up check did not reach the server");
        return confirm.answered() ? nullptr : std::move(form);
    }

    const QString title = parceldb::Application::current().title();

    // A further click on "Létrehoz" on a window that is already shown: the run
    // completes, the completion dialog comes, and the window closes.
    void clickAgainAndExpectACompleteRun(WatchedForm& form) {
        form.steps.clear();
        DialogSeen seen;
        ModalAnswer completion(messageBoxTitled(title), record(seen, form, [](QMessageBox& box) {
            QTest::keyClick(&box, Qt::Key_Return);
        }));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QVERIFY(completion.answered());
        QCOMPARE(seen.text, QString::fromStdString(parceldb::testing::kExpectedCompletionMessage));
        QCOMPARE(form.steps.size(), 11);
        QTRY_VERIFY(!form.isVisible());
        expectCompleteDatabase();
    }

private slots:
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

        QCOMPARE(form->steps, (QList<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        for (int k = 1; k <= 11; ++k) QCOMPARE(form->linesAfterEachStep[k - 1], afterTables(k));
        QVERIFY(completion.answered());
        QCOMPARE(seen.stepsBefore, 11);
        QCOMPARE(seen.linesMeanwhile, kCaptions);
        QVERIFY(seen.formVisibleMeanwhile);
        QCOMPARE(seen.title, QString("shell_creation_test"));  // the title made from this program's name
        QCOMPARE(seen.text, QString::fromStdString(parceldb::testing::kExpectedCompletionMessage));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QStringList{"OK"});
        QTRY_VERIFY(!form->isVisible());  // the run closed the main window
        expectCompleteDatabase();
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
            QVERIFY(report.answered());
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
        clickAgainAndExpectACompleteRun(*form);
    }

    // The server dies after the sixth table: the error report shows the client
    // library's lost-connection text, labels 1..6 keep their captions and the
    // window stays usable. Once the server is back, the next click opens the
    // connection again, completes the run and closes the window.
    void serverLostInTheMiddleOfARun() {
        auto restartServer = qScopeGuard([] { sharedServer().start(); });
        std::unique_ptr<FormThatLosesTheServer> form = newForm<FormThatLosesTheServer>();
        QVERIFY(form);
        form->killAfterStep = 6;
        DialogSeen seen;
        {
            ModalAnswer report(messageBoxTitled(title), record(seen, *form, [](QMessageBox& box) {
                QTest::keyClick(&box, Qt::Key_Return);
            }));
            clickCreate(*form);
            QVERIFY(report.answered());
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
        form->killAfterStep = 0;
        clickAgainAndExpectACompleteRun(*form);
    }

    // Opening the window connects; closing and destroying it before any run
    // sends nothing else, and the connection is closed.
    void closingBeforeAnyRunSendsNothingBeyondTheConnection() {
        sharedServer().query("SET GLOBAL log_output='TABLE'; TRUNCATE mysql.general_log; SET GLOBAL general_log=1");
        auto logOff = qScopeGuard([] { sharedServer().query("SET GLOBAL general_log=0"); });

        std::unique_ptr<WatchedForm> form = newForm();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->close();
        form.reset();

        // The window's connection is the one that logged in to the database "test".
        const auto commandsOfTheWindow = [] {
            return QString::fromStdString(sharedServer().query(
                "SELECT GROUP_CONCAT(command_type ORDER BY event_time) FROM mysql.general_log WHERE thread_id = "
                "(SELECT thread_id FROM mysql.general_log WHERE command_type = 'Connect' AND argument LIKE '% on "
                "test %' LIMIT 1)")).trimmed();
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
