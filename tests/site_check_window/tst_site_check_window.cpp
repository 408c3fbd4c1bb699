// The site check's window: its list of faults by page, named for screen readers; stopping it and
// checking again; and, in the main window against a fake view and desktop, F7 and the two menus
// that start it, and its rows that open their page in the view or in the HTML editor.

#include "fixture_files.h"
#include "started_window.h"
#include "temporary_folder.h"
#include "file_pane/dir_list_box.h"
#include "site_check_window/site_check_window.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <QToolButton>
#include <QTreeView>

namespace {

// A site with a fault in two pages and one in its style sheet.
void MakeSite(const QString& root)
{
    QVERIFY(QDir(root).mkpath(QStringLiteral("docs")));
    QVERIFY(WriteFile(root + QStringLiteral("/index.htm"),
                      "<meta charset=utf-8><link rel=stylesheet href=site.css>\n"
                      "<a href=\"docs/a.htm\">a</a> <a href=\"gone.htm\">gone</a>\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/docs/a.htm"), "<meta charset=utf-8><a href=\"../index.htm#nowhere\">up</a>\n"));
    QVERIFY(WriteFile(root + QStringLiteral("/site.css"), "body { background: url(missing.png) }\n"));
}

// The rows of the list as a screen reader names them, a page's row and then its faults' rows.
QStringList AccessibleRows(const QTreeView* list)
{
    QStringList rows;
    const QAbstractItemModel* model = list->model();
    for (int page = 0; page < model->rowCount(); ++page) {
        const QModelIndex row = model->index(page, 0);
        rows << row.data(Qt::AccessibleTextRole).toString();
        for (int fault = 0; fault < model->rowCount(row); ++fault)
            rows << model->index(fault, 0, row).data(Qt::AccessibleTextRole).toString();
    }
    return rows;
}

bool WaitFor(SiteCheckWindow* window)
{
    QSignalSpy finished(window, &SiteCheckWindow::Finished);
    return !window->Running() || finished.wait(30000);
}

SiteCheckWindow* CheckWindowOf(const Main* main) { return main->findChild<SiteCheckWindow*>(); }

}  // namespace

class TestSiteCheckWindow : public QObject {
    Q_OBJECT
private slots:
    void faultsByPage();
    void stopAndCheckAgain();
    void startedFromKeyAndMenus_data();
    void startedFromKeyAndMenus();
    void rowsOpenTheirPage();
};

// Faults grouped by page, each row named with the page's path first; the counts by kind beside.
void TestSiteCheckWindow::faultsByPage()
{
    RemovableTemporaryDir site;
    MakeSite(site.path());
    SiteCheckWindow window;
    window.Check(site.path(), {QStringLiteral("htm")});
    QVERIFY(WaitFor(&window));
    QCOMPARE(window.lstResult->accessibleName(), QStringLiteral("チェック結果"));
    const QStringList rows = AccessibleRows(window.lstResult);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], QStringLiteral("docs/a.htm 1 件"));
    QVERIFY2(rows[1].startsWith(QStringLiteral("docs/a.htm:1:30: ")) && rows[1].endsWith(QStringLiteral("[missing-anchor]")),
             qPrintable(rows[1]));
    QCOMPARE(rows[2], QStringLiteral("index.htm 1 件"));
    QVERIFY2(rows[3].startsWith(QStringLiteral("index.htm:2:37: ")) && rows[3].endsWith(QStringLiteral("[missing-file]")),
             qPrintable(rows[3]));
    QCOMPARE(rows[4], QStringLiteral("site.css 1 件"));
    QVERIFY(rows[5].startsWith(QStringLiteral("site.css:1:24: ")));
    const QString summary = window.lblSummary->text();
    QVERIFY2(summary.contains(QStringLiteral("missing-file 2")) && summary.contains(QStringLiteral("missing-anchor 1")),
             qPrintable(summary));
    QVERIFY(window.cmdRecheck->isEnabled());
    QVERIFY(!window.cmdCancel->isEnabled());
}

// 中止 stops a check under way; 再チェック reads the site again as it now is.
void TestSiteCheckWindow::stopAndCheckAgain()
{
    RemovableTemporaryDir site;
    MakeSite(site.path());
    for (int i = 0; i < 3000; ++i)
        QVERIFY(WriteFile(site.filePath(QStringLiteral("p%1.htm").arg(i)), "<a href=\"index.htm\">home</a>\n"));
    SiteCheckWindow window;
    window.Check(site.path(), {QStringLiteral("htm")});
    QVERIFY(window.Running());
    QVERIFY(!window.cmdRecheck->isEnabled());
    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    QVERIFY(WaitFor(&window));
    QVERIFY(window.LastReport().cancelled);
    QVERIFY(window.lblSummary->text().contains(QStringLiteral("途中で止めました")));

    for (int i = 0; i < 3000; ++i)
        QVERIFY(QFile::remove(site.filePath(QStringLiteral("p%1.htm").arg(i))));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("gone.htm")), "<a href=\"index.htm\">back</a>\n"));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("missing.png")), "png"));
    QTest::mouseClick(window.cmdRecheck, Qt::LeftButton);
    QVERIFY(WaitFor(&window));
    QVERIFY(!window.LastReport().cancelled);
    QCOMPARE(AccessibleRows(window.lstResult).size(), 2);  // the anchor is all that is left
}

void TestSiteCheckWindow::startedFromKeyAndMenus_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("F7") << QStringLiteral("key");
    QTest::newRow("the view's menu") << QStringLiteral("view");
    QTest::newRow("the folder list's menu") << QStringLiteral("folders");
}

// Each checks the folder the folder list shows, and nothing of the design moves.
void TestSiteCheckWindow::startedFromKeyAndMenus()
{
    QFETCH(QString, from);
    RemovableTemporaryDir site;
    MakeSite(site.path());
    Env env(site.path());
    env.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(env.main.get()));
    if (from == QStringLiteral("key")) {
        env.main->File1->setFocus();
        QTest::keyClick(env.main->File1, Qt::Key_F7);
    } else if (from == QStringLiteral("view")) {
        emit env.brow.SiteCheckChosen();
    } else {
        QCOMPARE(env.main->Dir1->contextMenuPolicy(), Qt::ActionsContextMenu);
        const QList<QAction*> entries = env.main->Dir1->actions();
        const auto check = std::find_if(entries.begin(), entries.end(), [](const QAction* entry) {
            return entry->text() == u"サイトをチェック…";
        });
        QVERIFY(check != entries.end());
        (*check)->trigger();
    }
    SiteCheckWindow* window = CheckWindowOf(env.main.get());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->Folder(), env.main->Dir1->Path());
    QVERIFY(WaitFor(window));
    QCOMPARE(window->LastReport().pages, 2);
    QVERIFY(env.brow.navigated.isEmpty());
    QVERIFY(env.desktop.help.isEmpty());
    QVERIFY(env.main->chkFileWin->isChecked());
}

// Enter on a row shows its page in the view; 「HTML編集ソフトで開く」 hands it to the HTML editor
// by the toolbar's rules: a style sheet, whose type has no text attribute, is refused.
void TestSiteCheckWindow::rowsOpenTheirPage()
{
    RemovableTemporaryDir site;
    MakeSite(site.path());
    Env env(site.path());
    const QString editor = site.filePath(QStringLiteral("editor"));
    QVERIFY(WriteFile(editor, "#!/bin/sh\n"));
    QVERIFY(WriteFile(env.appDir.filePath(QStringLiteral("sorvy.ini")),
                      "[Extension]\r\nNumExt=2\r\nExt0=1,htm\r\nExt1=1,html\r\nExt2=0,css\r\n[Plug-In]\r\nHTMLEditor=" +
                          editor.toUtf8() + "\r\n"));
    QVERIFY(env.pubMod.LoadExtList());
    env.pubMod.LoadPlugInPaths();
    env.main->mnuSiteCheck_Click();
    SiteCheckWindow* window = CheckWindowOf(env.main.get());
    QVERIFY(window && WaitFor(window));
    QTreeView* list = window->lstResult;
    const QAbstractItemModel* model = list->model();
    const QModelIndex indexPage = model->index(1, 0);
    const QModelIndex indexFault = model->index(0, 0, indexPage);

    list->setFocus();
    list->setCurrentIndex(indexFault);
    QTest::keyClick(list, Qt::Key_Return);
    const QString page = site.filePath(QStringLiteral("index.htm"));
    QCOMPARE(env.brow.navigated, QStringList{AddressOfPath(page)});
    list->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(list, Qt::Key_Enter);
    QCOMPARE(env.brow.navigated.last(), AddressOfPath(site.filePath(QStringLiteral("docs/a.htm"))));

    list->setCurrentIndex(indexPage);
    QTest::mouseClick(window->cmdEdit, Qt::LeftButton);
    QCOMPARE(env.desktop.started, (QList<QStringList>{{editor, page}}));
    QVERIFY(env.desktop.messages.empty());
    list->setCurrentIndex(model->index(2, 0));  // site.css
    QTest::mouseClick(window->cmdEdit, Qt::LeftButton);
    QCOMPARE(env.desktop.started.size(), 1);
    QCOMPARE(env.desktop.messages.size(), size_t(1));
    QCOMPARE(env.desktop.messages[0].prompt, QStringLiteral("これはテキスト属性のファイルでは有りません"));
    QCOMPARE(env.desktop.messages[0].title, QStringLiteral("属性異常"));
}

QTEST_MAIN(TestSiteCheckWindow)
#include "tst_site_check_window.moc"
