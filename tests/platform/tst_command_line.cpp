// The program's command line, taken from the arguments it was started with.

#include "platform/command_line.h"

#include <QTest>
#include <vector>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // The expected results show the program name dropped and the arguments joined with single
    // spaces, with no quoting added even where an argument holds a blank.
    void joinsTheArgumentsAfterTheProgramName_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one path") << QStringList{"/home/u/a.htm"} << "/home/u/a.htm";
        QTest::newRow("a path the shell split at its blanks")
            << QStringList{"/home/u/my", "notes/a.htm"} << "/home/u/my notes/a.htm";
        QTest::newRow("an empty argument") << QStringList{""} << "";
        // Options that the toolkit or the engine would take pass through as plain text.
        QTest::newRow("names the toolkit takes for options")
            << QStringList{"-style", "fusion", "-reverse"} << "-style fusion -reverse";
        QTest::newRow("the engine's options")
            << QStringList{"--webEngineArgs", "--remote-debugging-port=9339"}
            << "--webEngineArgs --remote-debugging-port=9339";
        QTest::newRow("Japanese") << QStringList{QString::fromUtf8("/home/u/会議 メモ.htm")}
                                  << QString::fromUtf8("/home/u/会議 メモ.htm");
    }

    // Builds argv as a process receives it: the program name first, each argument in UTF-8, then a
    // terminating null pointer.
    void joinsTheArgumentsAfterTheProgramName()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, commandLine);
        // bytes owns the strings and argv only points into them, so bytes must live until the call
        // returns.
        std::vector<QByteArray> bytes{QByteArrayLiteral("/opt/sorvane/sorvane")};
        for (const QString& argument : arguments)
            bytes.push_back(argument.toUtf8());
        std::vector<const char*> argv;
        for (const QByteArray& argument : bytes)
            argv.push_back(argument.constData());
        argv.push_back(nullptr);
        // argc counts the program name and the arguments but not the null terminator.
        QCOMPARE(CommandLineOf(int(bytes.size()), argv.data()), commandLine);
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
