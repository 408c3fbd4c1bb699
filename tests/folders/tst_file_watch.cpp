// The watch under live reload: a save is told as complete once its writer is done with it, by
// whichever way it saves; where the system tells nothing, polling finds the change.

#include "fixture_files.h"
#include "folders/file_watch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Told = QList<std::pair<QString, bool>>;  // each change told: path, complete

Told Changes(const QSignalSpy& spy)
{
    Told told;
    for (const QList<QVariant>& signal : spy)
        told.append({signal.at(0).toString(), signal.at(1).toBool()});
    return told;
}

bool AnyComplete(const QSignalSpy& spy)
{
    const Told told = Changes(spy);
    return std::any_of(told.cbegin(), told.cend(), [](const auto& change) { return change.second; });
}

}  // namespace

class TestFileWatch : public QObject {
    Q_OBJECT

private slots:
    void completeSaveTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("throughLink");  // the watched name is a link to a file elsewhere
        for (const bool link : {false, true}) {
            for (const char* how : {"in place", "by rename", "removed, then written anew", "kept open, then closed"})
                QTest::addRow("%s%s", how, link ? ", the file behind a link" : "") << how << link;
        }
    }

    void completeSaveTold()
    {
        QFETCH(QString, how);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString watched = dir.filePath(QStringLiteral("page.htm"));
        const QString written = throughLink ? dir.filePath(QStringLiteral("real/page.htm")) : watched;
        QVERIFY(WriteFile(written, "first"));
        if (throughLink)
            QVERIFY(QFile::link(written, watched));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("neighbour.txt")), "n"));

        FileWatch watch;
        watch.Watch({watched}, watched);
        QCOMPARE(watch.Polled(), QStringList());
        QCOMPARE(watch.Watches(), throughLink ? 2 : 1);
        QSignalSpy spy(&watch, &FileWatch::Changed);
        // A neighbour written in the same folder is no change of the watched file.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("neighbour.txt")), "neighbour"));

        if (how == u"in place") {
            QVERIFY(WriteFile(written, "second"));
        } else if (how == u"by rename") {
            QVERIFY(WriteFile(written + QStringLiteral(".new"), "second"));
            QVERIFY(::rename(QFile::encodeName(written + QStringLiteral(".new")).constData(),
                             QFile::encodeName(written).constData()) == 0);
        } else if (how == u"removed, then written anew") {
            QVERIFY(QFile::remove(written));
            QVERIFY(WriteFile(written, "second"));
        } else {
            QFile file(written);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write("second") == 6 && file.flush());
            // Told while the writer still holds it, as a save that may go on.
            QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty(), 5000);
            QVERIFY(!AnyComplete(spy));
            file.close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(AnyComplete(spy), 5000);
        for (const auto& [path, complete] : Changes(spy))
            QCOMPARE(path, watched);
    }

    void pollsWhereTheSystemTellsNothing_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("a file system that reports no changes") << "not reporting";
        QTest::newRow("no watch granted") << "no watches";
        QTest::newRow("beyond the files given watches") << "too many";
    }

    void pollsWhereTheSystemTellsNothing()
    {
        QFETCH(QString, why);
        QTemporaryDir dir;
        QSet<QString> files;
        const int count = why == u"too many" ? FileWatch::kMostWatched + 1 : 2;
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.css").arg(i, 4, 10, QChar(u'0')));
            QVERIFY(WriteFile(path, "a"));
            files.insert(path);
        }
        const QString first = dir.filePath(QStringLiteral("f0000.css"));
        // Sorted after the others, the last is the one left without a watch.
        const QString changed = dir.filePath(QStringLiteral("f%1.css").arg(count - 1, 4, 10, QChar(u'0')));

        FileWatch watch;
        if (why == u"not reporting")
            watch.setReports([](const QByteArray&) { return false; });
        if (why == u"no watches")
            watch.setMostWatches(0);
        watch.Watch(files, first);
        if (why == u"too many") {
            QCOMPARE(watch.Polled(), QStringList{changed});
            QCOMPARE(watch.Watches(), 1);
        } else {
            QCOMPARE(watch.Polled().size(), count);
            QCOMPARE(watch.Watches(), 0);
        }
        QSignalSpy spy(&watch, &FileWatch::Changed);
        QVERIFY(WriteFile(changed, "a longer text"));
        QTRY_VERIFY_WITH_TIMEOUT(Changes(spy).contains(std::pair(changed, false)), 10000);

        // Given back, nothing is polled.
        watch.Watch({});
        QCOMPARE(watch.Polled(), QStringList());
        QCOMPARE(watch.Watches(), 0);
    }

    // A folder watched for one page and not for the next gives its watch back; one kept keeps it.
    void watchesFollowTheFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString page = dir.filePath(QStringLiteral("page.htm"));
        const QString sheet = dir.filePath(QStringLiteral("sub/style.css"));
        QVERIFY(WriteFile(page, "p"));
        QVERIFY(WriteFile(sheet, "s"));
        FileWatch watch;
        watch.Watch({page, sheet}, page);
        QCOMPARE(watch.Watches(), 2);
        watch.Watch({page}, page);
        QCOMPARE(watch.Watches(), 1);
        QSignalSpy spy(&watch, &FileWatch::Changed);
        QVERIFY(WriteFile(page, "p2"));
        QTRY_VERIFY_WITH_TIMEOUT(AnyComplete(spy), 5000);
        watch.Watch({});
        QCOMPARE(watch.Watches(), 0);
        QCOMPARE(watch.Files(), QStringList());
    }
};

QTEST_MAIN(TestFileWatch)
#include "tst_file_watch.moc"
