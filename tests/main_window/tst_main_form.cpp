// The main window run for real against a fake browser view and fake desktop services.

#include "fixture_files.h"
#include "answer_dialog.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/drive_list_box.h"
#include "file_pane/file_list_box.h"
#include "customize/check_list_box.h"
#include "customize/prop.h"
#include "main_window/main_form.h"
#include "settings/pub_mod.h"
#include "started_window.h"
#include "unprivileged.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <unistd.h>

namespace {

// What a screen reader reads as the name of a control: the name of a label for it, else its own.
QString ReadName(QAccessibleInterface* control)
{
    // relations() gives pairs of a labelling interface and the relation, so the first label's own
    // name is read when a label names the control, else the control's name.
    const auto labels = control->relations(QAccessible::Label);
    return labels.isEmpty() ? control->text(QAccessible::Name) : labels.first().first->text(QAccessible::Name);
}


// Checks that the choice took, so a later Enter or double-click acts on that file and not on an
// empty choice that shows nothing.
void Choose(FileListBox* list, const QString& name)
{
    list->setFileName(name);
    QCOMPARE(list->FileName(), name);
}

}  // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before every test, so each test gets a folder that no earlier test has
        // spoiled.
        dir_ = std::make_unique<RemovableTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Of these seven files only four fit the designed pattern: ".hidden.htm" is a dot-name,
        // and "d.css" and "noext" have extensions it does not name.
        for (const char* name : {"a.htm", "B.HTML", "c.txt", "d.css", ".hidden.htm",
                                 "名前 #1.htm", "noext"})
            QVERIFY(WriteFile(dir_->filePath(QString::fromUtf8(name))));
        // "sub" is the one folder the folder list shows; ".dotdir" is there to prove dot-folders
        // are left out.
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("sub")));
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral(".dotdir")));
    }

    void designedAtStart()
    {
        Env env(dir_->path());
        Main& w = *env.main;
        QCOMPARE(w.windowTitle(), QStringLiteral("Sorvane v1.1a"));
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(w.size(), QSize(488, 363));
        QCOMPARE(w.pos(), QPoint(97, 101));
        const struct {
            QToolButton* button;
            int left;
            const char* tooltip;
            QSize picture;
        } buttons[] = {
            {w.cmdOpen[1], 8, "HTMLエディタで開く", {24, 22}},
            {w.cmdOpen[2], 32, "FTPソフトの起動", {16, 16}},
            {w.cmdOpen[3], 56, "関連づけに応じて開く", {16, 16}},
            {w.cmdOpen[4], 80, "ファイル情報", {16, 15}},
            {w.cmdProp, 112, "カスタマイズ", {16, 16}},
            {w.cmdEtc1, 136, "ヘルプ（F1）", {16, 16}},
            {w.cmdBrowse[0], 160, "一つ前へ", {16, 15}},
            {w.cmdBrowse[1], 184, "一つ後ろへ", {16, 15}},
            {w.cmdBrowse[2], 208, "更新", {16, 15}},
            {w.chkFileWin, 288, "ファイルウインドウ表示", {16, 16}},
            {w.cmdOpen[0], 312, "内部エディターで開く", {16, 16}},
        };
        // Lefts step by 24 while each button is 25 wide, so neighbours overlap by a pixel; the
        // jumps at 112 and 288 set groups apart; each tooltip doubles as the accessible name, and
        // no button shows text.
        for (const auto& b : buttons) {
            QCOMPARE(b.button->toolTip(), QString::fromUtf8(b.tooltip));
            QCOMPARE(b.button->accessibleName(), QString::fromUtf8(b.tooltip));
            QCOMPARE(b.button->geometry(), QRect(b.left, 2, 25, 25));
            QCOMPARE(b.button->iconSize(), b.picture);
            QVERIFY(!b.button->icon().isNull());
            QVERIFY(b.button->text().isEmpty());
        }
        // cmdOpen[0] has its place at 312 yet starts hidden.
        QVERIFY(w.cmdOpen[0]->isHidden());
        QCOMPARE(w.chkFileWin->isCheckable(), true);
        QCOMPARE(w.chkFileWin->isChecked(), true);
        // The drive list starts at 104, just where the 104-high folder list ends; the file list
        // stands beside both from 240.
        QCOMPARE(w.Dir1->geometry(), QRect(0, 0, 233, 104));
        QCOMPARE(w.Drive1->geometry(), QRect(0, 104, 233, 20));
        QCOMPARE(w.File1->geometry(), QRect(240, 0, 241, 126));
        QCOMPARE(w.File1->Pattern(), QStringLiteral("*.htm;*.html;*.txt"));
        QVERIFY(env.brow.Visible());
        QVERIFY(w.Label1->text().isEmpty());
    }

    // A screen reader reads each list by its name, and the folder list's one column by a name too.
    void listsAreNamedForScreenReaders()
    {
        Env env(dir_->path());
        const struct {
            QWidget* list;
            const char* name;
        } lists[] = {{env.main->Drive1, "ドライブ"}, {env.main->Dir1, "フォルダ"}, {env.main->File1, "ファイル"}};
        for (const auto& l : lists) {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(l.list);
            QVERIFY(list);
            QCOMPARE(ReadName(list), QString::fromUtf8(l.name));
            // Only header children are compared, so a list with no column header passes on its own
            // name alone.
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* child = list->child(i);
                if (child && child->role() == QAccessible::ColumnHeader)
                    QCOMPARE(child->text(QAccessible::Name), QString::fromUtf8(l.name));
            }
        }
    }

    void listsStartAtCurrentFolder()
    {
        Env env(dir_->path());
        QCOMPARE(env.main->Drive1->Drive(), QStringLiteral("/"));
        QCOMPARE(env.main->Dir1->Path(), dir_->path());
        QCOMPARE(env.main->File1->Path(), dir_->path());
        // Sorted with case ignored; dot-files and other types left out.
        QCOMPARE(Listed(env.main->File1),
                 (QStringList{QStringLiteral("a.htm"), QStringLiteral("B.HTML"),
                              QStringLiteral("c.txt"), QString::fromUtf8("名前 #1.htm")}));
        // The folder list: its ancestors, then its subfolders, dot-folders left out.
        QTreeWidgetItem* current = env.main->Dir1->currentItem();
        QVERIFY(current);
        // Folder items keep their full path under UserRole and show only their last part; the one
        // child is "sub" because ".dotdir" is left out.
        QCOMPARE(current->data(0, Qt::UserRole).toString(), dir_->path());
        QCOMPARE(current->childCount(), 1);
        QCOMPARE(current->child(0)->text(0), QStringLiteral("sub"));
        QVERIFY(env.main->File1->FileName().isEmpty());
        QVERIFY(env.desktop.messages.empty());
    }

    void folderListOpensFolderOnEnterOrDoubleClick()
    {
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("sub/deeper")));
        Env env(dir_->path());
        DirListBox* dirs = env.main->Dir1;
        // The current item's first child is "sub"; Enter opens it and the file list follows to the
        // same folder, where no file is listed.
        dirs->setCurrentItem(dirs->currentItem()->child(0));
        QTest::keyClick(dirs, Qt::Key_Return);
        QCOMPARE(dirs->Path(), dir_->filePath(QStringLiteral("sub")));
        QCOMPARE(env.main->File1->Path(), dir_->filePath(QStringLiteral("sub")));
        QCOMPARE(env.main->File1->ListCount(), 0);

        QTreeWidgetItem* deeper = dirs->currentItem()->child(0);
        QCOMPARE(deeper->text(0), QStringLiteral("deeper"));
        // Mouse events for an item view go to its viewport, at the centre of the item's rectangle.
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, dirs->visualItemRect(deeper).center());
        QCOMPARE(dirs->Path(), dir_->filePath(QStringLiteral("sub/deeper")));

        // Back up through an ancestor line.
        QTreeWidgetItem* top = dirs->topLevelItem(0);
        // The top item is the root; the keypad Enter opens it just as Return does.
        QCOMPARE(top->data(0, Qt::UserRole).toString(), QStringLiteral("/"));
        dirs->setCurrentItem(top);
        QTest::keyClick(dirs, Qt::Key_Enter);
        QCOMPARE(dirs->Path(), QStringLiteral("/"));
        QCOMPARE(env.main->File1->Path(), QStringLiteral("/"));
        QVERIFY(env.desktop.messages.empty());
    }

    void layout_data()
    {
        QTest::addColumn<bool>("paneShown");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("view");
        QTest::addColumn<int>("statusTop");

        // The status line stands 16 above the bottom and the view fills from its top down to the
        // status line: 600 - 16 = 584, and 584 - 160 = 424 with the pane, 584 - 33 = 551 without
        // it.
        QTest::newRow("pane shown") << true << QSize(800, 600) << QRect(0, 160, 800, 424) << 584;
        QTest::newRow("pane hidden") << false << QSize(800, 600) << QRect(0, 33, 800, 551) << 584;
        QTest::newRow("designed size") << true << QSize(488, 363) << QRect(0, 160, 488, 187) << 347;
        // At 176 high the status line reaches 160 and the view has no height left; lower still,
        // the view keeps its top and a height of 0 while the status line goes on rising, 120 - 16
        // = 104.
        QTest::newRow("just tall enough") << true << QSize(300, 176) << QRect(0, 160, 300, 0) << 160;
        QTest::newRow("too low with pane") << true << QSize(300, 120) << QRect(0, 160, 300, 0) << 104;
        QTest::newRow("too low without pane") << false << QSize(300, 40) << QRect(0, 33, 300, 0) << 24;
    }

    void layout()
    {
        QFETCH(bool, paneShown);
        QFETCH(QSize, client);
        QFETCH(QRect, view);
        QFETCH(int, statusTop);
        Env env(dir_->path());
        Main& w = *env.main;
        // Setting the toggle hides or shows the pane before the resize lays the window out.
        w.chkFileWin->setChecked(paneShown);
        w.resize(client);
        QCOMPARE(env.brow.Widget()->geometry(), view);
        QCOMPARE(w.picFile->isHidden(), !paneShown);
        QCOMPARE(w.Label1->geometry(), QRect(0, statusTop, client.width(), 17));
        QCOMPARE(w.picTool->geometry(), QRect(0, 0, client.width(), 33));
        QCOMPARE(w.picFile->width(), client.width());
    }

    void minimizedKeepsLayoutUntilRestored()
    {
        Env env(dir_->path());
        Main& w = *env.main;
        w.resize(640, 480);
        const QRect before = env.brow.Widget()->geometry();
        w.setWindowState(Qt::WindowMinimized);
        // While minimized a resize leaves the view as it was; restored at 300 x 200, the status
        // line is at 184 and the view 184 - 160 = 24 high.
        w.resize(300, 200);
        QCOMPARE(env.brow.Widget()->geometry(), before);
        w.setWindowState(Qt::WindowNoState);
        QCOMPARE(env.brow.Widget()->geometry(), QRect(0, 160, 300, 24));
    }

    void f2AndToggleDoTheSame()
    {
        Env env(dir_->path());
        Main& w = *env.main;
        w.resize(640, 480);
        // Code 113 goes in as F2; at 640 x 480 the status line is at 464, so hiding the pane gives
        // a view from 33, 464 - 33 = 431 high.
        w.Form_KeyDown(113, 0);
        QCOMPARE(w.chkFileWin->isChecked(), false);
        QVERIFY(w.picFile->isHidden());
        QCOMPARE(env.brow.Widget()->geometry(), QRect(0, 33, 640, 431));
        w.Form_KeyDown(113, 1);  // the shift state plays no part
        QCOMPARE(w.chkFileWin->isChecked(), true);
        QVERIFY(!w.picFile->isHidden());
        // Shown again, the view starts at 160 and is 464 - 160 = 304 high.
        QCOMPARE(env.brow.Widget()->geometry(), QRect(0, 160, 640, 304));
        // A click on the toggle, then F2, cancel each other out too.
        QTest::mouseClick(w.chkFileWin, Qt::LeftButton);
        QVERIFY(w.picFile->isHidden());
        w.Form_KeyDown(113, 0);
        QVERIFY(!w.picFile->isHidden());
        QCOMPARE(env.brow.Widget()->geometry(), QRect(0, 160, 640, 304));
    }

    void keysReachTheWindowOnceFromAnyControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("file list") << QStringLiteral("File1");
        QTest::newRow("folder list") << QStringLiteral("Dir1");
        QTest::newRow("drive list") << QStringLiteral("Drive1");
        QTest::newRow("toolbar button") << QStringLiteral("cmdProp");
        QTest::newRow("browser view") << QStringLiteral("Brow");
        QTest::newRow("drive list's drop-down") << QStringLiteral("Drive1 popup");
    }

    void keysReachTheWindowOnceFromAnyControl()
    {
        QFETCH(QString, control);
        Env env(dir_->path());
        Main& w = *env.main;
        // "Drive1 popup" matches none of these, so focus first goes to cmdProp and the target is
        // swapped for the open drop-down below.
        QWidget* target = control == u"File1"    ? static_cast<QWidget*>(w.File1)
                          : control == u"Dir1"   ? static_cast<QWidget*>(w.Dir1)
                          : control == u"Drive1" ? static_cast<QWidget*>(w.Drive1)
                          : control == u"Brow"   ? env.brow.Widget()
                                                 : static_cast<QWidget*>(w.cmdProp);
        w.activateWindow();
        // StrongFocus lets setFocus land on controls that would otherwise refuse keyboard focus.
        target->setFocusPolicy(Qt::StrongFocus);
        target->setFocus();
        if (control == u"Drive1 popup") {
            w.Drive1->showPopup();
            target = QApplication::activePopupWidget();
            QVERIFY(target);
            QVERIFY(target != &w);
        }
        // F1 must ask for help exactly once; the count is checked again after both F2 presses, so
        // neither key is handled twice by a control and then by the window.
        QTest::keyClick(target, Qt::Key_F1);
        QCOMPARE(env.desktop.help,
                 QStringList{env.HelpCall()});
        // The first F2 hides the pane; the second must show it again, so a key handled twice would
        // leave the toggle where it began.
        QTest::keyClick(target, Qt::Key_F2);
        QCOMPARE(w.chkFileWin->isChecked(), false);
        if (QWidget* popup = QApplication::activePopupWidget())
            target = popup;  // a drop-down still open goes on taking the keys
        QTest::keyClick(target, Qt::Key_F2);
        QCOMPARE(w.chkFileWin->isChecked(), true);
        QCOMPARE(env.desktop.help.size(), 1);
    }

    void helpButton()
    {
        Env env(dir_->path());
        // The help button makes the same single call that F1 makes.
        QTest::mouseClick(env.main->cmdEtc1, Qt::LeftButton);
        QCOMPARE(env.desktop.help, QStringList{env.HelpCall()});
    }

    void enterShowsChosenFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shown");

        QTest::newRow("Enter") << "a.htm" << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("keypad Enter") << "c.txt" << int(Qt::Key_Enter) << 0 << true;
        // Shift and Ctrl leave Enter's meaning unchanged, while Space shows nothing.
        QTest::newRow("Shift+Enter") << "a.htm" << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                     << true;
        QTest::newRow("Ctrl+Enter") << "a.htm" << int(Qt::Key_Return) << int(Qt::ControlModifier)
                                    << true;
        QTest::newRow("blank, Japanese and #") << QString::fromUtf8("名前 #1.htm")
                                               << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("no file chosen") << "" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("another key") << "a.htm" << int(Qt::Key_Space) << 0 << false;
    }

    void enterShowsChosenFile()
    {
        QFETCH(QString, chosen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, shown);
        Env env(dir_->path());
        if (!chosen.isEmpty())
            Choose(env.main->File1, chosen);
        QTest::keyClick(env.main->File1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QStringList expected = shown
            ? QStringList{QStringLiteral("file:///") + dir_->path() + u'/' + chosen}
            : QStringList{};
        QCOMPARE(env.brow.navigated, expected);
        // The view stays visible whether or not a file was shown.
        QVERIFY(env.brow.Visible());
    }

    void legacyNamesListLegiblyAndShowTheirOwnFile()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Each legacy name is listed by its shown form and chosen by its text; both lists are
        // sorted since only their contents are compared here.
        QVERIFY(MakeLegacyNames(dir.path()));
        Env env(dir.path());
        QStringList shown;
        for (const LegacyName& name : LegacyNames())
            shown << name.shown;
        QStringList listed = Listed(env.main->File1);
        listed.sort();
        shown.sort();
        QCOMPARE(listed, shown);

        // Names that look alike are chosen apart, and each shows the file it names.
        for (const LegacyName& name : LegacyNames()) {
            Choose(env.main->File1, name.text());
            // Code 13 goes in as Enter; value() gives an empty string when nothing was navigated,
            // so the comparison fails rather than reading past the list.
            env.main->File1_KeyDown(13, 0);
            const QString address = env.brow.navigated.value(env.brow.navigated.size() - 1);
            QCOMPARE(address, QStringLiteral("file:///") + dir.path() + u'/' + name.text());
            QCOMPARE(NativeOfText(QStringView(address).sliced(8)),
                     std::optional<QByteArray>(dir.path().toUtf8() + '/' + name.bytes));
        }
    }

    void legacyFolderOpensWithItsWholeAncestry()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = MakeLegacyFolder(dir.path());
        QVERIFY(!folder.isEmpty());
        QVERIFY(MakeNative(folder, "a.txt", "a"));
        Env env(dir.path());
        QTreeWidgetItem* shown = nullptr;
        // Looks among the current folder's children for the legacy folder by its shown text.
        for (QTreeWidgetItem* item = env.main->Dir1->currentItem(); item && !shown; ) {
            for (int i = 0; i < item->childCount(); ++i) {
                if (item->child(i)->text(0) == QString::fromUtf8("資料"))
                    shown = item->child(i);
            }
            item = nullptr;
        }
        QVERIFY(shown);
        // The item's UserRole holds the same text form of the folder's bytes that MakeLegacyFolder
        // returned.
        QCOMPARE(shown->data(0, Qt::UserRole).toString(), folder);

        // An empty string back from setPath is what a successful open gives here.
        QCOMPARE(env.main->Dir1->setPath(folder), QString());
        QCOMPARE(Listed(env.main->File1), QStringList{QStringLiteral("a.txt")});
        QStringList chain;
        // Walking up through the parents rebuilds the tree's chain, which must hold every ancestor
        // from the root down.
        for (QTreeWidgetItem* item = env.main->Dir1->currentItem(); item; item = item->parent())
            chain.prepend(item->text(0));
        QStringList expected{QStringLiteral("/")};
        expected += dir.path().split(u'/', Qt::SkipEmptyParts);
        expected << QString::fromUtf8("資料");
        QCOMPARE(chain, expected);
    }

    void doubleClickShowsChosenFile()
    {
        Env env(dir_->path());
        // With no file chosen the handler navigates nowhere.
        env.main->File1_DblClick();
        QVERIFY(env.brow.navigated.isEmpty());
        Choose(env.main->File1, QStringLiteral("B.HTML"));
        const QRect row = env.main->File1->visualRect(env.main->File1->currentIndex());
        QTest::mouseDClick(env.main->File1->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(env.brow.navigated.value(0),
                 QStringLiteral("file:///") + dir_->path() + QStringLiteral("/B.HTML"));
    }

    void failedNavigateHidesViewUntilNextGoodOne()
    {
        Env env(dir_->path());
        Choose(env.main->File1, QStringLiteral("a.htm"));
        env.main->File1_KeyDown(13, 0);
        // A title and a status line are set first, so the failure below can be seen to clear both.
        emit env.brow.TitleChange(QStringLiteral("a"));
        emit env.brow.StatusTextChange(QStringLiteral("完了"));
        // From here the fake view's Navigate fails.
        env.brow.failNavigate = true;
        env.main->File1_KeyDown(13, 0);
        QVERIFY(!env.brow.Visible());
        // Neither the caption nor the status line goes on naming the page that was shown.
        QCOMPARE(env.main->windowTitle(), QStringLiteral("Sorvane v1.1a"));
        QCOMPARE(env.main->Label1->text(), dir_->filePath(QStringLiteral("a.htm")) + QStringLiteral(" を表示できません。"));
        // Refresh (index 2) leaves a hidden view hidden; only a good navigation shows it again.
        env.main->cmdBrowse_Click(2);
        QVERIFY(!env.brow.Visible());
        env.brow.failNavigate = false;
        env.main->File1_KeyDown(13, 0);
        QVERIFY(env.brow.Visible());
        QVERIFY(env.desktop.messages.empty());
        // All three attempts are recorded, the failed one included; the refresh goes to calls, not
        // here.
        QCOMPARE(env.brow.navigated.size(), 3);
    }

    void joinAtDriveRoot()
    {
        // The root already ends with its separator: the address gets no second one.
        QTemporaryFile atRoot(QStringLiteral("/sorvane_root_XXXXXX.htm"));
        // The root may not be writable, as when the tests do not run as root.
        if (!atRoot.open())
            QSKIP("the root folder cannot be written here");
        const QString name = QFileInfo(atRoot.fileName()).fileName();
        Env env(QStringLiteral("/"));
        QCOMPARE(env.main->File1->Path(), QStringLiteral("/"));
        Choose(env.main->File1, name);
        env.main->File1_KeyDown(13, 0);
        QCOMPARE(env.brow.navigated, QStringList{QStringLiteral("file:////") + name});
    }

    void historyButtonsIgnoreFailures()
    {
        Env env(dir_->path());
        // Indexes 0 to 2 map to back, forward and refresh; 3 and -1 call nothing, and back or
        // forward with nothing to go to neither hides the view nor raises a message.
        for (int index : {0, 1, 2, 3, -1})
            env.main->cmdBrowse_Click(index);
        QCOMPARE(env.brow.calls, (QStringList{QStringLiteral("GoBack"), QStringLiteral("GoForward"),
                                              QStringLiteral("Refresh")}));
        QVERIFY(env.brow.Visible());
        QVERIFY(env.desktop.messages.empty());

        // The toolbar's three buttons ask the view for exactly these, one each.
        env.brow.calls.clear();
        // cmdBrowse is walked in order, so one click each must produce the same three calls in
        // that order.
        for (QToolButton* button : env.main->cmdBrowse)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(env.brow.calls, (QStringList{QStringLiteral("GoBack"), QStringLiteral("GoForward"),
                                              QStringLiteral("Refresh")}));
    }

    void captionAndStatusLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        // The caption is the title followed by " - [" and the window's own name and "]"; an empty
        // title still keeps the separator.
        QTest::newRow("title") << QString::fromUtf8("ようこそ")
                               << QString::fromUtf8("ようこそ - [Sorvane v1.1a]");
        QTest::newRow("empty title") << QString() << QStringLiteral(" - [Sorvane v1.1a]");
    }

    void captionAndStatusLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        Env env(dir_->path());
        emit env.brow.TitleChange(title);
        QCOMPARE(env.main->windowTitle(), caption);
        emit env.brow.StatusTextChange(QStringLiteral("file:///x y.htm"));
        QCOMPARE(env.main->Label1->text(), QStringLiteral("file:///x y.htm"));
        // A name spelled like markup shows as spelled.
        const QString markup = QString::fromUtf8("/tmp/<b>x</b>.htm を開いています...");
        emit env.brow.StatusTextChange(markup);
        QCOMPARE(env.main->Label1->text(), markup);
        // PlainText keeps "<b>" from being taken as markup.
        QCOMPARE(env.main->Label1->textFormat(), Qt::PlainText);
        emit env.brow.StatusTextChange(QString());
        QVERIFY(env.main->Label1->text().isEmpty());
    }

    void driveChangeMovesFolderAndFileLists()
    {
        // A second file system, as the drive list offers it, with a folder and a page of its own.
        const QString mount = dir_->filePath(QStringLiteral("sub"));
        QVERIFY(QDir(mount).mkpath(QStringLiteral("deep")));
        QVERIFY(WriteFile(mount + QStringLiteral("/m.htm")));
        // Env's drive list here offers the root, with no label, and the mount with its label.
        Env env(dir_->path(), {{QStringLiteral("/"), {}}, {mount, QStringLiteral("USB")}});
        Main& w = *env.main;
        QCOMPARE(w.Drive1->Drive(), QStringLiteral("/"));

        // Picking the second drive moves the folder and file lists to the mount's root, where only
        // m.htm fits the pattern.
        w.Drive1->setCurrentIndex(1);  // as the user picks it
        QCOMPARE(w.Drive1->Drive(), mount);
        QCOMPARE(w.Dir1->Path(), mount);
        QCOMPARE(w.File1->Path(), mount);
        QCOMPARE(Listed(w.File1), QStringList{QStringLiteral("m.htm")});

        // Folders opened in the folder list take the drive list along, without a drive change.
        QSignalSpy driveChanges(w.Drive1, &DriveListBox::Change);
        // The mount lies inside dir_, so its parent item in the tree is dir_ itself.
        QTreeWidgetItem* parent = w.Dir1->currentItem()->parent();
        QCOMPARE(parent->data(0, Qt::UserRole).toString(), dir_->path());
        w.Dir1->setCurrentItem(parent);
        QTest::keyClick(w.Dir1, Qt::Key_Return);
        QCOMPARE(w.Dir1->Path(), dir_->path());
        QCOMPARE(w.Drive1->Drive(), QStringLiteral("/"));
        // Back at dir_, the same four files are listed as at start.
        QCOMPARE(Listed(w.File1).size(), 4);
        w.Dir1->setCurrentItem(w.Dir1->currentItem()->child(0));  // sub, the other mount's root...
        QTest::keyClick(w.Dir1, Qt::Key_Return);
        w.Dir1->setCurrentItem(w.Dir1->currentItem()->child(0));  // ...and a folder on it
        QTest::keyClick(w.Dir1, Qt::Key_Return);
        QCOMPARE(w.Dir1->Path(), mount + QStringLiteral("/deep"));
        QCOMPARE(w.Drive1->Drive(), mount);
        // Opening folders moves the drive list without a Change signal, which a user's pick of a
        // drive would raise.
        QCOMPARE(driveChanges.count(), 0);
        QVERIFY(env.desktop.messages.empty());
    }

    void unreadableDriveGoesBack()
    {
        const QString missing = dir_->filePath(QStringLiteral("gone"));
        Env env(dir_->path(), {{QStringLiteral("/"), {}}, {missing, QStringLiteral("USB")}});
        // Picking a drive whose folder is gone raises one message naming the path and why; the
        // drive, folder and file lists all end up where they were.
        env.main->Drive1->setCurrentIndex(1);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        const RecordedMessage& message = env.desktop.messages.front();
        QVERIFY2(message.prompt.contains(missing), qPrintable(message.prompt));
        QVERIFY(message.prompt.contains(QStringLiteral("見つかりません")));
        QCOMPARE(message.style, 0);
        QCOMPARE(env.main->Drive1->Drive(), QStringLiteral("/"));
        QCOMPARE(env.main->Dir1->Path(), dir_->path());
        QCOMPARE(env.main->File1->Path(), dir_->path());
        QCOMPARE(env.main->File1->ListCount(), 4);
    }

    void unreadableFolderLeavesListsWhereTheyWere_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed after listing") << QStringLiteral("removed");
        QTest::newRow("replaced by a file") << QStringLiteral("file");
        QTest::newRow("no access") << QStringLiteral("chmod");
    }

    void unreadableFolderLeavesListsWhereTheyWere()
    {
        QFETCH(QString, how);
        if (how == u"chmod")
            SORVANE_AS_UNPRIVILEGED();  // root reads every folder
        Env env(dir_->path());
        // The item is taken while the folder list still shows "sub", before the folder is spoiled.
        QTreeWidgetItem* sub = env.main->Dir1->currentItem()->child(0);
        const QString subPath = dir_->filePath(QStringLiteral("sub"));
        if (how == u"chmod") {
            // No permissions at all, so the folder cannot be read.
            QVERIFY(QFile::setPermissions(subPath, {}));
        } else {
            QVERIFY(QDir(subPath).removeRecursively());
            if (how == u"file")
                QVERIFY(WriteFile(subPath));
        }
        env.main->Dir1->setCurrentItem(sub);
        QTest::keyClick(env.main->Dir1, Qt::Key_Return);
        // Rights come back before any check can end the test, so the folder can still be removed
        // afterwards.
        QFile::setPermissions(subPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(env.desktop.messages.size(), size_t(1));
        QVERIFY(env.desktop.messages.front().prompt.contains(subPath));
        QCOMPARE(env.main->Dir1->Path(), dir_->path());
        QCOMPARE(env.main->File1->Path(), dir_->path());
        // The window goes on working.
        Choose(env.main->File1, QStringLiteral("a.htm"));
        // After the failure the window still shows a chosen file.
        env.main->File1_KeyDown(13, 0);
        QCOMPARE(env.brow.navigated.size(), 1);
    }

    void customizeButtonOpensTheDialogOverTheWindow_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void customizeButtonOpensTheDialogOverTheWindow()
    {
        QFETCH(bool, ok);
        Env env(dir_->path());
        // The profile's bytes are kept to tell afterwards whether the dialog wrote it.
        const QString ini = env.appDir.filePath(QStringLiteral("sorvy.ini"));
        QFile profile(ini);
        QVERIFY(profile.open(QIODevice::ReadOnly));
        const QByteArray before = profile.readAll();
        profile.close();
        const QStringList designed{QStringLiteral("a.htm"), QStringLiteral("B.HTML"), QStringLiteral("c.txt"),
                                   QString::fromUtf8("名前 #1.htm")};
        QCOMPARE(Listed(env.main->File1), designed);
        // The queued answer is consumed while the dialog runs; with OK the pattern gains "*.css".
        env.desktop.answers = {QStringLiteral("css")};
        QPointer<Prop> shown;
        // The handler runs while the modal dialog is open, inside the click on cmdProp; Answered
        // counts its runs.
        AnswerDialog<Prop> answer([&](Prop* prop) {
            shown = prop;
            QCOMPARE(shown->parentWidget(), env.main.get());
            QVERIFY(shown->isModal());
            // List1 holds 3 entries, as many as the designed pattern has pieces.
            QCOMPARE(shown->List1->count(), 3);
            shown->Command1_Click(0);
            // Command3[0] is OK and Command3[1] Cancel, as the data rows name them.
            QTest::mouseClick(shown->Command3[ok ? 0 : 1], Qt::LeftButton);
        });
        QTest::mouseClick(env.main->cmdProp, Qt::LeftButton);
        QCOMPARE(answer.Answered(), 1);
        // The QPointer turns null once the dialog is deleted, which must happen before the click
        // returns.
        QVERIFY(!shown);  // closed and gone when the click returns
        QVERIFY(profile.open(QIODevice::ReadOnly));
        // The profile changes on OK and keeps its bytes on Cancel.
        QCOMPARE(profile.readAll() != before, ok);
        QCOMPARE(env.main->File1->Pattern(), ok ? QStringLiteral("*.htm;*.html;*.txt;*.css") : QStringLiteral("*.htm;*.html;*.txt"));
        // In the case-folded order d.css falls after c.txt and before the Japanese name.
        const QStringList withCss{designed[0], designed[1], designed[2], QStringLiteral("d.css"), designed[3]};
        QCOMPARE(Listed(env.main->File1), ok ? withCss : designed);
        QVERIFY(env.desktop.messages.empty());
    }

    // The file list's choice follows the page shown when it lies in the listed folder, whatever
    // led there (a link, the history, the Customize dialog listing the folder anew), and the
    // lists stay where they are when it lies elsewhere.
    void choiceFollowsTheShownFile()
    {
        Env env(dir_->path());
        Main& w = *env.main;
        Choose(w.File1, QStringLiteral("a.htm"));
        env.main->File1_KeyDown(13, 0);
        // Navigating the fake view directly stands for a link followed in the page.
        env.brow.Navigate(QStringLiteral("file:///") + dir_->filePath(QStringLiteral("c.txt")));  // a link
        QCOMPARE(w.File1->FileName(), QStringLiteral("c.txt"));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("sub/other.htm"))));
        // A file in another folder, one in the folder but not listed, and a web address each leave
        // the choice and the folder as they were.
        env.brow.Navigate(QStringLiteral("file:///") + dir_->filePath(QStringLiteral("sub/other.htm")));
        env.brow.Navigate(QStringLiteral("file:///") + dir_->filePath(QStringLiteral("d.css")));  // not listed
        env.brow.Navigate(QStringLiteral("https://example.com/"));
        QCOMPARE(w.File1->FileName(), QStringLiteral("c.txt"));
        QCOMPARE(w.Dir1->Path(), dir_->path());
        // History runs a.htm, c.txt, other.htm, d.css, then the web page; four steps back reach
        // a.htm.
        QVERIFY(env.brow.GoBack() && env.brow.GoBack() && env.brow.GoBack() && env.brow.GoBack());
        QCOMPARE(w.File1->FileName(), QStringLiteral("a.htm"));
        QVERIFY(env.brow.GoForward());
        QCOMPARE(w.File1->FileName(), QStringLiteral("c.txt"));

        // OK lists the folder anew under the new pattern, the shown file still chosen.
        env.desktop.answers = {QStringLiteral("css")};
        AnswerDialog<Prop> answer([](Prop* prop) {
            prop->Command1_Click(0);
            QTest::mouseClick(prop->Command3[0], Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdProp, Qt::LeftButton);
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(w.File1->Pattern(), QStringLiteral("*.htm;*.html;*.txt;*.css"));
        QCOMPARE(w.File1->FileName(), QStringLiteral("c.txt"));
        // The list's current row moves too, not only the chosen name.
        QCOMPARE(w.File1->currentIndex().data().toString(), QStringLiteral("c.txt"));
        QVERIFY(env.desktop.messages.empty());
    }

    void patternChangeListsAnew()
    {
        Env env(dir_->path());
        // "*.CSS" takes d.css with case ignored and "*." takes noext; e.css, written after, shows
        // only once Refresh lists the folder anew.
        env.main->File1->setPattern(QStringLiteral("*.CSS;*."));
        QCOMPARE(Listed(env.main->File1), (QStringList{QStringLiteral("d.css"), QStringLiteral("noext")}));
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("e.css"))));
        env.main->File1->Refresh();
        QCOMPARE(env.main->File1->ListCount(), 3);
    }

private:
    // A fresh folder for every test: some of them spoil it.
    std::unique_ptr<RemovableTemporaryDir> dir_;
};

// QTEST_MAIN makes a full application object, which these widget tests need.
QTEST_MAIN(TestMainForm)
#include "tst_main_form.moc"
