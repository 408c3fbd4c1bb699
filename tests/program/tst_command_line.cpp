// The program's command line, taken from the arguments it was started with.

#include "program/command_line.h"
#include "platform/paths/native_path.h"

#include <QTest>
#include <vector>

// Each row gives the arguments that follow the program name and the one text CommandLineOf must
// return for them.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void joinsTheArgumentsAfterTheProgramName_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("none") << QByteArrayList{} << "";
        QTest::newRow("one path") << QByteArrayList{"/home/u/a.htm"} << "/home/u/a.htm";
        // Arguments are joined with one blank between them, so a path the shell split at its blank
        // comes back whole.
        QTest::newRow("a path the shell split at its blanks")
            << QByteArrayList{"/home/u/my", "notes/a.htm"} << "/home/u/my notes/a.htm";
        // A single empty argument gives the same empty text as no arguments at all.
        QTest::newRow("an empty argument") << QByteArrayList{""} << "";
        QTest::newRow("names the toolkit takes for options")
            << QByteArrayList{"-style", "fusion", "-reverse"} << "-style fusion -reverse";
        QTest::newRow("the engine's options")
            << QByteArrayList{"--webEngineArgs", "--remote-debugging-port=9339"}
            << "--webEngineArgs --remote-debugging-port=9339";
        QTest::newRow("Japanese") << QByteArrayList{QString::fromUtf8("/home/u/会議 メモ.htm").toUtf8()}
                                  << QString::fromUtf8("/home/u/会議 メモ.htm");
        // 会議メモ.txt in Shift_JIS: the text gives back every byte.
        const QByteArray sjis("/home/u/\x89\xef\x8b\x63\x83\x81\x83\x82.txt");
        // The expected text comes from TextOfNative itself, so this row checks that CommandLineOf
        // turns bytes that are not UTF-8 into text the same way.
        QTest::newRow("a name that is not UTF-8") << QByteArrayList{sjis} << TextOfNative(sjis);
    }

    void joinsTheArgumentsAfterTheProgramName()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, commandLine);
        // argv[0] is a made-up program path that CommandLineOf must leave out of its result.
        std::vector<QByteArray> bytes{QByteArrayLiteral("/opt/sorvane/sorvane")};
        for (const QByteArray& argument : arguments)
            bytes.push_back(argument);
        std::vector<const char*> argv;
        // The pointers point into the QByteArrays held by bytes, so bytes must not change or go
        // away before the call below.
        for (const QByteArray& argument : bytes)
            argv.push_back(argument.constData());
        // argv ends with a null pointer, as argv[argc] does for a real program, and argc does not
        // count it.
        argv.push_back(nullptr);
        // argc counts the program name, so one path gives argc 2.
        QCOMPARE(CommandLineOf(int(bytes.size()), argv.data()), commandLine);
    }
};

// QTEST_APPLESS_MAIN creates no application object, so no toolkit object parses this argv before
// the test does.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
