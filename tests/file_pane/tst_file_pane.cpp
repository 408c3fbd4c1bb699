// The file pane beyond its design, on the real window with a fake browser view and the real
// file system: lists that follow their folder, F5, Backspace, whole names in tooltips, folders
// that links in the page lead to, and the designed keys as they were.

#include "legacy_names.h"
#include "temporary_folder.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "file_pane/file_list_box.h"
#include "folders/folder_reading.h"
#include "folders/folder_watch.h"
#include "started_window.h"
#include "unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// The line of a list that shows text.
QModelIndex LineShowing(const QAbstractItemView* list, const QString& text)
{
    // Searches from the first top-level index with MatchRecursive, so lines nested under folder
    // lines are found too. It stops at one hit.
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    // value(0) on an empty list gives an invalid index, which callers check with isValid.
    return found.value(0);
}

// The folder list's line of path.
QTreeWidgetItem* LineOf(DirListBox* dirs, const QString& path)
{
    // Visits every line of the tree in order and compares the full path stored in the UserRole of
    // column 0. It returns nullptr when no line matches.
    for (QTreeWidgetItemIterator it(dirs); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    }
    return nullptr;
}

// The lines under the shown folder's line.
QStringList Subfolders(DirListBox* dirs)
{
    // Empty when the shown folder has no line of its own or no children.
    QStringList names;
    if (QTreeWidgetItem* folder = LineOf(dirs, dirs->Path())) {
        for (int i = 0; i < folder->childCount(); ++i)
            names << folder->child(i)->text(0);
    }
    return names;
}

// Rows for a key pressed in the folder list, or in the file list.
void KeyInEitherList()
{
    // Shared rows, so a key test runs once with the key sent to the folder list and once to the
    // file list.
    QTest::addColumn<bool>("inFolderList");
    QTest::newRow("folder list") << true;
    QTest::newRow("file list") << false;
}

// What a tooltip's label shows of its text.
QString TipShows(const QString& tip)
{
    // Plain tips are returned unchanged. Rich text is rendered to plain text, so a tip escaped as
    // HTML compares equal to the name it displays.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}  // namespace

class TestFilePane : public QObject {
    Q_OBJECT

private slots:
    // Every test gets a new folder with three files, each holding "x", and the subfolder "sub".
    void init()
    {
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(dir_->isValid());
        for (const char* name : {"a.htm", "b.htm", "c.txt"})
            QVERIFY(MakeNative(dir_->path(), name, "x"));
        QVERIFY(MakeNative(dir_->path(), "sub"));
    }

    // Columns: which list, the name as raw bytes on disk, the text expected on the line, and
    // whether a tooltip must appear. Short names get no tip. Long names must show whole in the
    // tip, including ones spelled like markup with doubled blanks and ones in Shift_JIS.
    void cutNamesShowWholeInTooltip_data()
    {
        QTest::addColumn<bool>("folder");  // a line of the folder list, or else of the file list
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("tipped");

        const QByteArray longName = "the minutes of every meeting held in the year, with all annexes";
        const QByteArray memo("\x89\xef\x8b\x63\x83\x81\x83\x82");  // 会議メモ in Shift_JIS
        QTest::newRow("short file name") << false << QByteArray("b.htm") << "b.htm" << false;
        QTest::newRow("long file name") << false << longName + ".htm" << QString(longName + ".htm") << true;
        QTest::newRow("long file name spelled like markup, with two blanks")
            << false << QByteArray("z<i>  &amp; ") + longName + ".txt"
            << QString("z<i>  &amp; " + longName + ".txt") << true;
        QTest::newRow("long Shift_JIS file name")
            << false << memo.repeated(12) + ".txt" << QString::fromUtf8("会議メモ").repeated(12) + ".txt" << true;
        QTest::newRow("short folder name") << true << QByteArray("sub") << "sub" << false;
        QTest::newRow("long folder name") << true << longName << QString(longName) << true;
    }

    void cutNamesShowWholeInTooltip()
    {
        QFETCH(bool, folder);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, tipped);
        // "b.htm" and "sub" already exist from init, so those rows neither create nor remove
        // anything. made marks the rows that own their entry, for the cleanup guard.
        const bool made = !QFileInfo::exists(dir_->filePath(TextOfNative(bytes)));
        const auto remove = qScopeGuard([&] {
            if (made)
                RemoveNative(dir_->path(), bytes);
        });
        if (made)
            QVERIFY(folder ? MakeNative(dir_->path(), bytes) : MakeNative(dir_->path(), bytes, "x"));
        // Hides and waits out any tip left by an earlier row, so isVisible reflects only the event
        // sent below.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        Env env(dir_->path());
        QAbstractItemView* list = folder ? static_cast<QAbstractItemView*>(env.main->Dir1) : env.main->File1;
        const QModelIndex line = LineShowing(list, shown);
        QVERIFY(line.isValid());
        const QPoint at = list->visualRect(line).center();
        // A ToolTip help event at the line's centre, sent straight to the viewport, which receives
        // tooltip events for an item view.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), tipped);
        if (tipped)
            QCOMPARE(TipShows(QToolTip::text()), shown);
    }

    // For each list there are three starts: the subfolder, "/", and the subfolder when its parent
    // has lost read permission.
    void backspaceGoesToTheParentFolder_data()
    {
        QTest::addColumn<bool>("inFolderList");  // or else in the file list
        QTest::addColumn<QString>("start");      // a folder, the root, a folder whose parent cannot be read
        for (const bool inFolderList : {true, false}) {
            const char* list = inFolderList ? "folder list" : "file list";
            QTest::addRow("%s, in a folder", list) << inFolderList << "folder";
            QTest::addRow("%s, at the root", list) << inFolderList << "root";
            QTest::addRow("%s, parent unreadable", list) << inFolderList << "parent unreadable";
        }
    }

    void backspaceGoesToTheParentFolder()
    {
        QFETCH(bool, inFolderList);
        QFETCH(QString, start);
        if (start == u"parent unreadable")
            SORVANE_AS_UNPRIVILEGED();  // root reads every folder
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        QVERIFY(MakeNative(sub, "s.htm", "x"));
        if (start == u"parent unreadable")
            QVERIFY(QFile::setPermissions(dir_->path(), QFile::WriteOwner | QFile::ExeOwner));
        // Restores full owner permissions even if a check fails, so the temporary folder can still
        // be removed.
        const auto readable = qScopeGuard([&] {
            QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QString shown = start == u"root" ? QStringLiteral("/") : sub;
        Env env(shown);
        QCOMPARE(env.main->Dir1->Path(), shown);
        QSignalSpy changes(env.main->Dir1, &DirListBox::Change);

        QWidget* list = inFolderList ? static_cast<QWidget*>(env.main->Dir1) : env.main->File1;
        QTest::keyClick(list, Qt::Key_Backspace);
        // Only from a folder do the lists move, to dir_, with one Change signal. At the root and
        // with an unreadable parent they stay where they were.
        const QString expected = start == u"folder" ? dir_->path() : shown;
        QCOMPARE(env.main->Dir1->Path(), expected);
        QCOMPARE(env.main->File1->Path(), expected);
        QCOMPARE(changes.count(), start == u"folder" ? 1 : 0);
        // After moving to dir_, the file list shows init's three files.
        if (start == u"folder")
            QCOMPARE(env.main->File1->ListCount(), 3);
        if (start == u"parent unreadable") {
            // Told as when the parent's line is opened, and the lists stay where they were.
            QCOMPARE(env.desktop.messages.size(), size_t(1));
            QVERIFY2(env.desktop.messages.front().prompt.contains(dir_->path()),
                     qPrintable(env.desktop.messages.front().prompt));
            // The file list still shows only sub's s.htm.
            QCOMPARE(env.main->File1->ListCount(), 1);
        } else {
            QVERIFY(env.desktop.messages.empty());
        }
        QVERIFY(env.brow.navigated.isEmpty());
    }

    // Forty extra files make the file list long enough to scroll. Additions, removals and renames
    // in the folder must reach both lists through the watch. The chosen file, the scroll position
    // and the chosen folder line must not move, and no Change signal may fire.
    void listsFollowTheFolder()
    {
        for (int i = 0; i < 40; ++i)
            QVERIFY(MakeNative(dir_->path(), QStringLiteral("p%1.htm").arg(i, 2, 10, QChar(u'0')).toUtf8(), "x"));
        Env env(dir_->path());
        Main& w = *env.main;
        QVERIFY(w.folderWatch_->Watching());
        // A file chosen in the middle of a list scrolled down, the subfolder's line chosen.
        w.File1->setFileName(QStringLiteral("p30.htm"));
        const int scrolled = w.File1->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        w.Dir1->setCurrentItem(LineOf(w.Dir1, sub));
        QSignalSpy dirChanges(w.Dir1, &DirListBox::Change);
        QSignalSpy driveChanges(w.Drive1, &DriveListBox::Change);

        QVERIFY(MakeNative(dir_->path(), "a0.htm", "x"));
        QTRY_VERIFY(Listed(w.File1).contains(QStringLiteral("a0.htm")));
        // In sorted order, a0.htm falls between a.htm and b.htm.
        QCOMPARE(Listed(w.File1).mid(0, 3), (QStringList{QStringLiteral("a.htm"), QStringLiteral("a0.htm"), QStringLiteral("b.htm")}));
        QCOMPARE(w.File1->FileName(), QStringLiteral("p30.htm"));
        QCOMPARE(w.File1->verticalScrollBar()->value(), scrolled);
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("b.htm"))));
        QTRY_VERIFY(!Listed(w.File1).contains(QStringLiteral("b.htm")));
        QCOMPARE(w.File1->FileName(), QStringLiteral("p30.htm"));
        QCOMPARE(w.File1->verticalScrollBar()->value(), scrolled);
        QVERIFY(QFile::rename(dir_->filePath(QStringLiteral("c.txt")), dir_->filePath(QStringLiteral("c2.txt"))));
        QTRY_VERIFY(Listed(w.File1).contains(QStringLiteral("c2.txt")));
        QVERIFY(!Listed(w.File1).contains(QStringLiteral("c.txt")));
        QCOMPARE(w.File1->FileName(), QStringLiteral("p30.htm"));
        QCOMPARE(w.File1->verticalScrollBar()->value(), scrolled);

        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub2")));
        QTRY_COMPARE(Subfolders(w.Dir1), (QStringList{QStringLiteral("sub"), QStringLiteral("sub2")}));
        QCOMPARE(w.Dir1->currentItem()->data(0, Qt::UserRole).toString(), sub);
        QVERIFY(QDir(dir_->path()).rename(QStringLiteral("sub2"), QStringLiteral("renamed")));
        QTRY_COMPARE(Subfolders(w.Dir1), (QStringList{QStringLiteral("renamed"), QStringLiteral("sub")}));
        QVERIFY(QDir(dir_->path()).rmdir(QStringLiteral("renamed")));
        QTRY_COMPARE(Subfolders(w.Dir1), QStringList{QStringLiteral("sub")});
        QCOMPARE(w.Dir1->currentItem()->data(0, Qt::UserRole).toString(), sub);
        // 3 files from init plus 40 p-files plus a0.htm, minus b.htm, with c.txt renamed, gives
        // 43.
        QCOMPARE(w.File1->ListCount(), 43);

        // The chosen file gone, nothing is chosen.
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("p30.htm"))));
        // Removing p30.htm leaves 42, and the choice it held is cleared.
        QTRY_COMPARE(w.File1->ListCount(), 42);
        QVERIFY(w.File1->FileName().isEmpty());

        // None of the changes moved the shown folder or reached the browser or the user.
        QCOMPARE(w.Dir1->Path(), dir_->path());
        QCOMPARE(dirChanges.count(), 0);
        QCOMPARE(driveChanges.count(), 0);
        QVERIFY(env.brow.navigated.isEmpty());
        QVERIFY(env.desktop.messages.empty());
    }

    // An editor that saves by removing the page's file and writing it anew: once the file is back,
    // the page shown is chosen again, as a save by rename keeps it.
    void shownFileWrittenAnewIsChosenAgain()
    {
        // Enter (13) in the file list shows b.htm. Removing b.htm clears the choice; once the file
        // is back, the watch chooses it again.
        Env env(dir_->path());
        Main& w = *env.main;
        w.File1->setFileName(QStringLiteral("b.htm"));
        w.File1_KeyDown(13, 0);
        QCOMPARE(env.brow.LocationURL(), QStringLiteral("file:///") + dir_->filePath(QStringLiteral("b.htm")));
        QVERIFY(QFile::remove(dir_->filePath(QStringLiteral("b.htm"))));
        QTRY_VERIFY(!Listed(w.File1).contains(QStringLiteral("b.htm")));
        QVERIFY(w.File1->FileName().isEmpty());
        QVERIFY(MakeNative(dir_->path(), "b.htm", "y"));
        QTRY_VERIFY(Listed(w.File1).contains(QStringLiteral("b.htm")));
        QCOMPARE(w.File1->FileName(), QStringLiteral("b.htm"));
        QCOMPARE(w.File1->currentIndex().data().toString(), QStringLiteral("b.htm"));
        // One navigation from the Enter, so reappearing only chooses the line.
        QCOMPARE(env.brow.navigated.size(), 1);  // chosen, not shown once more
    }

    void listsFollowTheFolderShownNow()
    {
        Env env(dir_->path());
        Main& w = *env.main;
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        // setPath returns an empty string when the move succeeds.
        QCOMPARE(w.Dir1->setPath(sub), QString());
        QVERIFY(MakeNative(sub, "new.htm", "x"));
        QTRY_COMPARE(Listed(w.File1), QStringList{QStringLiteral("new.htm")});
        // The folder left behind is no longer followed.
        const int readings = FolderReadings();
        QVERIFY(MakeNative(dir_->path(), "left.htm", "x"));
        QVERIFY(MakeNative(sub, "later.htm", "x"));
        QTRY_COMPARE(w.File1->ListCount(), 2);
        QCOMPARE(FolderReadings() - readings, 1);
    }

    // A thousand files are written 1 ms apart while events keep running. The list must end at 3 +
    // 1000 = 1003 entries, since sub is not in the file list.
    void burstOfFilesIsReadAFewTimesNotOnceAFile()
    {
        Env env(dir_->path());
        FileListBox* files = env.main->File1;
        const int readings = FolderReadings();
        int listedBeforeTheLast = 0;
        QElapsedTimer writing;
        writing.start();
        for (int i = 0; i < 1000; ++i) {
            // Sampled just before the last file, so a count above 3 proves the list was updated
            // during the burst and not only after it.
            if (i == 999)
                listedBeforeTheLast = files->ListCount();
            QVERIFY(MakeNative(dir_->path(), "burst" + QByteArray::number(i) + ".htm", "x"));
            // Another program writes at its own pace while the window goes on running.
            QTest::qWait(1);
        }
        const qint64 took = writing.elapsed();
        QTRY_COMPARE(files->ListCount(), 1003);
        const int read = FolderReadings() - readings;
        // The list kept up while the files came, reading at most once an interval, and once more
        // after the last of them.
        QVERIFY2(listedBeforeTheLast > 3, qPrintable(QString::number(listedBeforeTheLast)));
        // The bound grows by one for each full kLeastIntervalMs the writing took, plus two
        // readings of slack.
        QVERIFY2(read <= 2 + took / FolderWatch::kLeastIntervalMs,
                 qPrintable(QStringLiteral("%1 readings in %2 ms").arg(read).arg(took)));
    }

    // nearest is relative to dir_, and empty means dir_ itself. Removing or renaming disk leaves
    // site. Renaming or deleting site leaves dir_. Unmounting leaves the mount point site/disk,
    // which still exists.
    void shownFolderGoneMovesTheListsUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("nearest");  // relative to the test's folder
        QTest::newRow("deleted") << "deleted" << "site";
        QTest::newRow("renamed away") << "renamed" << "site";
        QTest::newRow("a folder above renamed") << "above renamed" << "";
        QTest::newRow("deleted with the folder above") << "above deleted" << "";
        QTest::newRow("its disk unmounted") << "unmounted" << "site/disk";
    }

    // The watch sees the shown folder go, however it goes; the lists move up to the nearest folder
    // still there, the user is told once, and nothing in the lists names what is gone.
    void shownFolderGoneMovesTheListsUp()
    {
        QFETCH(QString, how);
        QFETCH(QString, nearest);
        QDir top(dir_->path());
        QVERIFY(top.mkpath(QStringLiteral("site/disk")));
        const QString disk = top.filePath(QStringLiteral("site/disk"));
        if (how == u"unmounted") {
            // Mounts a tmpfs on disk before shown and inner are made, so they live inside the
            // mounted file system.
            if (geteuid() != 0 || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "sorvane-test", disk}) != 0)
                QSKIP("mounting a file system needs root and a system that allows it");
        }
        // Detaches the mount during cleanup even when a check fails first.
        const auto unmount = qScopeGuard([&] {
            if (how == u"unmounted")
                QProcess::execute(QStringLiteral("umount"), {"-l", disk});
        });
        const QString shown = top.filePath(QStringLiteral("site/disk/shown"));
        QVERIFY(top.mkpath(QStringLiteral("site/disk/shown/inner")));
        QVERIFY(MakeNative(shown, "s.htm", "x"));
        Env env(shown);
        Main& w = *env.main;
        QCOMPARE(w.Dir1->Path(), shown);
        QCOMPARE(Listed(w.File1), QStringList{QStringLiteral("s.htm")});

        if (how == u"deleted")
            QVERIFY(QDir(disk).removeRecursively());
        else if (how == u"renamed")
            QVERIFY(top.rename(QStringLiteral("site/disk"), QStringLiteral("site/moved")));
        else if (how == u"above renamed")
            QVERIFY(top.rename(QStringLiteral("site"), QStringLiteral("elsewhere")));
        else if (how == u"above deleted")
            QVERIFY(QDir(top.filePath(QStringLiteral("site"))).removeRecursively());
        else
            QCOMPARE(QProcess::execute(QStringLiteral("umount"), {"-l", disk}), 0);

        const QString expected = top.filePath(nearest);
        // The 5000 ms timeout gives the watch time to notice the removal and move the lists.
        QTRY_COMPARE_WITH_TIMEOUT(w.Dir1->Path(), QDir::cleanPath(expected), 5000);
        QCOMPARE(w.File1->Path(), w.Dir1->Path());
        // Exactly one message, which must name the shown folder and carry the not-found text.
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        const QString told = env.desktop.messages.front().prompt;
        QVERIFY2(told.contains(shown) && told.contains(QStringLiteral("見つかりません")), qPrintable(told));
        QVERIFY(w.folderWatch_->Watching());
        // No folder line may still name anything under site/disk/ or under the shown folder.
        for (QTreeWidgetItemIterator it(w.Dir1); *it; ++it) {
            const QString line = (*it)->data(0, Qt::UserRole).toString();
            QVERIFY2(!line.startsWith(top.filePath(QStringLiteral("site/disk/"))) && !line.startsWith(shown), qPrintable(line));
        }
        QVERIFY(!Listed(w.File1).contains(QStringLiteral("s.htm")));

        // F5 reads where the lists are now, and tells nothing more; the window goes on working.
        QTest::keyClick(w.File1, Qt::Key_F5);
        QCOMPARE(w.Dir1->Path(), QDir::cleanPath(expected));
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QVERIFY(env.brow.navigated.isEmpty());
        QVERIFY(env.brow.Visible());
    }

    void fileGoneBeforeTheListsCaughtUp_data()
    {
        QTest::addColumn<bool>("folderGone");  // with the folder it was in, or alone
        QTest::newRow("the file alone") << false;
        QTest::newRow("with its folder") << true;
    }

    // Shown from a list that has not yet seen it go, a file that is gone leaves the page in view,
    // says so in the status line, and the lists catch up at once.
    void fileGoneBeforeTheListsCaughtUp()
    {
        QFETCH(bool, folderGone);
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        QVERIFY(MakeNative(sub, "s.htm", "x"));
        QVERIFY(MakeNative(sub, "t.htm", "x"));
        Env env(sub);
        Main& w = *env.main;
        w.File1->setFileName(QStringLiteral("t.htm"));
        w.File1_KeyDown(13, 0);
        QCOMPARE(env.brow.navigated.size(), 1);
        w.File1->setFileName(QStringLiteral("s.htm"));
        const QString gone = QDir(sub).filePath(QStringLiteral("s.htm"));
        QVERIFY(folderGone ? QDir(sub).removeRecursively() : QFile::remove(gone));

        w.File1_DblClick();  // before the watch tells of it
        QCOMPARE(env.brow.navigated.size(), 1);
        QVERIFY(env.brow.Visible());
        QCOMPARE(env.brow.LocationURL(), QStringLiteral("file:///") + QDir(sub).filePath(QStringLiteral("t.htm")));
        QCOMPARE(w.Label1->text(), QStringLiteral("ファイル %1 が見つかりません。").arg(gone));
        QVERIFY(!Listed(w.File1).contains(QStringLiteral("s.htm")));
        QCOMPARE(w.Dir1->Path(), folderGone ? dir_->path() : sub);
        QCOMPARE(env.desktop.messages.size(), size_t(folderGone ? 1 : 0));
    }

    // Enter on the line of a folder removed before the watch reported it. The user gets one
    // not-found message, the path stays at dir_, and the stale line disappears.
    void folderLineGoneBeforeTheListsCaughtUp()
    {
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        Env env(dir_->path());
        Main& w = *env.main;
        w.Dir1->setCurrentItem(LineOf(w.Dir1, sub));
        QVERIFY(QDir(sub).removeRecursively());
        QTest::keyClick(w.Dir1, Qt::Key_Return);  // before the watch tells of it
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QVERIFY(env.desktop.messages.front().prompt.contains(QStringLiteral("見つかりません")));
        QCOMPARE(w.Dir1->Path(), dir_->path());
        QVERIFY(!LineOf(w.Dir1, sub));
    }

    // Removing all permissions from the shown folder tells the user once. Three later changes to
    // write-only are each read but tell nothing more, and the list keeps s.htm. After read access
    // returns and t.htm is added, the list shows 2. Losing read access again tells a second time.
    void folderUnreadableIsToldOnceUntilReadableAgain()
    {
        SORVANE_AS_UNPRIVILEGED();  // root reads every folder
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        QVERIFY(MakeNative(sub, "s.htm", "x"));
        const auto readable = qScopeGuard([&] {
            QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        Env env(sub);
        Main& w = *env.main;
        QVERIFY(QFile::setPermissions(sub, {}));
        QTRY_COMPARE(env.desktop.messages.size(), size_t(1));
        QVERIFY(env.desktop.messages.front().prompt.contains(QStringLiteral("アクセスが拒否されました")));
        // Changes go on coming and are read, and tell nothing more.
        for (int i = 0; i < 3; ++i) {
            const int readings = FolderReadings();
            QVERIFY(QFile::setPermissions(sub, QFile::WriteOwner));
            QTRY_VERIFY(FolderReadings() > readings);
        }
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QCOMPARE(w.File1->ListCount(), 1);
        // Readable again, the lists follow; unreadable again, the user is told again.
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(MakeNative(sub, "t.htm", "x"));
        QTRY_COMPARE(w.File1->ListCount(), 2);
        QVERIFY(QFile::setPermissions(sub, {}));
        QTRY_COMPARE(env.desktop.messages.size(), size_t(2));
    }

    void f5ReadsBothListsAgainAtOnce_data() { KeyInEitherList(); }

    // In the unwatched legacy folder, changes show only after F5. F5 must read once for both
    // lists, keep the chosen file and the chosen folder line, fire no Change, and leave the pane
    // checkbox checked.
    void f5ReadsBothListsAgainAtOnce()
    {
        QFETCH(bool, inFolderList);
        // A folder whose name is not UTF-8: its changes cannot be watched, and only F5 shows them.
        const auto remove = qScopeGuard([&] { RemoveNative(dir_->path(), kLegacyFolder); });
        const QString folder = MakeLegacyFolder(dir_->path());
        QVERIFY(!folder.isEmpty());
        for (const char* name : {"a.htm", "b.htm", "c.htm"})
            QVERIFY(MakeNative(folder, name, "x"));
        QVERIFY(MakeNative(folder, "kept"));
        Env env(folder);
        Main& w = *env.main;
        QCOMPARE(w.Dir1->Path(), folder);
        QVERIFY(!w.folderWatch_->Watching());
        w.File1->setFileName(QStringLiteral("b.htm"));
        w.Dir1->setCurrentItem(LineOf(w.Dir1, folder + QStringLiteral("/kept")));
        QSignalSpy dirChanges(w.Dir1, &DirListBox::Change);
        QSignalSpy driveChanges(w.Drive1, &DriveListBox::Change);

        QVERIFY(MakeNative(folder, "0.htm", "x"));
        RemoveNative(folder, "a.htm");
        QVERIFY(MakeNative(folder, "added"));
        const int readings = FolderReadings();
        QTest::keyClick(inFolderList ? static_cast<QWidget*>(w.Dir1) : w.File1, Qt::Key_F5);
        QCOMPARE(FolderReadings() - readings, 1);  // one reading for both lists
        // a.htm removed and 0.htm added give, sorted, 0.htm, b.htm, c.htm.
        QCOMPARE(Listed(w.File1), (QStringList{QStringLiteral("0.htm"), QStringLiteral("b.htm"), QStringLiteral("c.htm")}));
        QCOMPARE(w.File1->FileName(), QStringLiteral("b.htm"));
        QCOMPARE(Subfolders(w.Dir1), (QStringList{QStringLiteral("added"), QStringLiteral("kept")}));
        QCOMPARE(w.Dir1->currentItem()->data(0, Qt::UserRole).toString(), folder + QStringLiteral("/kept"));
        QCOMPARE(w.Dir1->Path(), folder);
        QCOMPARE(dirChanges.count(), 0);
        QCOMPARE(driveChanges.count(), 0);
        QVERIFY(env.brow.navigated.isEmpty());
        QVERIFY(env.desktop.messages.empty());
        QVERIFY(env.desktop.help.isEmpty());
        QVERIFY(w.chkFileWin->isChecked());
    }

    void designedKeysActAsBefore_data() { KeyInEitherList(); }

    // F1 asks the desktop for help once. F2 twice turns the pane checkbox off and on again. None
    // of these keys reads a folder.
    void designedKeysActAsBefore()
    {
        QFETCH(bool, inFolderList);
        Env env(dir_->path());
        Main& w = *env.main;
        QWidget* list = inFolderList ? static_cast<QWidget*>(w.Dir1) : w.File1;
        const int readings = FolderReadings();
        QTest::keyClick(list, Qt::Key_F1);
        QCOMPARE(env.desktop.help.size(), 1);
        QTest::keyClick(list, Qt::Key_F2);
        QVERIFY(!w.chkFileWin->isChecked());
        QTest::keyClick(list, Qt::Key_F2);
        QVERIFY(w.chkFileWin->isChecked());
        QCOMPARE(FolderReadings(), readings);  // nothing read again

        // Enter opens the chosen line's folder, or shows the chosen file.
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        w.Dir1->setCurrentItem(LineOf(w.Dir1, sub));
        w.File1->setFileName(QStringLiteral("b.htm"));
        // Enter in the folder list opens the chosen line's folder without navigating. In the file
        // list it shows b.htm and leaves the folder as it was.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.Dir1->Path(), inFolderList ? sub : dir_->path());
        QCOMPARE(env.brow.navigated,
                 inFolderList ? QStringList{} : QStringList{QStringLiteral("file:///") + dir_->filePath(QStringLiteral("b.htm"))});
        QCOMPARE(env.desktop.help.size(), 1);
        QVERIFY(env.desktop.messages.empty());
    }

    void folderLinkOpensInTheLists_data()
    {
        QTest::addColumn<bool>("paneShown");
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("pane shown") << true << true;
        QTest::newRow("pane hidden comes back") << false << true;
        QTest::newRow("folder gone since") << true << false;
    }

    // A link in the page to a local folder: the lists show it, the page stays.
    void folderLinkOpensInTheLists()
    {
        QFETCH(bool, paneShown);
        QFETCH(bool, folderThere);
        Env env(dir_->path());
        Main& w = *env.main;
        w.chkFileWin->setChecked(paneShown);
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        if (!folderThere)
            QVERIFY(QDir(sub).removeRecursively());
        emit env.brow.FolderLinkClicked(sub);
        QVERIFY(env.brow.navigated.isEmpty());
        if (folderThere) {
            QCOMPARE(w.Dir1->Path(), sub);
            QCOMPARE(w.File1->Path(), sub);
            QVERIFY(w.chkFileWin->isChecked());
            QVERIFY(env.desktop.messages.empty());
            QCOMPARE(w.Label1->text(), QStringLiteral("フォルダ %1 をファイル一覧に開きました").arg(sub));
        } else {
            // Told as any folder that cannot be read, and the lists stay where they were.
            QCOMPARE(env.desktop.messages.size(), size_t(1));
            QVERIFY(env.desktop.messages.front().prompt.startsWith(QStringLiteral("フォルダ %1 を読み込めません。").arg(sub)));
            QCOMPARE(w.Dir1->Path(), dir_->path());
            QCOMPARE(w.File1->Path(), dir_->path());
        }
    }

private:
    // Replaced by init before each test.
    std::unique_ptr<RemovableTemporaryDir> dir_;  // a fresh folder for every test
};

// QTEST_MAIN supplies main and the QApplication that the widgets need.
QTEST_MAIN(TestFilePane)
#include "tst_file_pane.moc"
