// Files and folders dropped on the page from the desktop, on the real window with the real engine
// under a real X server: the window opens them as it opens the command line, and the engine,
// which would show a dropped file by itself, never sees the drop.

#include "fixture_files.h"
#include "platform/browser/local_address.h"
#include "real_window.h"

#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

// The page titled title is shown, and done with.
bool ShowsTitle(RealWindow& real, const QString& title)
{
    return QTest::qWaitFor([&] { return real.brow.Engine()->title() == title && real.window.Label1->text() == u"完了"; },
                           30000);
}

// Drops path on the page, as the desktop's file manager would: it comes in, moves, and lands.
bool DropOnPage(RealWindow& real, const QString& path)
{
    QWidget* page = real.brow.Engine()->focusProxy();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(200, 150);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &enter);
    QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &move);
    QDropEvent drop(at + QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(page, &drop);
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

}  // namespace

class TestDropOnPage : public QObject {
    Q_OBJECT

private slots:
    // A folder opens in the lists with the page left as it is; a file of another folder then
    // opens in the lists and the view. The history holds the two pages and nothing the engine
    // would have made of the drops.
    void folderThenFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8("資料")));
        const QString folder = dir.filePath(QString::fromUtf8("資料"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("sorvy.ini")), "[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n"));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.htm")), "<meta charset=utf-8><title>a</title><p>a"));
        const QString other = folder + QString::fromUtf8("/予定 表.htm");
        QVERIFY(WriteFile(other, QString::fromUtf8("<meta charset=utf-8><title>予定</title><p>予定").toUtf8()));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("a.htm")));
        QVERIFY(real.ShowActive());
        QVERIFY(ShowsTitle(real, QStringLiteral("a")));

        QVERIFY(DropOnPage(real, folder));
        QCOMPARE(real.window.Dir1->Path(), folder);
        QCOMPARE(real.window.Label1->text(), QString::fromUtf8("フォルダ %1 をファイル一覧に開きました").arg(folder));

        QVERIFY(DropOnPage(real, other));
        QVERIFY(ShowsTitle(real, QString::fromUtf8("予定")));
        QCOMPARE(real.window.File1->FileName(), QString::fromUtf8("予定 表.htm"));
        QWebEngineHistory* history = real.brow.Engine()->history();
        QCOMPARE(history->count(), 2);
        QCOMPARE(LocationOf(history->backItem().url()), QStringLiteral("file:///") + dir.filePath(QStringLiteral("a.htm")));
        QVERIFY(real.desktop.messages.empty());
    }
};

QTEST_MAIN(TestDropOnPage)
#include "tst_drop_on_page.moc"
