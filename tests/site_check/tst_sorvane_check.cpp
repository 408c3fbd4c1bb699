// The command sorvane-check: its output form, its exit status, its help, without a display.

#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The result of one run: status stays -1 and both outputs stay empty when the command did not
// finish in time, and status is -1 when it crashed, so neither case can match an expected 0, 1 or
// 2.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The command as a terminal with no display starts it.
Run Check(const QStringList& arguments)
{
    QProcess process;
    // Removing every display variable, QT_QPA_PLATFORM included, makes the command run as it would
    // from a bare terminal, so a command that needs a display fails here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SORVANE_CHECK), arguments);
    // After 60 seconds without an end the run counts as failed and gives the empty Run.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

}  // namespace

class TestSorvaneCheck : public QObject {
    Q_OBJECT
private slots:
    void exitStatus_data();
    void exitStatus();
    void linesEditorsJumpTo();

private:
    // Made once by exitStatus_data and shared by every row; they live as long as the test object,
    // so the paths in the rows stay valid while the rows run.
    RemovableTemporaryDir clean_;
    RemovableTemporaryDir faulty_;
};

void TestSorvaneCheck::exitStatus_data()
{
    // A page that links only to itself gives no fault; the faulty page links to a file that does
    // not exist.
    QVERIFY(WriteFile(clean_.filePath(QStringLiteral("index.html")), "<meta charset=utf-8><a href=\"index.html\">self</a>\n"));
    QVERIFY(WriteFile(faulty_.filePath(QStringLiteral("index.html")), "<a href=\"gone.html\">gone</a>\n"));
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");  // on the output for 0 and 1, on the error output for 2
    QTest::newRow("nothing found") << QStringList{clean_.path()} << 0 << QStringLiteral("見つかったものはありません");
    QTest::newRow("a fault found") << QStringList{faulty_.path()} << 1 << QStringLiteral("[missing-file]");
    QTest::newRow("no such folder") << QStringList{clean_.filePath(QStringLiteral("none"))} << 2 << QStringLiteral("none");
    QTest::newRow("a file, not a folder") << QStringList{clean_.filePath(QStringLiteral("index.html"))} << 2
                                          << QStringLiteral("index.html");
    QTest::newRow("no folder given") << QStringList{} << 2 << QStringLiteral("Usage: sorvane-check");
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--fetch"), clean_.path()} << 2
                                       << QStringLiteral("--fetch");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Exit status: 0");
    // Expects 2 pages, index.html and more.shtml; exitStatus writes more.shtml only for this row,
    // so the earlier row on faulty_ checks the folder without it.
    QTest::newRow("another page type") << QStringList{QStringLiteral("--type"), QStringLiteral("shtml"), faulty_.path()}
                                       << 1 << QStringLiteral("2 ページ");
}

void TestSorvaneCheck::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    if (QTest::currentDataTag() == QByteArray("another page type"))
        QVERIFY(WriteFile(faulty_.filePath(QStringLiteral("more.shtml")), "<a href=\"index.html\">home</a>\n"));
    const Run run = Check(arguments);
    QCOMPARE(run.status, status);
    // Usage errors (status 2) report on the error output, and results report on the output.
    const QString told = QString::fromUtf8(status == 2 ? run.err : run.out);
    QVERIFY2(told.contains(says), qPrintable(told));
    // A usage error must leave the output empty.
    if (status == 2)
        QVERIFY(run.out.isEmpty());
}

// One line a fault, PATH:LINE:COLUMN: MESSAGE [KIND] with PATH relative to the folder and spelled
// as the file system spells it, then the summary.
void TestSorvaneCheck::linesEditorsJumpTo()
{
    RemovableTemporaryDir site;
    QVERIFY(QDir(site.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("sub/page.html")),
                      "<meta charset=utf-8>\n<p>\n  <img src=\"Pic.png\"><a href=\"#none\">x</a>\n"));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("sub/pic.png")), "png"));
    QVERIFY(MakeNative(site.path(), kLegacyFolder + ".html", "<p>\n"));
    // The trailing slash must not change the relative paths in the report.
    const Run run = Check({site.path() + u'/'});
    QCOMPARE(run.status, 1);
    QList<QByteArray> lines = run.out.split('\n');
    // The output ends with a newline, so the last piece of the split is empty.
    QCOMPARE(lines.takeLast(), QByteArray());
    const QByteArray summary = lines.takeLast();
    // Three faults: Pic.png against the file pic.png, the anchor #none, and the name that is not
    // UTF-8.
    QVERIFY2(QString::fromUtf8(summary).contains(QStringLiteral("見つかったもの 3 件")), summary.constData());
    const QRegularExpression form(QStringLiteral("^([^:]+:\\d+:\\d+): .+ \\[([a-z-]+)\\]$"));
    QByteArrayList places;
    for (const QByteArray& line : lines) {
        // The path as bytes: a name that is not UTF-8 stays the very name it is on the disk.
        const qsizetype colon = line.indexOf(':');
        // The path is swapped for "p" so that only the rest is decoded and matched;
        // "sub/page.html:3:13: … [letter-case]" becomes "p:3:13: …", and captured(1).mid(1) gives
        // ":3:13", which is joined back to the path's own bytes.
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(line.mid(colon)).prepend(u'p'));
        QVERIFY2(match.hasMatch(), line.constData());
        places << line.left(colon) + match.captured(1).mid(1).toUtf8() + ' ' + match.captured(2).toUtf8();
    }
    QCOMPARE(places, (QByteArrayList{
                         "sub/page.html:3:13 letter-case",
                         "sub/page.html:3:31 missing-anchor",
                         kLegacyFolder + ".html:1:1 name",
                     }));
}

QTEST_GUILESS_MAIN(TestSorvaneCheck)
#include "tst_sorvane_check.moc"
