// The application title made from the program file's name, and the "." the
// general error report adds to a message.
#include <QtTest>

#include <string>

#include "shell/application.h"
#include "shell/application_title.h"

class ShellRulesTest : public QObject {
    Q_OBJECT

private slots:
    void titleFromProgramFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << "/usr/bin/parceldb-create" << "parceldb-create";
        QTest::newRow("build tree") << "/work/build/shell/parceldb-create" << "parceldb-create";
        QTest::newRow("bare name") << "parceldb-create" << "parceldb-create";
        QTest::newRow("upper case with extension") << "C:/PROGRAMS/PARCELDB.EXE" << "Parceldb";
        QTest::newRow("capital first letter") << "/opt/Parceldb-Create" << "Parceldb-create";
        QTest::newRow("cut at the first dot") << "/opt/tool.v2.bin" << "tool";
        QTest::newRow("dot only in the folder") << "/opt/app.d/runner" << "runner";
        QTest::newRow("mixed case") << "/x/MiXeD-NaMe" << "Mixed-name";
        QTest::newRow("accented letters") << "/x/élesÍTŐ" << "élesítő";
        QTest::newRow("accented capital first") << "/x/DŰLŐ.exe" << "Dűlő";
        QTest::newRow("first character a digit") << "/x/2ND-TRY" << "2nd-try";
        QTest::newRow("first character outside the BMP") << QString::fromUtf8("/x/\xF0\x9D\x90\x80" "BC")
                                                         << QString::fromUtf8("\xF0\x9D\x90\x80" "bc");
        QTest::newRow("one letter") << "/x/q" << "q";
        QTest::newRow("name starting with a dot") << "/home/u/.hidden" << "";
    }
    void titleFromProgramFile() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(parceldb::applicationTitle(path), title);
    }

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
        QTest::newRow("ends in a slash (0x2F)") << QByteArray("a/") << "a/.";
        QTest::newRow("ends in a digit") << QByteArray("error 1045") << "error 1045.";
        QTest::newRow("ends in a quote (0x27)") << QByteArray("near ''") << "near ''";
        QTest::newRow("ends in a colon (0x3A)") << QByteArray("a:") << "a:.";
        QTest::newRow("ends in a non-ASCII letter (UTF-8 bytes above 0x7F)") << QByteArray("Kifizetés") << "Kifizetés.";
        QTest::newRow("empty message") << QByteArray("") << "";
    }
    void reportTextAddsDotAfterBytesBeyondDot() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QCOMPARE(parceldb::errorReportText(std::string(message.constData(), message.size())), shown);
    }
};

QTEST_APPLESS_MAIN(ShellRulesTest)
#include "shell_rules_test.moc"
