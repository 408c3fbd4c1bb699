// The command sorvane-search: its lines, its options and its exit status, without a display.

#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"

#include <QProcess>
#include <QTest>

namespace {

// Holds the outcome of one run. status stays -1 if the command does not finish within the wait or
// does not exit normally, so any expected status then fails.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the command with arguments, from folder when one is given. Output is read only after the
// command has ended, so everything it wrote is collected.
Run Command(const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(SORVANE_SEARCH), arguments);
    Run run;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace

class TestSearchCommand : public QObject {
    Q_OBJECT

private slots:
    // Fixtures are made once in dir_ and shared by every run below; the runs start in dir_, so the
    // folder argument . names it.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString note = QString::fromUtf8("一行目\nＳｏｒｖａｎｅ の議事録、sorvane\n");
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("sjis.txt")), Encoded("windows-31j", note)));
        // The word in the title attribute is not searched. The tag with its attribute takes 15
        // characters, so the name starts at 16; the name, a blank, one character and <b> bring the
        // bold word to 28.
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("page.htm")),
                          QString::fromUtf8("<p title=\"議事録\">Sorvane の<b>議事録</b></p>\n").toUtf8()));
        // This file is found only with --types=md.
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("other.md")), QByteArray("議事録")));
        // This file is skipped and noted on standard error as a binary file.
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("binary.txt")), QByteArray("\x7F" "ELF\0\0\0\1", 8)));
        QVERIFY(MakeNative(dir_.path(), LegacyNames().front().bytes, QString::fromUtf8("議事録").toUtf8()));
    }

    void linesAndStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        const QByteArray legacy = LegacyNames().front().bytes;
        // Each line is path:line:column: followed by the shown text. The page's line appears
        // without its tags, and the legacy name is written as its raw bytes.
        QTest::newRow("found") << QStringList{QString::fromUtf8("議事録"), QStringLiteral(".")} << 0
                               << QByteArray("page.htm:1:28: Sorvane の議事録\n"
                                             "sjis.txt:2:10: Ｓｏｒｖａｎｅ の議事録、sorvane\n" +
                                             legacy + ":1:1: 議事録\n");
        // With no option, case and width are both ignored, so the capital word matches the
        // full-width name at 1 and the lowercase one at 14.
        QTest::newRow("the window's defaults") << QStringList{QStringLiteral("SORVANE"), QStringLiteral(".")} << 0
                                               << QByteArray("page.htm:1:16: Sorvane の議事録\n"
                                                             "sjis.txt:2:1: Ｓｏｒｖａｎｅ の議事録、sorvane\n"
                                                             "sjis.txt:2:14: Ｓｏｒｖａｎｅ の議事録、sorvane\n");
        // -s tells case apart, so only the lowercase name at 14 matches.
        QTest::newRow("case told apart") << QStringList{QStringLiteral("-s"), QStringLiteral("sorvane"), QStringLiteral(".")}
                                         << 0 << QByteArray("sjis.txt:2:14: Ｓｏｒｖａｎｅ の議事録、sorvane\n");
        // --width tells widths apart but still ignores case, so the full-width name is left out.
        QTest::newRow("widths told apart") << QStringList{QStringLiteral("--width"), QStringLiteral("Sorvane"), QStringLiteral(".")}
                                           << 0
                                           << QByteArray("page.htm:1:16: Sorvane の議事録\n"
                                                         "sjis.txt:2:14: Ｓｏｒｖａｎｅ の議事録、sorvane\n");
        QTest::newRow("other types") << QStringList{QStringLiteral("--types=md"), QString::fromUtf8("議事録"), QStringLiteral(".")}
                                     << 0 << QByteArray("other.md:1:1: 議事録\n");
        // Exit status 1 means no hit. Status 2 means the search could not be made: a missing
        // folder, a blank word, too few arguments, an unknown option or a bad option value.
        QTest::newRow("nothing") << QStringList{QStringLiteral("zzz"), QStringLiteral(".")} << 1 << QByteArray();
        QTest::newRow("no such folder") << QStringList{QStringLiteral("zzz"), QStringLiteral("missing")} << 2 << QByteArray();
        QTest::newRow("empty word") << QStringList{QStringLiteral(" "), QStringLiteral(".")} << 2 << QByteArray();
        QTest::newRow("one argument") << QStringList{QStringLiteral("zzz")} << 2 << QByteArray();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--nope"), QStringLiteral("a"), QStringLiteral(".")}
                                        << 2 << QByteArray();
        QTest::newRow("bad width") << QStringList{QStringLiteral("--width=wide"), QStringLiteral("a"), QStringLiteral(".")}
                                   << 2 << QByteArray();
    }
    void linesAndStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        const Run run = Command(arguments, dir_.path());
        QCOMPARE(run.status, status);
        QCOMPARE(run.out, out);
        // Trouble is told on standard error, in the command's name.
        QCOMPARE(run.err.startsWith("sorvane-search: "), status == 2 || !run.err.isEmpty());
    }

    void notesOnStandardError()
    {
        // The folder is given as an absolute path, yet the note names binary.txt relative to it.
        const Run run = Command({QStringLiteral("議事録"), dir_.path()});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains("sorvane-search: binary.txt: binary file, skipped\n"), run.err.constData());
    }

    void help()
    {
        const Run run = Command({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        // Usage goes to standard output with status 0, whereas a wrong call exits with 2.
        QVERIFY(run.out.startsWith("Usage: sorvane-search [OPTION]... WORD FOLDER\n"));
        for (const char* option : {"--ignore-case", "--case-sensitive", "--width", "--types", "Exit status"})
            QVERIFY2(run.out.contains(option), option);
    }

private:
    RemovableTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestSearchCommand)
#include "tst_search_command.moc"
