// The watch under the file pane: what it reports of a folder and of the folder above, and what it
// keeps quiet about.

#include "fixture_files.h"
#include "folders/entry_watcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestEntryWatcher : public QObject {
    Q_OBJECT

private slots:
    void reportsTheFolderNotItsNeighbours_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reported");  // as a change of the watched folder
        QTest::newRow("a file made in it") << "made" << true;
        QTest::newRow("a file of it deleted") << "deleted" << true;
        QTest::newRow("a file of it renamed") << "renamed" << true;
        QTest::newRow("a subfolder made in it") << "subfolder" << true;
        QTest::newRow("its own permissions changed") << "folder chmod" << true;
        QTest::newRow("a file of it rewritten") << "rewritten" << false;
        QTest::newRow("a file's permissions changed") << "file chmod" << false;
        QTest::newRow("a neighbour's permissions changed") << "neighbour chmod" << false;
    }

    // Watches a folder and its parent together, makes one change, then writes a marker in the
    // parent, and checks whether the folder itself was reported.
    void reportsTheFolderNotItsNeighbours()
    {
        QFETCH(QString, change);
        QFETCH(bool, reported);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString folder = top.filePath(QStringLiteral("shown"));
        const QString neighbour = top.filePath(QStringLiteral("beside"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(neighbour));
        const QString file = folder + QStringLiteral("/a.htm");
        QVERIFY(WriteFile(file));

        EntryWatcher watcher;
        // Folders() returns the watched folders in the order they were given.
        watcher.Watch({folder, top.path()});
        QCOMPARE(watcher.Folders(), (QStringList{folder, top.path()}));
        QSignalSpy changed(&watcher, &EntryWatcher::Changed);

        // Owner-only bits; adding ReadGroup to them is what makes a permission change to the
        // folder or to the neighbour.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (change == u"made")
            QVERIFY(WriteFile(folder + QStringLiteral("/b.htm")));
        else if (change == u"deleted")
            QVERIFY(QFile::remove(file));
        else if (change == u"renamed")
            QVERIFY(QFile::rename(file, folder + QStringLiteral("/c.htm")));
        else if (change == u"subfolder")
            QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
        else if (change == u"folder chmod")
            QVERIFY(QFile::setPermissions(folder, open | QFile::ReadGroup));
        else if (change == u"rewritten") {
            QFile rewrite(file);
            QVERIFY(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate) && rewrite.write("x") == 1);
        } else if (change == u"file chmod")
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(neighbour, open | QFile::ReadGroup));

        // The system reports in order: once a later change in the folder above is reported,
        // whatever the change above brought has been reported too.
        QVERIFY(WriteFile(top.filePath(QStringLiteral("marker"))));
        // Waits up to 5 seconds for the parent's report, spinning the event loop so that the
        // watcher's signals arrive.
        QTRY_VERIFY_WITH_TIMEOUT(changed.contains(QVariantList{top.path()}), 5000);
        // Each emission carries one path, and the folder counts as reported only if an emission
        // names exactly that path.
        QCOMPARE(changed.contains(QVariantList{folder}), reported);
    }

    void folderRenamedAwayIsNoLongerWatched()
    {
        QTemporaryDir top;
        QVERIFY(top.isValid());
        const QString folder = top.filePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(folder));
        EntryWatcher watcher;
        watcher.Watch({folder, top.path()});
        QSignalSpy changed(&watcher, &EntryWatcher::Changed);

        // Renaming the watched folder away is reported under its old path, and the watcher drops
        // that folder.
        QVERIFY(QDir(top.path()).rename(QStringLiteral("shown"), QStringLiteral("moved")));
        QTRY_VERIFY_WITH_TIMEOUT(changed.contains(QVariantList{folder}), 5000);
        QCOMPARE(watcher.Folders(), QStringList{top.path()});
        // A new folder of that name is watched anew.
        QVERIFY(QDir().mkpath(folder));
        // Watching the same list again picks the folder up, because Folders() held only the parent
        // until now.
        watcher.Watch({folder, top.path()});
        QCOMPARE(watcher.Folders(), (QStringList{folder, top.path()}));
        QVERIFY(WriteFile(folder + QStringLiteral("/a.htm")));
        // Drops the emission left by the rename; otherwise the wait below would pass at once,
        // without any report of the new write.
        changed.clear();
        QTRY_VERIFY_WITH_TIMEOUT(changed.contains(QVariantList{folder}), 5000);
    }
};

QTEST_GUILESS_MAIN(TestEntryWatcher)
#include "tst_entry_watcher.moc"
