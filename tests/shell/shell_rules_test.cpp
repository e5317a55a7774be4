// The application title made from the program file's name, the "." the
// general error report adds to a message, and what the notice line says
// while a statement waits.
#include <QtTest>

#include <string>

#include "shell/application.h"
#include "shell/application_title.h"
#include "shell/wait_notice.h"
#include "creation/account.h"
#include "creation/creation_sequence.h"
#include "creation/session.h"

// Data-driven checks of plain functions: Qt Test calls each _data slot first to fill a table, then
// runs the slot of the same name once per row, with QFETCH reading the columns by name. A new case
// is therefore one more row, and its tag is what a failure prints.
class ShellRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The rows pin three steps in order: drop the folders, cut at the first dot, then keep the
    // first character as it is and lower the rest. "C:/PROGRAMS/PARCELDB.EXE" goes to
    // "PARCELDB.EXE", "PARCELDB" and finally "Parceldb", while "parceldb-create" gains no capital.
    void titleFromProgramFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << "/usr/bin/parceldb-create" << "parceldb-create";
        QTest::newRow("build tree") << "/work/build/shell/parceldb-create" << "parceldb-create";
        QTest::newRow("bare name") << "parceldb-create" << "parceldb-create";
        QTest::newRow("upper case with extension") << "C:/PROGRAMS/PARCELDB.EXE" << "Parceldb";
        QTest::newRow("capital first letter") << "/opt/Parceldb-Create" << "Parceldb-create";
        QTest::newRow("cut at the first dot") << "/opt/tool.v2.bin" << "tool";
        // The folders must go before the cut: cutting the whole path at its first dot would leave
        // "/opt/app" and the title "app".
        QTest::newRow("dot only in the folder") << "/opt/app.d/runner" << "runner";
        QTest::newRow("mixed case") << "/x/MiXeD-NaMe" << "Mixed-name";
        QTest::newRow("accented letters") << "/x/élesÍTŐ" << "élesítő";
        QTest::newRow("accented capital first") << "/x/DŰLŐ.exe" << "Dűlő";
        QTest::newRow("first character a digit") << "/x/2ND-TRY" << "2nd-try";
        // This first character takes two UTF-16 units in a QString, and the lowering must still
        // reach the "BC" after it. The literals are split because a \x escape takes in every hex
        // digit that follows, and B and C are hex digits.
        QTest::newRow("first character outside the BMP") << QString::fromUtf8("/x/\xF0\x9D\x90\x80" "BC")
                                                         << QString::fromUtf8("\xF0\x9D\x90\x80" "bc");
        QTest::newRow("one letter") << "/x/q" << "q";
        // The first dot is at position 0, so nothing is left and the title is empty.
        QTest::newRow("name starting with a dot") << "/home/u/.hidden" << "";
    }
    void titleFromProgramFile() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(parceldb::applicationTitle(path), title);
    }

    // The last byte decides: a dot is added only when its value is above that of "." (0x2E). This
    // is no punctuation check, so ")" at 0x29 stays bare while ":" at 0x3A gets a dot.
    void reportTextAddsDotAfterBytesBeyondDot_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server text ending in a letter")
            << QByteArray("SQL Error: Table 'tabla' already exists") << "SQL Error: Table 'tabla' already exists.";
        QTest::newRow("ends in a dot") << QByteArray("Done.") << "Done.";
        QTest::newRow("ends in a closing parenthesis (0x29)")
            << QByteArray("Can't connect to local server through socket '/x/s' (2)")
            << "Can't connect to local server through socket '/x/s' (2)";
        QTest::newRow("ends in a hyphen (0x2D)") << QByteArray("a-") << "a-";
        QTest::newRow("ends in a comma (0x2C)") << QByteArray("a,") << "a,";
        QTest::newRow("ends in an exclamation mark (0x21)") << QByteArray("a!") << "a!";
        QTest::newRow("ends in a blank") << QByteArray("a ") << "a ";
        // 0x2F is the lowest value that gets a dot; the hyphen row, 0x2D, and the row ending in a
        // dot hold the other side of the limit.
        QTest::newRow("ends in a slash (0x2F)") << QByteArray("a/") << "a/.";
        QTest::newRow("ends in a digit") << QByteArray("error 1045") << "error 1045.";
        QTest::newRow("ends in a quote (0x27)") << QByteArray("near ''") << "near ''";
        QTest::newRow("ends in a colon (0x3A)") << QByteArray("a:") << "a:.";
        QTest::newRow("ends in a non-ASCII letter (UTF-8 bytes above 0x7F)") << QByteArray("Kifizetés") << "Kifizetés.";
        // With no last byte to look at, the text stays empty instead of becoming a lone dot.
        QTest::newRow("empty message") << QByteArray("") << "";
    }
    void reportTextAddsDotAfterBytesBeyondDot() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QCOMPARE(parceldb::errorReportText(std::string(message.constData(), message.size())), shown);
    }

    // The kind travels as an int, so the enum needs no registration with Qt's meta-type system,
    // and the test casts it back.
    void waitNoticeTexts_data() {
        using Kind = parceldb::WaitSubject::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("waited");
        QTest::addColumn<QString>("text");
        QTest::newRow("a table") << int(Kind::Table) << "tabla" << 20 << 3
                                 << "A(z) „tabla” táblát valószínűleg egy másik program zárolja. Várakozás, "
                                    "legfeljebb 20 másodpercig… (eddig 3 mp)";
        // Waiting exactly as long as the bound, 20 of 20, still blames the lock; the wording
        // changes only beyond it.
        QTest::newRow("the database") << int(Kind::Database) << "parceldb" << 20 << 20
                                      << "A(z) „parceldb” adatbázist valószínűleg egy másik program zárolja. "
                                         "Várakozás, legfeljebb 20 másodpercig… (eddig 20 mp)";
        QTest::newRow("the account tables") << int(Kind::AccountTables) << "" << 20 << 4
                                            << "A kiszolgáló fiók- és jogosultságtábláit (mysql.global_priv, mysql.db) "
                                               "valószínűleg egy másik program zárolja. Várakozás, legfeljebb 20 "
                                               "másodpercig… (eddig 4 mp)";
        // One second past the bound, 21 over 20, the notice drops the table's name and speaks of
        // the server, with a limit of 60 in place of the row's 20. The elapsed count carries on
        // and does not restart.
        QTest::newRow("a table past its bound: the server") << int(Kind::Table) << "tabla" << 20 << 21
                                      << "A kiszolgáló nem válaszol. Várakozás, legfeljebb 60 másodpercig… (eddig 21 mp)";
        QTest::newRow("another run") << int(Kind::OtherRun) << "" << 30 << 1
                                     << "Ezen a kiszolgálón éppen egy másik létrehozás fut. Várakozás, legfeljebb "
                                        "30 másodpercig… (eddig 1 mp)";
        QTest::newRow("the server") << int(Kind::Server) << "" << 60 << 59
                                    << "A kiszolgáló nem válaszol. Várakozás, legfeljebb 60 másodpercig… (eddig 59 mp)";
        // For this kind the limit shown comes from the subject: 70 here, 60 in the row above.
        QTest::newRow("reconnecting") << int(Kind::Server) << "" << 70 << 2
                                      << "A kiszolgáló nem válaszol. Várakozás, legfeljebb 70 másodpercig… (eddig 2 mp)";
    }
    void waitNoticeTexts() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, bound);
        QFETCH(int, waited);
        QFETCH(QString, text);
        const parceldb::WaitSubject subject{parceldb::WaitSubject::Kind(kind), name.toStdString(), bound};
        QCOMPARE(parceldb::waitNoticeText(subject, waited), text);
    }
};

// No application object is created, which suffices while the cases only pass values to functions;
// one that needs widgets would need QTEST_MAIN.
QTEST_APPLESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
