// A page that misbehaves never traps the view, on the real engine under a real X server: a script
// that never yields, a renderer that ends, a page that opens box after box; and a page that is
// only slow is never taken for one that hangs.

#include "answer_dialog.h"
#include "fixture_files.h"
#include "file_pane/file_list_box.h"
#include "platform/web_engine/live_reload.h"
#include "real_window.h"
#include "platform/web_engine/japanese_page.h"
#include "platform/web_engine/script_boxes.h"
#include "temporary_folder.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>

namespace {

const QByteArray kLooping = "<title>loop</title><p>ループ<script>setTimeout(function () { for (;;) {} }, 300)</script>";
const QByteArray kFixed = "<title>fixed</title><p>直した";

QString Hangs() { return QStringLiteral("ページが応答していません。ほかのファイルを開くか、「一つ前へ」「一つ後ろへ」「更新」で、このページを止めて移ります"); }
QString Ended() { return QStringLiteral("ページを表示していたプロセスが終了したため、ページを表示できなくなりました。「更新」で表示し直します"); }
QString Refusing() { return QStringLiteral("このページはメッセージを次々に表示しようとするため、これ以上は表示しません。ほかのファイルを開くか「更新」で、また表示します"); }

// A note of plain text too large to be laid out in a moment, as a long log or a book is: four
// megabytes take the engine half a minute on a busy machine of two cores, many seconds of it at
// a time without a word.
bool LargeNote(QByteArray& note, int megabytes)
{
    const QByteArray line = QStringLiteral("長い覚え書きの一行、まだ続きます。0123456789\n").toUtf8();
    note.reserve(megabytes * 1024 * 1024 + line.size());
    while (note.size() < megabytes * 1024 * 1024)
        note += line;
    return note.endsWith('\n');
}

// A site of two pages whose file list shows pages, started on first.
// Pages of a test's own are written with the rest, before the file list reads the folder: one
// written later may not be listed yet when the test enters it.
struct Site {
    explicit Site(const QString& first, const QList<std::pair<QString, QByteArray>>& more = {})
    {
        for (const auto& [name, content] : more)
            WriteFile(folder.filePath(name), content);
        WriteFile(folder.filePath(QStringLiteral("loop.htm")), kLooping);
        WriteFile(folder.filePath(QStringLiteral("b.htm")), QByteArrayLiteral("<title>b</title><p>ふつう"));
        WriteFile(folder.filePath(QStringLiteral("sorvy.ini")), QByteArrayLiteral("[Extension]\r\nNumExt=1\r\nExt0=1,htm\r\nExt1=1,txt\r\n"));
        real = std::make_unique<RealWindow>(folder.path(), folder.filePath(first));
    }
    QString Path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    bool Shows(const char* title) const { return real->window.windowTitle() == real->Caption(QLatin1String(title)); }
    QString Status() const { return real->window.Label1->text(); }
    void Enter(const char* name)
    {
        real->window.File1->setFileName(QLatin1String(name));
        real->window.File1_KeyDown(13, 0);
    }

    RemovableTemporaryDir folder;
    std::unique_ptr<RealWindow> real;
};

enum class Way { Enter, Back, Forward, Refresh, LiveReload, Close };

}  // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestPageHealth : public QObject {
    Q_OBJECT

private slots:
    // Every way off a page whose script loops for ever takes effect, and the status line says
    // that the page hangs meanwhile.
    void loopingPageIsLeftEveryWay_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Enter on another file") << Way::Enter << QStringLiteral("b");
        QTest::newRow("一つ前へ") << Way::Back << QStringLiteral("b");
        QTest::newRow("一つ後ろへ, back on the page that loops") << Way::Forward << QStringLiteral("b");
        QTest::newRow("更新 after the file was mended") << Way::Refresh << QStringLiteral("fixed");
        QTest::newRow("live reload of the mended file") << Way::LiveReload << QStringLiteral("fixed");
    }
    void loopingPageIsLeftEveryWay()
    {
        QFETCH(Way, way);
        QFETCH(QString, shown);
        Site site(way == Way::Back ? QStringLiteral("b.htm") : QStringLiteral("loop.htm"));
        QVERIFY(site.real->ShowActive());
        Main& window = site.real->window;
        if (way == Way::Back) {
            QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 30000);
            site.Enter("loop.htm");
        }
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("loop"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Hangs(), 20000);
        switch (way) {
        case Way::Enter:
            site.Enter("b.htm");
            break;
        case Way::Back:
            window.cmdBrowse_Click(0);
            break;
        case Way::Forward:
            site.Enter("b.htm");
            QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 20000);
            window.cmdBrowse_Click(0);
            QTRY_VERIFY_WITH_TIMEOUT(site.Shows("loop"), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Hangs(), 20000);
            window.cmdBrowse_Click(1);
            break;
        case Way::Refresh:
            site.real->brow.Reloads()->setEnabled(false);
            QVERIFY(WriteFile(site.Path("loop.htm"), kFixed));
            window.cmdBrowse_Click(2);
            break;
        case Way::LiveReload:
            QVERIFY(WriteFile(site.Path("loop.htm"), kFixed));
            break;
        case Way::Close:
            QFAIL("not a way to another page");
        }
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows(shown.toLatin1().constData()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(site.Status() != Hangs() && !site.Status().contains(QStringLiteral("開いています")), 20000);
        QVERIFY(site.real->desktop.messages.empty());
    }

    // A renderer that ends by itself (crashed, killed, out of memory) is said to have, and 更新
    // and a live reload show the page again.
    void endedRendererIsSaidAndShownAgain()
    {
        Site site(QStringLiteral("b.htm"));
        QVERIFY(site.real->ShowActive());
        QWebEnginePage* page = site.real->brow.Engine()->page();
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 20000);

        QVERIFY(::kill(pid_t(page->renderProcessPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Ended(), 20000);
        site.real->window.cmdBrowse_Click(2);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 20000);
        QVERIFY(page->renderProcessPid() > 0);

        QVERIFY(::kill(pid_t(page->renderProcessPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Ended(), 20000);
        QVERIFY(WriteFile(site.Path("b.htm"), kFixed));
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("fixed"), 20000);
        QVERIFY(site.real->desktop.messages.empty());
    }

    // F5 and Ctrl+R do what 更新 does on a view whose renderer has ended, pressed where the focus
    // is left in the view.
    void reloadKeysAfterTheRendererEnded_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F5") << Qt::Key_F5 << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+R") << Qt::Key_R << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
    void reloadKeysAfterTheRendererEnded()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Site site(QStringLiteral("b.htm"));
        QVERIFY(site.real->ShowActive());
        QWebEngineView* view = site.real->brow.Engine();
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 20000);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(QApplication::focusWidget(), view->focusProxy());

        QVERIFY(::kill(pid_t(view->page()->renderProcessPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Ended(), 20000);
        // The focus comes back to the view once the engine has let go of the child that drew the
        // ended page, which may be after the status line has said so.
        const auto inView = [view] {
            QWidget* focused = QApplication::focusWidget();
            return focused && (focused == view || view->isAncestorOf(focused));
        };
        QTRY_VERIFY_WITH_TIMEOUT(inView(), 10000);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 20000);
        QVERIFY(view->page()->renderProcessPid() > 0);
        QVERIFY(site.Shows("b"));
    }

    // A large note takes long to load and longer on a busy machine; meanwhile it is never said to
    // hang, and leaving it ends nothing.
    void largeNoteIsNeverTakenToHang_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("shown to its end") << false;
        QTest::newRow("left for another file while it loads") << true;
    }
    void largeNoteIsNeverTakenToHang()
    {
        QFETCH(bool, leave);
        QByteArray note;
        QVERIFY(LargeNote(note, 4));
        Site site(QStringLiteral("b.htm"), {{QStringLiteral("large.txt"), note}});
        QVERIFY(QFileInfo(site.Path("large.txt")).size() == note.size());
        QVERIFY(site.real->ShowActive());
        QWebEnginePage* page = site.real->brow.Engine()->page();
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 20000);
        QSignalSpy statuses(&site.real->brow, &BrowserView::StatusTextChange);
        QSignalSpy ended(page, &QWebEnginePage::renderProcessTerminated);

        site.Enter("large.txt");
        // Well under way: the engine has the first of the note and reads on.
        QTRY_VERIFY_WITH_TIMEOUT(site.Status().contains(QStringLiteral("を開いています")) &&
                                     !site.Status().endsWith(QStringLiteral(" 0%")),
                                 30000);
        const qint64 renderer = page->renderProcessPid();
        if (leave) {
            site.Enter("b.htm");
            QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b") && site.Status() == QStringLiteral("完了"), 120000);
            QCOMPARE(page->renderProcessPid(), renderer);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(site.Status(), QStringLiteral("完了"), 180000);
        }
        QCOMPARE(ended.size(), 0);
        for (const QVariantList& status : statuses)
            QVERIFY2(status.first().toString() != Hangs(), "a page that loads was said to hang");
        QVERIFY(site.real->desktop.messages.empty());
    }

    // A page that opens box after box gets no more once a couple have been answered in a row,
    // says so, and is left by every way at once; a box that is up holds neither the window nor
    // the user's move, which closes it.
    void boxStormIsLeftEveryWay_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("whileUp");
        const QByteArray alerts = "onload = () => { for (;;) alert('x'); }";
        QTest::newRow("alert after alert, another file") << alerts << Way::Enter << false;
        QTest::newRow("confirm after confirm, 一つ前へ") << QByteArray("onload = () => { for (;;) confirm('y'); }")
                                                       << Way::Back << false;
        QTest::newRow("prompt after prompt, 更新") << QByteArray("onload = () => { for (;;) prompt('z', 'w'); }")
                                                 << Way::Refresh << false;
        QTest::newRow("each box opening the next, closing the window")
            << QByteArray("function again() { alert('x'); setTimeout(again, 0); } onload = again;") << Way::Close
            << false;
        QTest::newRow("another file while the box is up") << alerts << Way::Enter << true;
        QTest::newRow("更新 while the box is up") << alerts << Way::Refresh << true;
        QTest::newRow("closing the window while the box is up") << alerts << Way::Close << true;
    }
    void boxStormIsLeftEveryWay()
    {
        QFETCH(QByteArray, script);
        QFETCH(Way, way);
        QFETCH(bool, whileUp);
        Site site(QStringLiteral("b.htm"),
                  {{QStringLiteral("storm.htm"), "<title>storm</title><p>嵐<script>" + script + "</script>"}});
        QVERIFY(QFileInfo(site.Path("storm.htm")).size() > 0);
        QVERIFY(site.real->ShowActive());
        Main& window = site.real->window;
        ScriptBoxes* boxes = static_cast<JapanesePage*>(site.real->brow.Engine()->page())->Boxes();
        QTRY_VERIFY_WITH_TIMEOUT(site.Shows("b"), 30000);

        const auto leave = [&] {
            switch (way) {
            case Way::Enter: site.Enter("b.htm"); break;
            case Way::Back: window.cmdBrowse_Click(0); break;
            case Way::Refresh:
                QVERIFY(WriteFile(site.Path("storm.htm"), kFixed));
                window.cmdBrowse_Click(2);
                break;
            case Way::Close: window.close(); break;
            default: QFAIL("no such way here");
            }
        };
        bool heldTheWindow = false;
        AnswerDialog<QDialog> answer([&](QDialog* box) {
            heldTheWindow = heldTheWindow || QApplication::activeModalWidget() || !window.isEnabled();
            if (whileUp)
                leave();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        site.real->brow.Reloads()->setEnabled(false);
        site.Enter("storm.htm");
        if (whileUp) {
            QTRY_COMPARE_WITH_TIMEOUT(answer.Answered(), 1, 30000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(site.Status(), Refusing(), 30000);
            QVERIFY(answer.Answered() >= 1 && answer.Answered() <= ScriptBoxes::kMostInARow);
            const quint64 refused = boxes->Refused();
            QTRY_VERIFY(boxes->Refused() > refused);  // the page asks on, and no box comes
            leave();
        }
        const QString shown = way == Way::Refresh ? QStringLiteral("fixed") : QStringLiteral("b");
        if (way == Way::Close) {
            QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
            const quint64 refused = boxes->Refused();
            QTRY_VERIFY_WITH_TIMEOUT(boxes->Refused() > refused, 10000);  // the page asks on, and no box comes
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(site.Shows(shown.toLatin1().constData()), 20000);
        }
        QVERIFY(!boxes->Up());
        QVERIFY(answer.Answered() <= ScriptBoxes::kMostInARow);
        QVERIFY(!heldTheWindow);
        QVERIFY(site.real->desktop.messages.empty());
    }
};

QTEST_MAIN(TestPageHealth)
#include "tst_page_health.moc"
