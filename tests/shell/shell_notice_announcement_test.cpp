// What a screen reader is told about the main window's notice line, as Qt
// hands it to the accessibility bridge. The test platform has no bridge,
// and without an active one Qt sends no events at all: this test runs on
// the X platform with the bridge on (announcements.sh).
#include <QtTest>

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

#include <memory>

#include "shell/Unit1_a.h"
#include "shell/application.h"
#include "shell/wait_notice.h"
#include "support/modal_answers.h"

using parceldb::testing::closeFromTitleBar;
using parceldb::testing::messageBoxTitled;
using parceldb::testing::ModalAnswer;

namespace {

// The names a screen reader's bridge is told the notice line changed to, in
// order: each accessible-name change event for the line, with the name the
// line has when the event arrives.
QObject* watchedNotice = nullptr;
QStringList announcedNames;

void recordNoticeAnnouncement(QAccessibleEvent* event) {
    if (event->type() != QAccessible::NameChanged || event->object() != watchedNotice) return;
    announcedNames << event->accessibleInterface()->text(QAccessible::Name);
}

// Listens in the bridge's place while it lives.
class NoticeAnnouncements {
public:
    explicit NoticeAnnouncements(QLabel& notice)
        : previous_(QAccessible::installUpdateHandler(recordNoticeAnnouncement)) {
        watchedNotice = &notice;
        announcedNames.clear();
    }
    ~NoticeAnnouncements() {
        QAccessible::installUpdateHandler(previous_);
        watchedNotice = nullptr;
    }
    NoticeAnnouncements(const NoticeAnnouncements&) = delete;
    NoticeAnnouncements& operator=(const NoticeAnnouncements&) = delete;

private:
    QAccessible::UpdateHandler previous_;
};

}  // namespace

class NoticeAnnouncementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

private slots:
    void initTestCase() {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "no accessibility bridge is active", 10000);
        // No server: the start-up check asks; the close box lets the program go on.
        ModalAnswer confirm(messageBoxTitled("Confirm"), closeFromTitleBar);
        form = std::make_unique<TForm1>();
        QVERIFY(confirm.answered());
    }

    // Screen readers are told of each new text of the notice line once, and
    // not of a text it already shows: neither when the run repeats its notice
    // nor on the clock's ticks between two counts.
    void eachNoticeChangeIsAnnouncedOnce() {
        auto* notice = form->findChild<QLabel*>("WaitNotice");
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notice);
        QCOMPARE(spoken->role(), QAccessible::StatusBar);

        struct Step {
            const char* runNotice;
            QStringList announced;  // since the step before
        };
        const Step steps[] = {
            {"Várakozás egy másik futásra…", {"Várakozás egy másik futásra…"}},
            {"Várakozás egy másik futásra…", {}},
            {"Még mindig várakozás…", {"Még mindig várakozás…"}},
            {"", {""}},
            {"", {}},
        };
        {
            NoticeAnnouncements announcements(*notice);
            for (const Step& step : steps) {
                form->showWaitNotice(step.runNotice);
                QCOMPARE(announcedNames, step.announced);
                QCOMPARE(spoken->text(QAccessible::Name), QString(step.runNotice));
                announcedNames.clear();
            }
        }

        // A statement that waits: the line is brought up to date several
        // times a second, and its count changes once a second.
        const parceldb::WaitSubject held = parceldb::tableWait("tabla");
        QStringList shown;
        {
            NoticeAnnouncements announcements(*notice);
            const parceldb::CreationWorker::StatementInProgress waiting{held, std::chrono::steady_clock::now()};
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 3400) {
                form->followStatement(waiting);
                QTest::qWait(20);
                if (!notice->text().isEmpty() && shown.value(shown.size() - 1) != notice->text()) {
                    shown << notice->text();
                }
            }
            form->followStatement(std::nullopt);
            shown << "";
            QCOMPARE(announcedNames, shown);
        }
        // At least two counts, each the notice for the held table with a later second.
        QVERIFY(shown.size() >= 3);
        int previousCount = 0;
        for (qsizetype k = 0; k + 1 < shown.size(); ++k) {
            const QRegularExpressionMatch count = QRegularExpression("\\(eddig (\\d+) mp\\)$").match(shown[k]);
            QVERIFY2(count.hasMatch(), qPrintable(shown[k]));
            QCOMPARE(shown[k], parceldb::waitNoticeText(held, count.captured(1).toInt()));
            QVERIFY(count.captured(1).toInt() > previousCount);
            previousCount = count.captured(1).toInt();
        }
        QVERIFY(notice->isHidden());
    }
};

int main(int argc, char** argv) {
    parceldb::Application app(argc, argv);
    NoticeAnnouncementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_notice_announcement_test.moc"
