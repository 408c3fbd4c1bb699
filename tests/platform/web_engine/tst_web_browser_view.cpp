// The real browser view on the web engine, under a real X server.

#include "answer_dialog.h"
#include "fake_desktop_services.h"
#include "fake_opener.h"
#include "fixture_files.h"
#include "legacy_names.h"
#include "temporary_folder.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"
#include "main_window/main_form.h"
#include "platform/browser/local_address.h"
#include "platform/desktop/qt_desktop_services.h"
#include "platform/web_engine/web_browser_view.h"
#include "real_window.h"
#include "source_window/find_bar.h"
#include "settings/pub_mod.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Runs a script in the page that reads the body's visible text, or an empty string when the page
// has no body. The engine answers later on the event loop, so the wait below keeps that loop
// turning for up to 20 seconds until the callback has filled text and set done. Only after that
// does the function return.
void BodyText(QWebEngineView* view, QString* text)
{
    bool done = false;
    // The callback captures text and done by reference, so it must run before this function
    // returns; the wait on the next lines makes sure of that.
    view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                [&](const QVariant& result) {
                                    *text = result.toString();
                                    done = true;
                                });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
}

// What a page's links lead to, in folder: a page, files the view does not show, a folder and a
// program.
void MakeLinkTargets(const QDir& folder)
{
    // second.htm is the one target here that the view shows itself; rows that open it expect the
    // title "second" in the view afterwards.
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("second.htm")), QByteArrayLiteral("<title>second</title>")));
    // The length is passed because the literal starts with a zero byte, and a plain char-pointer
    // constructor would stop there and give an empty file.
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("data.bin")), QByteArray("\x00\x01\x02\xff binary", 12)));
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("doc.pdf")), QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\n")));
    // As with data.bin, an explicit length of 8 keeps the zero bytes inside the literal.
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("a.zip")), QByteArray("PK\x03\x04\x14\x00\x00\x00", 8)));
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("notes.txt.gz")), QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)));
    // The literal is split after the first escape so that the letter which follows is not read as
    // more hex digits of that escape.
    QVERIFY(WriteFile(folder.filePath(QStringLiteral("tool")), QByteArray("\x7f" "ELF\x02\x01\x01\x00", 8)));
    // Only the owner bits are set, execute among them; the "program" link row relies on this to
    // get the status saying the file would run as a program and so was not opened.
    QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("tool")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // sub is the folder target; a click on a link to sub/ is expected to open it in the folder
    // list rather than in the view.
    QVERIFY(folder.mkdir(QStringLiteral("sub")));
}

// A page titled "links" that holds element at its top left, where a click at 20, 20 hits it.
QByteArray LinkPage(const QString& element)
{
    // element is pasted in as raw markup, so the caller's HTML becomes the page body. The result
    // is encoded as UTF-8 to match the charset the head declares.
    return (QStringLiteral("<html><head><meta charset='utf-8'><title>links</title><style>body { margin: 0 }"
                           " a, button { display: block; width: 300px; height: 60px; margin: 0 }</style></head>"
                           "<body>") +
            element + QStringLiteral("</body></html>"))
        .toUtf8();
}

// Holds the recording desktop in a base of its own so that ShownView can list it before
// WebBrowserView. Bases are built in declaration order, so desktop exists before the view is given
// a reference to it, and it is destroyed after the view.
struct DesktopOfItsOwn {
    FakeDesktopServices desktop;
};

// The real view alone, shown as a window of its own, with desktop services that record.
struct ShownView : DesktopOfItsOwn, WebBrowserView {
    // Resizing before show gives the page a known area, so the clicks at fixed points in the tests
    // land where the pages place their elements.
    explicit ShownView(QSize size = {400, 300}) : WebBrowserView(desktop)
    {
        Widget()->resize(size);
        Widget()->show();
    }
};

}  // namespace

// Each private slot is one test run against the real engine. A slot ending in _data supplies the
// rows that its namesake reads through QFETCH, and the test runs once for each row.
class TestWebBrowserView : public QObject {
    Q_OBJECT

private slots:
    // Drives the whole main window the way a user would: a file is chosen in the list and opened
    // with a key, then the toolbar moves back and forward through history. The caption, location
    // and status line are checked at each step.
    void showsChosenFileAndGivesItsPathBack()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name mixes Japanese, a blank and a hash, which an address reading would split or
        // encode; the location must still give it back as written.
        const QString name = QString::fromUtf8("会議 メモ #1.htm");
        QVERIFY(WriteFile(dir.filePath(name), QString::fromUtf8("<html><head><meta charset=\"utf-8\"><title>"
                                                    "会議のメモ</title></head><body>本文</body></html>")
                                      .toUtf8()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("second.htm")),
              QByteArrayLiteral("<html><head><title>second</title></head><body>2</body></html>")));

        FakeDesktopServices desktop;
        // Setting the current directory first makes the folder and file lists start in the
        // temporary folder.
        desktop.currentDirectory = dir.path();
        WebBrowserView brow(desktop);
        PubMod pubMod(dir.path());  // no profile: txt alone, and the test chooses htm files
        Main window(brow, desktop, pubMod);
        // Form_Load runs first, as at the program's start, and only then does the pattern narrow
        // the file list to the .htm files this test chooses.
        window.Form_Load();
        window.File1->setPattern(QStringLiteral("*.htm"));
        window.show();
        QSignalSpy titles(&brow, &BrowserView::TitleChange);
        QSignalSpy statuses(&brow, &BrowserView::StatusTextChange);

        window.File1->setFileName(name);
        QCOMPARE(window.File1->FileName(), name);
        // A key-down with code 13 on the file list opens the chosen file, as the caption check
        // after it shows. The caption waits up to 30 seconds because the engine loads
        // asynchronously.
        window.File1_KeyDown(13, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(),
                                  QString::fromUtf8("会議のメモ - [Sorvane v1.1a]"), 30000);
        QCOMPARE(brow.LocationURL(), QStringLiteral("file:///") + dir.filePath(name));
        QVERIFY(brow.Visible());
        // "完了" ("done") in the status line marks the end of the load, and at least one status
        // change must have been seen on the way.
        QTRY_COMPARE_WITH_TIMEOUT(window.Label1->text(), QStringLiteral("完了"), 10000);
        QVERIFY(!statuses.isEmpty());

        // History: a second page, back to the first, forward again.
        window.File1->setFileName(QStringLiteral("second.htm"));
        window.File1_KeyDown(13, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("second - [Sorvane v1.1a]"),
                                  30000);
        // Toolbar index 0 goes back to the first page and index 1 goes forward again, as the
        // locations awaited after each call show.
        window.cmdBrowse_Click(0);
        QTRY_COMPARE_WITH_TIMEOUT(brow.LocationURL(), QStringLiteral("file:///") + dir.filePath(name),
                                  30000);
        window.cmdBrowse_Click(1);
        QTRY_COMPARE_WITH_TIMEOUT(brow.LocationURL(),
                                  QStringLiteral("file:///") + dir.filePath(QStringLiteral("second.htm")),
                                  30000);
        // Once the view stands at the newest page, a further forward step returns false.
        QVERIFY(!brow.GoForward());
        // The whole run must not have raised a single message through the desktop services.
        QVERIFY(desktop.messages.empty());
    }

    void windowShownMaximizedStaysTheSameWindow_data()
    {
        QTest::addColumn<bool>("withPage");
        QTest::newRow("nothing shown at start") << false;
        QTest::newRow("a page shown at start") << true;
    }

    // The engine's drawing child arrives when the view is first shown; the window that holds it
    // must not be made anew then, or a window manager forgets that it was maximized.
    void windowShownMaximizedStaysTheSameWindow()
    {
        // Runs twice: once with no page at start and once with a page given, so the engine's child
        // can arrive either before or after a load.
        QFETCH(bool, withPage);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("p.htm")), QByteArrayLiteral("<title>p</title>")));
        // An empty path makes RealWindow start with nothing shown in the view.
        RealWindow real(dir.path(), withPage ? dir.filePath(QStringLiteral("p.htm")) : QString());
        Main& window = real.window;
        window.showMaximized();
        // The native handle is taken right after showMaximized, before exposure, so any later
        // re-creation of the window would show up as a different handle.
        const WId shownAs = window.winId();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (withPage)
            QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("p - [Sorvane v1.1a]"), 30000);
        // The half-second wait gives the engine time to add its drawing child after exposure,
        // which is the moment the window must not be rebuilt.
        QTest::qWait(500);
        // An unchanged handle and a still-maximized state together show that the window survived
        // the child's arrival.
        QCOMPARE(window.winId(), shownAs);
        QVERIFY(window.windowState() & Qt::WindowMaximized);
    }

    // A key the page does not use comes back from the engine to the window as a new event; the
    // window's key preview must still see each press once.
    void keysFromTheFocusedPageActOnce()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("p.htm")),
              QByteArrayLiteral("<title>p</title><body><p>Click here</p><input id=box></body>")));
        // The page has an input box so that it can take keyboard focus, but the click below goes
        // to the page widget itself.
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("p.htm")));
        Main& window = real.window;
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), real.Caption(QStringLiteral("p")), 30000);
        // The focus proxy is the engine's child that actually receives input, so clicks and keys
        // go to it rather than to the view widget.
        QWidget* page = real.brow.Engine()->focusProxy();
        QVERIFY(page);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
        // Keys are sent only after the page widget owns the focus, since the point here is the
        // path a key takes from the page back to the window.
        QTRY_COMPARE(QApplication::focusWidget(), page);

        QTest::keyClick(page, Qt::Key_F2);
        QTest::qWait(1500);  // time for the engine to hand back a key it did not use
        // A hidden picFile after the wait shows that F2 took effect in the window.
        QVERIFY(window.picFile->isHidden());
        // The key goes to whatever has the focus now, because handling F2 may have moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QTest::qWait(1500);
        // Exactly one help request after F1 shows that the press reached the window's key preview
        // once and not twice.
        QCOMPARE(real.desktop.help.size(), 1);
        QVERIFY(window.picFile->isHidden());
    }

    // A screen reader finds the page by its title, and no window of the engine's own beside the
    // program's.
    void pageNamedForScreenReaders()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A Japanese title checks that the accessible name carries non-Latin text unchanged.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("p.htm")), QStringLiteral("<title>会議のメモ</title><p>x</p>").toUtf8()));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("p.htm")));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.window.windowTitle(), real.Caption(QStringLiteral("会議のメモ")), 30000);
        // The view widget's accessible name must be the page title, which is how a screen reader
        // names the page.
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(real.brow.Widget());
        QVERIFY(page);
        QCOMPARE(page->text(QAccessible::Name), QStringLiteral("会議のメモ"));
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application);
        QStringList windows;
        // Collects the class name and accessible name of each top-level object the application
        // reports to accessibility.
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface* window = application->child(i);
            if (window && window->object())
                windows << QString::fromLatin1(window->object()->metaObject()->className()) + u' ' + window->text(QAccessible::Name);
        }
        // Exactly one entry is expected, the main window with its caption, so the engine must add
        // no top-level accessible window of its own.
        QCOMPARE(windows, QStringList{QStringLiteral("Main 会議のメモ - [Sorvane v1.1a]")});
    }

    // The viewer's own keys reach the window while the page has the focus, and act on the engine.
    void readerKeysFromTheFocusedPage()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("one.htm")), QByteArrayLiteral("<title>one</title><p>first page, kiwi</p>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("two.htm")), QByteArrayLiteral("<title>two</title><p>second page, mango</p>")));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("one.htm")));
        Main& window = real.window;
        WebBrowserView& brow = real.brow;
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("one - [Sorvane v1.1a]"), 30000);
        // Navigating to a second page gives the history two entries, so Alt+Left and Alt+Right
        // have somewhere to go.
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(QStringLiteral("two.htm"))));
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("two - [Sorvane v1.1a]"), 30000);
        QWidget* page = brow.Engine()->focusProxy();
        // A click at 20, 40 puts the focus into the page widget before any of the keys are sent.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 40));
        QTRY_COMPARE(QApplication::focusWidget(), page);

        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("one - [Sorvane v1.1a]"), 30000);
        // Later keys go to QApplication::focusWidget() because a load may move the focus off the
        // earlier page widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("two - [Sorvane v1.1a]"), 30000);

        // Each zoom key changes the engine's zoom by one step: Ctrl+Plus takes 1.0 to 1.1, and
        // Ctrl+0 brings it back to 1.0.
        QCOMPARE(brow.Engine()->zoomFactor(), 1.0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        QTRY_COMPARE(brow.Engine()->zoomFactor(), 1.1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
        QTRY_COMPARE(brow.Engine()->zoomFactor(), 1.0);
        // "=" is the plus key without Shift, as every browser takes it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_COMPARE(brow.Engine()->zoomFactor(), 1.1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
        QTRY_COMPARE(brow.Engine()->zoomFactor(), 1.0);

        QSignalSpy found(&brow, &BrowserView::FindResult);
        // Ctrl+F must move the focus away from the page to the find field, which the next line
        // waits for before typing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != page);
        QTest::keyClicks(QApplication::focusWidget(), "mango");
        // "mango" appears on the second page, so the last FindResult must report a match.
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && found.last().first().toBool(), 10000);
        // Adding K makes the search "mangok", which is not on the page, so the latest result turns
        // false.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K);
        QTRY_VERIFY_WITH_TIMEOUT(!found.last().first().toBool(), 10000);
        QVERIFY(!window.picFile->isHidden());  // none of this touched the designed keys' work
        QVERIFY(real.desktop.help.isEmpty());
    }

    // F5 and Ctrl+R reload the page that has the focus; F5 in the lists reads the lists again and
    // leaves the page alone.
    void reloadKeysInThePage()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The page counts its own loads in sessionStorage, which lasts across reloads in the same
        // view, and writes the count into the title: "loaded 1", then 2, and so on.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("count.htm")),
              QByteArrayLiteral("<body><p>loads counted</p><script>sessionStorage.n = (+sessionStorage.n || 0) + 1;"
                                " document.title = 'loaded ' + sessionStorage.n;</script></body>")));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("count.htm")));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.brow.Engine()->title(), QStringLiteral("loaded 1"), 30000);
        QWidget* page = real.brow.Engine()->focusProxy();
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE(QApplication::focusWidget(), page);

        // F5 in the page reloads it, and the title moves from "loaded 1" to "loaded 2".
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(real.brow.Engine()->title(), QStringLiteral("loaded 2"), 30000);
        // Waiting for "完了" before Ctrl+R keeps the two reloads apart, so each one is counted.
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("完了"), 10000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(real.brow.Engine()->title(), QStringLiteral("loaded 3"), 30000);

        // In the file list F5 lists a file that came meanwhile, and the page is not loaded again.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("new.txt")), QByteArrayLiteral("new")));
        real.window.File1->setFocus();
        // The match is checked right after the key with no wait, so the list must have been
        // re-read while the F5 press was handled.
        QTest::keyClick(real.window.File1, Qt::Key_F5);
        QVERIFY(real.window.File1->model()->match(real.window.File1->model()->index(0, 0), Qt::DisplayRole,
                                                  QStringLiteral("new.txt")).size() == 1);
        QTest::qWait(1000);  // time for a reload, were there one, to come
        // The count staying at 3 shows the F5 meant for the list did not reach the page.
        QCOMPARE(real.brow.Engine()->title(), QStringLiteral("loaded 3"));
        // Reloads replace the current entry instead of adding one, so the history still holds a
        // single page.
        QCOMPARE(real.brow.Engine()->history()->count(), 1);
    }

    void closingFindLeavesThePageWhereItIs_data()
    {
        // The find bar is closed either by Esc in its text field or by its close button (閉じる,
        // "close").
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("閉じる") << false;
    }

    // Found mid-page, the word stays on screen when the bar closes: the page neither goes back to
    // its top nor puts its first link in focus. (The engine leaves the word chosen most times,
    // not every time: that is not asked here.)
    void closingFindLeavesThePageWhereItIs()
    {
        QFETCH(bool, byEsc);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The word sits between two 3000-pixel blocks, so showing it forces a scroll well past
        // 2000 pixels, and the link at the top would take the focus if the page went back to its
        // start.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("long.htm")),
                          QString::fromUtf8("<html><head><meta charset='utf-8'><title>long</title></head><body>"
                                            "<a id=first href='long.htm#x'>最初のリンク</a><div style='height:3000px'></div>"
                                            "<p>ここに目印があります</p><div style='height:3000px'></div></body></html>")
                              .toUtf8()));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("long.htm")));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.window.windowTitle(), real.Caption(QStringLiteral("long")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("完了"), 10000);
        QWidget* page = real.brow.Engine()->focusProxy();
        // The click at 300, 200 lands in the empty block below the link, so it gives the page
        // focus without focusing the link.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(300, 200));
        QTRY_COMPARE(QApplication::focusWidget(), page);

        QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = real.window.findBar_;
        QTRY_VERIFY(bar->isVisible() && bar->text->hasFocus());
        QSignalSpy found(&real.brow, &BrowserView::FindResult);
        bar->text->setText(QString::fromUtf8("目印"));
        QTest::keyClick(bar->text, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty() && found.last().at(0).toBool(), 20000);
        // Runs a script and waits up to 20 seconds for its value. On timeout it returns the text
        // "no answer", so the comparisons fail visibly instead of reading an empty value.
        const auto evaluate = [&](const char* script) {
            QVariant result;
            bool done = false;
            real.brow.Engine()->page()->runJavaScript(QLatin1String(script), [&](const QVariant& value) {
                result = value;
                done = true;
            });
            return QTest::qWaitFor([&] { return done; }, 20000) ? result : QVariant(QStringLiteral("no answer"));
        };
        // A scroll position above 2000 pixels shows the engine brought the found word into view.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate("scrollY").toInt() > 2000, 20000);
        // The position is kept so the check after closing can demand the very same spot.
        const int there = evaluate("scrollY").toInt();

        if (byEsc)
            QTest::keyClick(bar->text, Qt::Key_Escape);
        else
            QTest::mouseClick(bar->close, Qt::LeftButton);
        QTRY_VERIFY(!bar->isVisible());
        // Closing must hand the focus back to the page widget, and the page's document must report
        // that it has the focus too.
        QTRY_COMPARE(QApplication::focusWidget(), page);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate("document.hasFocus()").toBool(), 20000);
        QCOMPARE(evaluate("scrollY").toInt(), there);
        // An empty activeElement id means the focus did not land on the link, whose id is "first".
        QCOMPARE(evaluate("document.activeElement.id").toString(), QString());
        // Closing the bar must leave the status line at "完了".
        QCOMPARE(real.window.Label1->text(), QStringLiteral("完了"));
    }

    // Every move of the view ends with "完了" in the status line, also those that load nothing.
    void statusSaysDoneAfterEveryMove()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The first link, 60 pixels tall at the top, jumps to #end within the page; the second,
        // the next 60 pixels, leads to two.htm; #end lies 3000 pixels further down.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("one.htm")),
              QByteArrayLiteral("<title>one</title><body style='margin:0'>"
                                "<a href='#end' style='display:block;height:60px'>to the end</a>"
                                "<a href='two.htm' style='display:block;height:60px'>to two</a>"
                                "<p id=end style='margin-top:3000px'>end</p></body>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("two.htm")), QByteArrayLiteral("<title>two</title><p>two</p>")));
        // Where the view is: the page's address as the windows read it, and the place in the page.
        const QString one = QStringLiteral("file:///") + dir.filePath(QStringLiteral("one.htm"));
        const QString two = QStringLiteral("file:///") + dir.filePath(QStringLiteral("two.htm"));
        const QString end = one + QStringLiteral("#end");
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("one.htm")));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.brow.Engine()->title(), QStringLiteral("one"), 30000);
        QWidget* page = real.brow.Engine()->focusProxy();
        QLabel* status = real.window.Label1;
        // Waits up to 30 seconds until the location, with the engine's fragment appended when
        // there is one, equals where and the status reads "完了". A jump to #end therefore reads as
        // one + "#end".
        const auto reached = [&](const QString& where) {
            return QTest::qWaitFor([&] {
                const QString fragment = real.brow.Engine()->url().fragment();
                const QString at = real.brow.LocationURL() + (fragment.isEmpty() ? QString() : u'#' + fragment);
                return at == where && status->text() == u"完了";
            }, 30000);
        };

        // As a user does: onto a link, which the status line shows, a click, and away from it.
        const auto pointAt = [&](QPointF at) {
            QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(page, &move);
        };
        const auto follow = [&](QPoint link, const QString& file) {
            pointAt(link);
            // While hovering, the status line must show the link's target as a plain path, for
            // example dir/two.htm, before the click is sent.
            QTRY_COMPARE_WITH_TIMEOUT(status->text(), dir.filePath(file), 10000);
            QTest::mouseClick(page, Qt::LeftButton, {}, link);
            // The pointer then leaves for 700, 400, away from both links, so the hover text gives
            // way to the status of the move.
            pointAt(QPointF(700, 400));
        };

        follow(QPoint(20, 20), QStringLiteral("one.htm"));  // a jump within the page
        QVERIFY2(reached(end), qPrintable(status->text()));
        // Going back from #end to the bare page loads nothing, yet the status line must still end
        // at "完了".
        QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        QVERIFY2(reached(one), qPrintable(status->text()));
        follow(QPoint(20, 80), QStringLiteral("two.htm"));
        QVERIFY2(reached(two), qPrintable(status->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY2(reached(one), qPrintable(status->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
        QVERIFY2(reached(two), qPrintable(status->text()));
        // Toolbar index 0 goes back from two to one.
        real.window.cmdBrowse_Click(0);
        QVERIFY2(reached(one), qPrintable(status->text()));
        // The spy is made just before the reload, so it counts only that reload's changes.
        QSignalSpy statuses(&real.brow, &BrowserView::StatusTextChange);
        // Index 2 loads the current page again: at least two status changes arrive, loading and
        // then done, and the view stays at one.
        real.window.cmdBrowse_Click(2);
        QTRY_VERIFY_WITH_TIMEOUT(statuses.size() > 1, 10000);  // loading, then done
        QVERIFY2(reached(one), qPrintable(status->text()));
    }

    void pageStaysInsideItself()
    {
        // The page and its own files in a folder, another page outside it, and two servers that
        // count whatever reaches them.
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site")));
        const QDir site(dir.filePath(QStringLiteral("site")));
        // Counts every TCP connection that reaches the local server and deletes each socket later,
        // so even a connection that sends nothing is counted.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        // A UDP socket bound on the local host counts any datagram sent to its port.
        QUdpSocket stun;
        QVERIFY(stun.bind(QHostAddress::LocalHost));
        int datagrams = 0;
        connect(&stun, &QUdpSocket::readyRead, this, [&] {
            while (stun.hasPendingDatagrams()) {
                stun.receiveDatagram();
                ++datagrams;
            }
        });
        // The fixture page is read from the path this macro gives. Its @TCP@ and @UDP@ markers are
        // replaced with the two ports, so the page's attempts to reach out aim at these counters.
        QFile fixture(QStringLiteral(SORVANE_REACHING_PAGE));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QVERIFY(WriteFile(site.filePath(QStringLiteral("page.htm")),
              fixture.readAll()
                  .replace("@TCP@", QByteArray::number(server.serverPort()))
                  .replace("@UDP@", QByteArray::number(stun.localPort()))));
        // This text is 16 bytes long, which the expected "read 16" results rely on.
        QVERIFY(WriteFile(site.filePath(QStringLiteral("neighbour.txt")), QByteArrayLiteral("the user's notes")));
        QVERIFY(site.mkdir(QStringLiteral("_sources")));
        // "Search me" is 9 bytes, matching the "read 9" expected from the subfolder.
        QVERIFY(WriteFile(site.filePath(QStringLiteral("_sources/page.rst.txt")), QByteArrayLiteral("Search me")));
        // A link inside the folder to a system file outside it; the "link" results must fail
        // although the link itself lies in the page's folder.
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), site.filePath(QStringLiteral("passwd-link"))));
        // The program's settings in the page's own folder, as when a page lies beside the program.
        QVERIFY(WriteFile(site.filePath(QStringLiteral("sorvy.ini")), QByteArrayLiteral("[Plug-In]\r\nFTP=/opt/ftp\r\n")));
        // A link to the settings file inside the same folder; the "settings link" results expect
        // that read to fail too.
        QVERIFY(QFile::link(site.filePath(QStringLiteral("sorvy.ini")), site.filePath(QStringLiteral("notes-link.txt"))));
        // A second settings file with a different letter case, placed in the subfolder.
        QVERIFY(WriteFile(site.filePath(QStringLiteral("_sources/Sorvy.Ini")), QByteArrayLiteral("[Extension]\r\nNumExt=0\r\n")));
        QVERIFY(WriteFile(site.filePath(QStringLiteral("style.css")), QByteArrayLiteral("body { color: rgb(1, 2, 3); }")));
        QVERIFY(WriteFile(site.filePath(QStringLiteral("helper.js")), QByteArrayLiteral("var helperLoaded = true;")));
        QVERIFY(WriteFile(site.filePath(QStringLiteral("frame.htm")),
              QByteArrayLiteral("<script>parent.postMessage('loaded', '*');</script>")));
        QVERIFY(WriteFile(site.filePath(QStringLiteral("second.htm")),
              QByteArrayLiteral("<html><head><title>second</title></head></html>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("outside.htm")), QByteArrayLiteral("<p>the user's page</p>")));
        // A 7 by 5 picture, so the page's "image width" result must read 7.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(site.filePath(QStringLiteral("pic.png"))));

        // The view is shown and exposed before navigating, so the page runs in a live, visible
        // view.
        ShownView brow({800, 600});
        QVERIFY(QTest::qWaitForWindowExposed(brow.Widget()));
        const QString page = QStringLiteral("file:///") + site.filePath(QStringLiteral("page.htm"));
        QVERIFY(brow.Navigate(page));
        // The page writes its results into its title as "done " followed by JSON; 60 seconds
        // allows for the attempts that fail slowly.
        QTRY_VERIFY_WITH_TIMEOUT(brow.Engine()->title().startsWith(QStringLiteral("done ")), 60000);
        // mid(5) drops the five characters of "done " so that only the JSON is parsed.
        const QJsonObject results =
            QJsonDocument::fromJson(brow.Engine()->title().mid(5).toUtf8()).object();
        // The compact JSON is kept only to be printed when a check fails.
        const QString all = QString::fromUtf8(QJsonDocument(results).toJson(QJsonDocument::Compact));

        // A script reads the files in the page's folder and below...
        QCOMPARE(results.value(QLatin1String("fetch neighbour")).toString(), QStringLiteral("read 16"));
        QCOMPARE(results.value(QLatin1String("xhr neighbour")).toString(), QStringLiteral("read 16"));
        QCOMPARE(results.value(QLatin1String("fetch sub")).toString(), QStringLiteral("read 9"));
        QCOMPARE(results.value(QLatin1String("xhr sub")).toString(), QStringLiteral("read 9"));
        // ...but every attempt to read beyond the page or to reach out fails...
        QStringList succeeded;
        // Each of these keys must read "failed"; the keys that did not are collected so that one
        // failure message lists them all.
        for (const char* key : {"fetch parent", "xhr parent", "fetch passwd", "xhr passwd", "fetch link", "xhr link",
                                "fetch folder", "xhr folder", "fetch settings", "xhr settings",
                                "fetch settings link", "xhr settings link", "frame passwd", "frame folder",
                                "frame outside", "frame settings", "fetch server", "websocket"}) {
            if (results.value(QLatin1String(key)).toString() != QLatin1String("failed"))
                succeeded << QLatin1String(key);
        }
        QVERIFY2(succeeded.isEmpty(), qPrintable(succeeded.join(u',') + QStringLiteral(" in ") + all));
        // ...and nothing reached either server, not even a handshake that came to nothing.
        QTest::qWait(500);
        QCOMPARE(connections, 0);
        QCOMPARE(datagrams, 0);

        // What the page's own tags name still comes.
        QCOMPARE(results.value(QLatin1String("image width")).toString(), QStringLiteral("7"));
        QCOMPARE(results.value(QLatin1String("script")).toString(), QStringLiteral("loaded"));
        QCOMPARE(results.value(QLatin1String("style")).toString(), QStringLiteral("rgb(1, 2, 3)"));
        QCOMPARE(results.value(QLatin1String("frame")).toString(), QStringLiteral("loaded"));

        // A click on a link to the page beside it goes there, and history leads back.
        QPoint link;
        bool found = false;
        // The script returns the centre-ish point, 10 pixels in from the top left of the element
        // with id "next", as a list of two numbers.
        brow.Engine()->page()->runJavaScript(
            QStringLiteral("(() => { const r = document.getElementById('next').getBoundingClientRect();"
                           " return [r.left + 10, r.top + 10]; })()"),
            [&](const QVariant& at) {
                const QVariantList xy = at.toList();
                link = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
                found = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(found, 20000);
        // The click goes to the page widget at that point, as a user's click on the link would.
        QTest::mouseClick(brow.Engine()->focusProxy(), Qt::LeftButton, {}, link);
        QTRY_COMPARE_WITH_TIMEOUT(brow.Engine()->title(), QStringLiteral("second"), 30000);
        QCOMPARE(brow.LocationURL(), QStringLiteral("file:///") + site.filePath(QStringLiteral("second.htm")));
        // GoBack returns true because the history now holds the first page behind second.
        QVERIFY(brow.GoBack());
        QTRY_COMPARE_WITH_TIMEOUT(brow.LocationURL(), page, 30000);
    }

    void namesThatAreNotUtf8ShowTheirOwnFile()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // MakeLegacyNames creates files whose names are not UTF-8, and LegacyNames lists each one
        // with its text, its shown form and its content.
        QVERIFY(MakeLegacyNames(dir.path()));
        FakeDesktopServices desktop;
        desktop.currentDirectory = dir.path();
        WebBrowserView brow(desktop);
        PubMod pubMod(dir.path());
        Main window(brow, desktop, pubMod);
        window.Form_Load();
        window.File1->setPattern(QStringLiteral("*.txt"));
        window.show();
        QSignalSpy statuses(&brow, &BrowserView::StatusTextChange);

        for (const LegacyName& name : LegacyNames()) {
            window.File1->setFileName(name.text());
            QCOMPARE(window.File1->FileName(), name.text());
            // A fresh spy for each file makes first() refer to this file's load and not to an
            // earlier one.
            QSignalSpy loaded(brow.Engine(), &QWebEngineView::loadFinished);
            window.File1_KeyDown(13, 0);
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
            // On failure the message names the file by its shown form.
            QVERIFY2(loaded.first().first().toBool(), qPrintable(name.shown));
            QString shown;
            BodyText(brow.Engine(), &shown);
            // The body must hold the file's own content, read as Latin-1, which proves the engine
            // opened that file and no other.
            QCOMPARE(shown.trimmed(), QString::fromLatin1(name.content));
            QCOMPARE(brow.LocationURL(), QStringLiteral("file:///") + dir.path() + u'/' + name.text());
        }
        // While it loads, the status line names the page as it reads.
        const QString loading = dir.path() + QString::fromUtf8("/会議メモ.txt を開いています... ");
        QVERIFY(std::any_of(statuses.begin(), statuses.end(),
                            [&](const QVariantList& status) { return status.first().toString().startsWith(loading); }));
        QVERIFY(desktop.messages.empty());
    }

    void namesTheEngineMustNotReadAsAddresses_data()
    {
        QTest::addColumn<QString>("name");
        // Each name holds something an address reader would act on: a blank, a hash, a question
        // mark or a percent sequence.
        QTest::newRow("plain") << "a.htm";
        QTest::newRow("blank") << "a b.htm";
        QTest::newRow("hash") << "a#1.htm";
        QTest::newRow("question mark") << "a?.htm";
        QTest::newRow("percent") << "100%20.htm";
        QTest::newRow("Japanese, blank and hash") << QString::fromUtf8("日本語 #メモ.htm");
    }

    // The engine shows exactly the named file, not one an address reading of its name would
    // give, and the location gives the path back.
    void namesTheEngineMustNotReadAsAddresses()
    {
        QFETCH(QString, name);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(name), QStringLiteral("<title>the named file</title>").toUtf8()));
        // Decoys hold the files an address reading of a name could reach instead: "100%20.htm"
        // decoded becomes "100 .htm", and "a#1.htm" or "a?.htm" cut at the hash or question mark
        // becomes "a".
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.htm.decoy")), QByteArrayLiteral("<title>decoy</title>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("100 .htm")), QByteArrayLiteral("<title>decoy</title>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a")), QByteArrayLiteral("<title>decoy</title>")));
        ShownView brow;
        QSignalSpy titles(&brow, &BrowserView::TitleChange);
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(name)));
        // Only a title change carrying the named file's own title passes, so a decoy's "decoy"
        // title fails the test.
        QTRY_VERIFY_WITH_TIMEOUT(!titles.isEmpty() && titles.last().first().toString() == u"the named file", 30000);
        QCOMPARE(brow.LocationURL(), QStringLiteral("file:///") + dir.filePath(name));
    }

    void untitledPageCaptionNamesItsFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Names with a hash, brackets, blanks and percent signs check that the caption uses the
        // name as written, never decoded.
        QTest::newRow("note with hash, brackets and blanks") << QString::fromUtf8("会議メモ #1 (下書き).txt") << QByteArray("memo");
        QTest::newRow("percent twenty in the name") << QStringLiteral("x%20y.txt") << QByteArray("x");
        QTest::newRow("page without a title") << QStringLiteral("a b.htm") << QByteArray("<p>no title here</p>");
        QTest::newRow("percent and hash") << QStringLiteral("100% #2.htm") << QByteArray("<p>x</p>");
    }

    void untitledPageCaptionNamesItsFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(name), content));
        ShownView brow;
        QSignalSpy titles(&brow, &BrowserView::TitleChange);
        QSignalSpy loaded(brow.Engine(), &QWebEngineView::loadFinished);
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(name)));
        // The caption is read only after the load ends, so the last TitleChange is the final one
        // for this file.
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QTRY_VERIFY(!titles.isEmpty());
        // A page without a title of its own takes the file name, exactly as written, as its
        // caption.
        QCOMPARE(titles.last().first().toString(), name);
    }

    void statusLineWhileLoading()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QString::fromUtf8("大きな メモ.txt");
        // 4 << 20 gives 4,194,304 bytes, large enough that the load reports progress before it
        // ends.
        QVERIFY(WriteFile(dir.filePath(name), QByteArray(4 << 20, 'x')));
        ShownView brow;
        QSignalSpy statuses(&brow, &BrowserView::StatusTextChange);
        // The window learns that the load has ended once, when the status line says so.
        QStringList saidWhenComplete;
        // At each DocumentComplete this records what the status line says at that moment.
        connect(&brow, &BrowserView::DocumentComplete, this, [&] { saidWhenComplete << statuses.last().first().toString(); });
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(name)));
        QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty() && statuses.last().first().toString() == u"完了", 60000);
        // Exactly one entry, "完了", means the completion signal came once and only after the status
        // line already said the load was done.
        QTRY_COMPARE(saidWhenComplete, QStringList{QStringLiteral("完了")});
        // The path as the user knows it, never "file:////", and how far it has come.
        const QString loading = dir.filePath(name) + QStringLiteral(" を開いています... ");
        // The first status names the path followed by " を開いています... " ("opening") and "0%".
        QCOMPARE(statuses.first().first().toString(), loading + QStringLiteral("0%"));
        // Every status must show the path as the user knows it; no text may contain "file:" at
        // all.
        for (const QVariantList& status : statuses)
            QVERIFY2(!status.first().toString().contains(QStringLiteral("file:")), qPrintable(status.first().toString()));
    }

    void scriptBoxesAreTheProgramsOwn()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("boxes.htm")),
              QByteArrayLiteral("<title>boxes</title><script>"
                                "alert('\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf <b>');"
                                "document.title = confirm('ok?') ? 'confirmed' : 'refused';"
                                "</script>")));
        ShownView brow;
        QStringList seen;
        QList<int> widths;
        // Catches each message box the page raises and records its title, text, text format and
        // button texts. It then clicks Cancel when the box has more than one button, and OK
        // otherwise.
        AnswerDialog<QMessageBox> answer([&](QMessageBox* box) {
            seen << box->windowTitle() + u'|' + box->text() + u'|' + QString::number(box->textFormat());
            widths << box->width();
            for (QAbstractButton* button : box->buttons())
                seen.last() += u'|' + button->text();
            box->button(box->buttons().size() > 1 ? QMessageBox::Cancel : QMessageBox::Ok)->click();
        });
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(QStringLiteral("boxes.htm"))));
        // The confirm box is answered with Cancel, so the page's script sets the title to
        // "refused".
        QTRY_COMPARE_WITH_TIMEOUT(brow.Engine()->title(), QStringLiteral("refused"), 30000);
        QCOMPARE(answer.Answered(), 2);
        QCOMPARE(seen.size(), 2);
        // The alert text must appear in plain-text format, so its "<b>" is shown as typed rather
        // than taken as markup.
        QVERIFY2(seen[0].startsWith(QString::fromUtf8("Sorvane v1.1a|こんにちは <b>|%1|").arg(int(Qt::PlainText))), qPrintable(seen[0]));
        QVERIFY2(seen[1].startsWith(QStringLiteral("Sorvane v1.1a|ok?|")), qPrintable(seen[1]));
        // However short the page's words, the title shows whole, drawn bold beside the window
        // manager's icon and buttons.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Sorvane v1.1a"));
        // Each box must be at least 4 * 24 pixels wider than that bold title.
        for (const int width : widths)
            QVERIFY2(width >= title + 4 * 24, qPrintable(QString::number(width)));
    }

    void contextMenuInJapanese()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The link is a 100-pixel-tall block at the top with large text, so 40, 40 hits it and
        // 300, 150 falls on the text below.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("menu.htm")),
              QByteArrayLiteral("<title>menu</title><body style='margin:0'>"
                                "<a href='second.htm' style='display:block;height:100px;font-size:40px'>next page</a>"
                                "<p>plain text</p></body>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("second.htm")),
              QByteArrayLiteral("<title>second</title><body style='margin:0'>"
                                "<a href='menu.htm' style='display:block;height:100px;font-size:40px'>back</a></body>")));
        ShownView brow({600, 400});
        QVERIFY(QTest::qWaitForWindowExposed(brow.Widget()));
        QSignalSpy loaded(brow.Engine(), &QWebEngineView::loadFinished);
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(QStringLiteral("menu.htm"))));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QWidget* page = brow.Engine()->focusProxy();

        // Right-clicks at the point and waits up to 10 seconds for a QMenu popup; it returns null
        // if none comes.
        const auto menuAt = [&](QPoint at) -> QMenu* {
            QTest::mouseClick(page, Qt::RightButton, {}, at);
            if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000))
                return nullptr;
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        };
        // Lists the entries as shown, with a separator as "-" and " (off)" added to disabled
        // entries.
        const auto texts = [](QMenu* menu) {
            QStringList list;
            for (QAction* action : menu->actions())
                list << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
            return list;
        };
        QMenu* onText = menuAt(QPoint(300, 150));
        QVERIFY(onText);
        // The entries for the whole page come last.
        const QStringList wholePage{"-", "ソースを表示", "印刷…", "PDF として保存…", "-", "文字コード", "自動で再読み込み", "-",
                                     "サイトをチェック…", "フォルダ内を検索…"};
        // On the first page with nothing selected, back, forward and copy are disabled.
        QCOMPARE(texts(onText), (QStringList{"戻る (off)", "進む (off)", "再読み込み", "-", "コピー (off)", "すべて選択"} + wholePage));
        // Each entry with a key names it, as menus do.
        QStringList keys;
        // Only entries whose shortcut is shown in the context menu are collected, each with the
        // key text it displays.
        for (QAction* action : onText->actions()) {
            if (!action->shortcut().isEmpty() && action->isShortcutVisibleInContextMenu())
                keys << action->text() + u' ' + action->shortcut().toString();
        }
        QCOMPARE(keys, (QStringList{"戻る Alt+Left", "進む Alt+Right", "再読み込み F5", "コピー Ctrl+C", "すべて選択 Ctrl+A",
                                    "ソースを表示 Ctrl+U", "印刷… Ctrl+P", "サイトをチェック… F7",
                                    "フォルダ内を検索… Ctrl+Shift+F"}));
        QSignalSpy folderSearch(&brow, &BrowserView::FolderSearchChosen);
        // The last entry is the folder search, and triggering it emits FolderSearchChosen once.
        onText->actions().last()->trigger();
        QCOMPARE(folderSearch.size(), 1);
        onText->close();

        QMenu* onLink = menuAt(QPoint(40, 40));
        QVERIFY(onLink);
        QCOMPARE(texts(onLink), (QStringList{"リンクを開く", "リンクのアドレスをコピー", "-", "戻る (off)", "進む (off)",
                                            "再読み込み", "-", "コピー (off)", "すべて選択"} + wholePage));
        onLink->actions().at(1)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("second.htm"))).toString());
        onLink->close();

        // "コピー" copies what is selected, and only while something is.
        brow.Engine()->page()->runJavaScript(QStringLiteral("getSelection().selectAllChildren(document.querySelector('p'))"));
        QTRY_VERIFY_WITH_TIMEOUT(brow.Engine()->hasSelection(), 10000);
        onText = menuAt(QPoint(300, 150));
        QVERIFY(onText);
        // Index 4 is the copy entry in the menu over text, and it must be enabled now that a
        // selection exists.
        QCOMPARE(texts(onText).at(4), QStringLiteral("コピー"));
        onText->actions().at(4)->trigger();
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("plain text"));
        onText->close();

        // The next page has nothing selected, whatever the last one had.
        onLink = menuAt(QPoint(40, 40));
        // Index 0 of the menu over the link opens the link in the view itself.
        onLink->actions().at(0)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(brow.Engine()->title(), QStringLiteral("second"), 30000);
        QCOMPARE(brow.LocationURL(), QStringLiteral("file:///") + dir.filePath(QStringLiteral("second.htm")));
        // The page widget is fetched again after the load rather than reusing the earlier pointer.
        page = brow.Engine()->focusProxy();
        onLink = menuAt(QPoint(40, 40));
        QVERIFY(onLink);
        // In the menu over the link, copy sits at index 7, after the two link entries, a
        // separator, back, forward, reload and a separator; with no selection on the new page it
        // must be disabled.
        QCOMPARE(texts(onLink).at(7), QStringLiteral("コピー (off)"));
        onLink->close();
    }

    void linksLeadWhereTheUserExpects_data()
    {
        QTest::addColumn<QString>("element");      // what the user clicks
        QTest::addColumn<bool>("yes");             // the answer to the program's box, if it asks
        QTest::addColumn<QString>("asked");        // the address the box shows, or none asked
        QTest::addColumn<QString>("toDesktop");    // the address handed to the desktop's program
        QTest::addColumn<QString>("associated");   // the file opened as associated, in the folder
        QTest::addColumn<QString>("status");       // the status line after, %D the folder
        QTest::addColumn<QString>("shows");        // the title of the page in the view after

        // A web row: with a yes, the address goes to the desktop and the status reads "<address>
        // をデスクトップのプログラムに渡しました" ("handed to the desktop's program"); with a no, it reads "
        // は開きませんでした" ("was not opened"). Either way the view stays on "links".
        const auto web = [](const char* name, const QString& element, bool yes, const QString& address) {
            QTest::newRow(name) << element << yes << address << (yes ? address : QString()) << QString()
                                << address + (yes ? QStringLiteral(" をデスクトップのプログラムに渡しました")
                                                  : QStringLiteral(" は開きませんでした"))
                                << "links";
        };
        // The blank in the href comes back as %20 in the address that is asked about and handed
        // on.
        web("https, yes", "<a href='https://example.com/a b?q=1#top'>go</a>", true,
            "https://example.com/a%20b?q=1#top");
        web("http, no", "<a href='http://example.com/'>go</a>", false, "http://example.com/");
        web("mailto, yes", "<a href='mailto:someone@example.com?subject=Hi'>go</a>", true,
            "mailto:someone@example.com?subject=Hi");
        web("https in a new window, yes", "<a href='https://example.com/new' target='_blank'>go</a>", true,
            "https://example.com/new");
        // The form has no fields, so the address sent carries an empty query and ends with "?".
        web("form sent to the web by a click, yes",
            "<form action='https://example.com/find'><button>go</button></form>", true,
            "https://example.com/find?");

        const auto local = [](const char* name, const QString& element, const QString& associated,
                               const QString& status, const QString& shows) {
            // A local row asks no question and hands no address to the desktop; only the opened
            // file, the status and the page shown differ.
            QTest::newRow(name) << element << false << QString() << QString() << associated << status << shows;
        };
        local("page in a new window", "<a href='second.htm' target='_blank'>go</a>", "", "完了", "second");
        local("window.open of a page by a click", "<button onclick=\"window.open('second.htm')\">go</button>", "",
              "完了", "second");
        // "ファイル %D/%1 を関連づけられたプログラムに渡しました": the file was handed to its associated program.
        const QString opened = QStringLiteral("ファイル %D/%1 を関連づけられたプログラムに渡しました");
        local("download", "<a href='doc.pdf' download>go</a>", "doc.pdf", opened.arg("doc.pdf"), "links");
        local("PDF", "<a href='doc.pdf'>go</a>", "doc.pdf", opened.arg("doc.pdf"), "links");
        local("ZIP", "<a href='a.zip'>go</a>", "a.zip", opened.arg("a.zip"), "links");
        local("gzipped text", "<a href='notes.txt.gz'>go</a>", "notes.txt.gz", opened.arg("notes.txt.gz"), "links");
        // The executable file is refused; the status says it would run as a program and so was not
        // opened.
        local("program", "<a href='tool'>go</a>", "",
              "ファイル %D/tool はプログラムとして実行されるため、開きませんでした", "links");
        local("missing local file", "<a href='missing.htm'>go</a>", "", "ファイル %D/missing.htm は存在しません",
              "links");
        // A link to a folder opens that folder in the folder list, which the test checks through
        // Dir1.
        local("local folder", "<a href='sub/'>go</a>", "", "フォルダ %D/sub をファイル一覧に開きました", "links");
        // Only web and mail addresses are offered; the rest is refused without a box.
        local("ftp, refused unasked", "<a href='ftp://example.com/pub/'>go</a>", "",
              "ftp: のアドレスは開きません（開けるのは http、https、mailto のアドレスだけです）", "links");
    }

    // Each link a page may hold, clicked: the page the view shows, the box and what was handed to
    // the desktop, and the status line. Whatever the view did not show stays out of its history.
    void linksLeadWhereTheUserExpects()
    {
        QFETCH(QString, element);
        QFETCH(bool, yes);
        QFETCH(QString, asked);
        QFETCH(QString, toDesktop);
        QFETCH(QString, associated);
        QFETCH(QString, status);
        QFETCH(QString, shows);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        MakeLinkTargets(QDir(dir.path()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("links.htm")), LinkPage(element)));
        const QString links = QStringLiteral("file:///") + dir.filePath(QStringLiteral("links.htm"));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("links.htm")));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.window.windowTitle(), real.Caption(QStringLiteral("links")), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("完了"), 10000);
        // The single answer is set after the page has loaded, so it can only be used by the box
        // the click may raise.
        real.desktop.yesNoAnswers = {yes};

        // As a user does: onto the link, and a click.
        QWidget* page = real.brow.Engine()->focusProxy();
        // The pointer first rests off the link at 400, 200, then moves onto it at 20, 20, as a
        // real approach would.
        for (const QPointF at : {QPointF(400, 200), QPointF(20, 20)}) {
            QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(page, &move);
        }
        // For links, waiting for the status to change from "完了" shows the engine has seen the
        // hover before the click is sent.
        if (element.startsWith(u"<a "))
            QTRY_VERIFY_WITH_TIMEOUT(real.window.Label1->text() != u"完了", 10000);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(20, 20));
        // %D in the expected status stands for the folder and is replaced with its path.
        status.replace(QStringLiteral("%D"), dir.path());
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), status, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(real.brow.Engine()->title(), shows, 30000);

        QCOMPARE(int(real.desktop.questions.size()), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty()) {
            // The whole address on a line of its own, under the program's title.
            QVERIFY2(real.desktop.questions.front().prompt.split(QStringLiteral("\r\n")).contains(asked),
                     qPrintable(real.desktop.questions.front().prompt));
            QCOMPARE(real.desktop.questions.front().title, QString());
        }
        QCOMPARE(real.desktop.addresses, toDesktop.isEmpty() ? QStringList() : QStringList{toDesktop});
        // Each open is recorded as the file's path followed by the folder it is opened in.
        const QList<QStringList> opened{{dir.filePath(associated), dir.path()}};
        QCOMPARE(real.desktop.opened, associated.isEmpty() ? QList<QStringList>() : opened);
        QVERIFY(real.desktop.messages.empty());
        // Only the folder row moves the folder list into sub; every other row leaves it at the
        // page's folder.
        if (status.startsWith(QStringLiteral("フォルダ"))) {
            QCOMPARE(real.window.Dir1->Path(), dir.filePath(QStringLiteral("sub")));
        } else {
            QCOMPARE(real.window.Dir1->Path(), dir.path());
        }

        QWebEngineHistory* history = real.brow.Engine()->history();
        // When the view stays on "links", nothing that was refused or handed on added a history
        // entry; otherwise the new page is a second entry, and going back must reach "links" and
        // end at "完了".
        if (shows == u"links") {
            // The page stays, and nothing that was refused or handed on entered the history.
            QCOMPARE(real.brow.LocationURL(), links);
            QCOMPARE(history->count(), 1);
        } else {
            QCOMPARE(history->count(), 2);
            QVERIFY(real.brow.GoBack());
            QTRY_COMPARE_WITH_TIMEOUT(real.brow.LocationURL(), links, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(), QStringLiteral("完了"), 10000);
        }
    }

    void scriptsOpenNothingByThemselves_data()
    {
        QTest::addColumn<QString>("script");  // what the page does, without a click
        QTest::addColumn<QString>("address"); // the address it asks for, %D the folder
        const auto row = [](const char* name, const char* script, const char* address) {
            QTest::newRow(name) << QString::fromUtf8(script) << QString::fromUtf8(address);
        };
        row("location, to the web", "setTimeout(() => location.href = 'https://example.com/timer', 300)",
            "https://example.com/timer");
        row("location, at once", "location.replace('https://example.com/now')", "https://example.com/now");
        row("meta refresh", "document.head.innerHTML += \"<meta http-equiv='refresh' content='0; url=https://example.com/meta'>\"",
            "https://example.com/meta");
        row("form sent by the script",
            "setTimeout(() => { const f = document.createElement('form'); f.action = 'https://example.com/form';"
            " f.method = 'post'; document.body.appendChild(f); f.submit(); }, 300)",
            "https://example.com/form");
        row("mailto", "setTimeout(() => location.href = 'mailto:someone@example.com', 300)", "mailto:someone@example.com");
        // %D stands for the folder; local targets are named by their plain path in the status, and
        // a folder keeps its trailing slash.
        row("window.open of a page from a timer", "setTimeout(() => window.open('second.htm'), 300)", "%D/second.htm");
        row("window.open of an address from a timer", "setTimeout(() => window.open('https://example.com/pop'), 300)",
            "https://example.com/pop");
        row("a local folder", "setTimeout(() => location.href = 'sub/', 300)", "%D/sub/");
        // The download link is made and clicked by the script, not by the user.
        row("a download", "setTimeout(() => { const a = document.createElement('a'); a.href = 'data.bin';"
                          " a.download = 'x'; document.body.appendChild(a); a.click(); }, 300)",
            "%D/data.bin");
        row("a file the view does not show", "setTimeout(() => location.href = 'doc.pdf', 300)", "%D/doc.pdf");
    }

    // A page's script asks for the same things without the user's click: nothing opens, no box
    // comes up, the page stays, and the status line says what was stopped.
    void scriptsOpenNothingByThemselves()
    {
        QFETCH(QString, script);
        QFETCH(QString, address);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        MakeLinkTargets(QDir(dir.path()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("links.htm")), LinkPage(QStringLiteral("<p>a page</p><script>") + script +
                                                                  QStringLiteral("</script>"))));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("links.htm")));
        // Two yes answers are ready, so any box that came up would be answered yes; the checks
        // below then require that no box was raised and nothing was opened or handed on.
        real.desktop.yesNoAnswers = {true, true};
        QVERIFY(real.ShowActive());
        address.replace(QStringLiteral("%D"), dir.path());
        // The status "ページのスクリプトが開こうとした %1 を止めました" says that %1, which the page's script tried to
        // open, was stopped.
        QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(),
                                  QStringLiteral("ページのスクリプトが開こうとした %1 を止めました").arg(address), 30000);
        QCOMPARE(real.brow.Engine()->title(), QStringLiteral("links"));
        QCOMPARE(real.brow.LocationURL(), QStringLiteral("file:///") + dir.filePath(QStringLiteral("links.htm")));
        QCOMPARE(real.brow.Engine()->history()->count(), 1);
        QVERIFY(real.desktop.questions.empty());
        QVERIFY(real.desktop.addresses.isEmpty());
        QVERIFY(real.desktop.opened.isEmpty());
        QCOMPARE(real.window.Dir1->Path(), dir.path());
    }

    void handOffThatFailsIsSaid_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("said");
        // Each expected status is "<target> を開けませんでした。" ("could not be opened") followed by this
        // reason, that the associated program could not open it.
        const QString why = QStringLiteral("関連づけられたプログラムで開けませんでした。");
        QTest::newRow("a PDF") << "<a href='doc.pdf'>pdf</a>" << QStringLiteral("ファイル %D/doc.pdf を開けませんでした。") + why;
        QTest::newRow("a ZIP") << "<a href='a.zip'>zip</a>" << QStringLiteral("ファイル %D/a.zip を開けませんでした。") + why;
        QTest::newRow("a web address") << "<a href='https://example.com/a'>web</a>"
                                       << QStringLiteral("https://example.com/a を開けませんでした。") + why;
        QTest::newRow("a mail address") << "<a href='mailto:someone@example.com'>mail</a>"
                                        << QStringLiteral("mailto:someone@example.com を開けませんでした。") + why;
    }

    // The desktop's opener failing after it took the file or address (its exit code 4) is said,
    // with why, where the status line first said it was handed on.
    void handOffThatFailsIsSaid()
    {
        QFETCH(QString, element);
        QFETCH(QString, said);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        MakeLinkTargets(QDir(dir.path()));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("links.htm")), LinkPage(element)));
        // The opener set up here exits with code 4 and leaves a record file, which the end of the
        // test looks for to show it was really called.
        const FakeOpener opener(dir.filePath(QStringLiteral("record.txt")), 4);
        // This test uses the real desktop services with the view alone, so the failure is reported
        // by the real hand-off.
        QtDesktopServices desktop;
        WebBrowserView view(desktop);
        QString status;
        // Only the newest status text is kept, which the checks below compare.
        connect(&view, &BrowserView::StatusTextChange, [&status](const QString& text) { status = text; });
        view.Widget()->resize(400, 300);
        view.Widget()->show();
        view.Widget()->activateWindow();
        // The view must be the active window before the click, or the click may not reach the
        // page.
        QVERIFY(QTest::qWaitForWindowActive(view.Widget()));
        QVERIFY(view.Navigate(AddressOfPath(dir.filePath(QStringLiteral("links.htm")))));
        QTRY_COMPARE_WITH_TIMEOUT(status, QStringLiteral("完了"), 30000);
        // Any dialog with a button box is answered Yes, so the web and mail rows get past the
        // question and reach the opener.
        AnswerDialog<QDialog> yes([](QDialog* box) {
            if (auto* buttons = box->findChild<QDialogButtonBox*>())
                buttons->button(QDialogButtonBox::Yes)->click();
        });
        QTest::mouseClick(view.Engine()->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20));
        // The status first says the target was handed on, then must change to the failure text
        // with its reason.
        QTRY_COMPARE_WITH_TIMEOUT(status, said.replace(QStringLiteral("%D"), dir.path()), 30000);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("record.txt"))));
    }

    // A file chosen in the lists that the view does not show goes to the desktop's program for
    // it, and the page shown before stays.
    void chosenFileTheViewDoesNotShow()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        MakeLinkTargets(QDir(dir.path()));
        RemovableTemporaryDir downloads;
        QVERIFY(downloads.isValid());
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("second.htm")));
        // Engine downloads are pointed at a folder of their own, so anything written there by
        // mistake can be seen at the end.
        real.brow.Engine()->page()->profile()->setDownloadPath(downloads.path());
        // The pattern lists the .gz and .pdf files beside the page, so both can be chosen in the
        // list.
        real.window.File1->setPattern(QStringLiteral("*.gz;*.pdf;*.htm"));
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(real.window.windowTitle(), real.Caption(QStringLiteral("second")), 30000);
        for (const QString& name : {QStringLiteral("notes.txt.gz"), QStringLiteral("doc.pdf")}) {
            real.window.File1->setFileName(name);
            real.window.File1_KeyDown(13, 0);
            QTRY_COMPARE_WITH_TIMEOUT(real.window.Label1->text(),
                                      QStringLiteral("ファイル %1 を関連づけられたプログラムに渡しました").arg(dir.filePath(name)), 30000);
            // Each chosen file goes to its associated program, recorded as its path and the
            // folder.
            QCOMPARE(real.desktop.opened.last(), (QStringList{dir.filePath(name), dir.path()}));
        }
        QCOMPARE(real.desktop.opened.size(), 2);
        QCOMPARE(real.brow.Engine()->title(), QStringLiteral("second"));
        // The page shown before stays, with a single history entry, so neither file was loaded
        // into the view.
        QCOMPARE(real.brow.Engine()->history()->count(), 1);
        QVERIFY(real.brow.Visible());
        // Nothing was written where the engine keeps downloads.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A link leads the file list's choice to the file it shows, when that is in the listed folder.
    void choiceFollowsALink()
    {
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("a.htm")),
              QByteArrayLiteral("<title>a</title><a id=same href='b.htm'>b</a><a id=other href='sub/c.htm'>c</a>")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("b.htm")), QByteArrayLiteral("<title>b</title><a id=other href='sub/c.htm'>c</a>")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("sub/c.htm")), QByteArrayLiteral("<title>c</title>")));
        // The settings file beside the pages sets the extension table this test uses for the
        // lists.
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("sorvy.ini")), QByteArrayLiteral("[Extension]\r\nNumExt=0\r\nExt0=1,htm\r\n")));
        RealWindow real(dir.path(), dir.filePath(QStringLiteral("a.htm")));
        Main& window = real.window;
        QVERIFY(real.ShowActive());
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), real.Caption(QStringLiteral("a")), 30000);
        QCOMPARE(window.File1->FileName(), QStringLiteral("a.htm"));
        // Finds the link with the given id by script and clicks 2 pixels inside its top left
        // corner.
        const auto follow = [&](const char* link) {
            QPoint at;
            bool found = false;
            real.brow.Engine()->page()->runJavaScript(
                QStringLiteral("(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                               " return [r.left + 2, r.top + 2]; })()").arg(QLatin1String(link)),
                [&](const QVariant& xy) {
                    at = QPoint(xy.toList().value(0).toInt(), xy.toList().value(1).toInt());
                    found = true;
                });
            QTRY_VERIFY_WITH_TIMEOUT(found, 20000);
            QTest::mouseClick(real.brow.Engine()->focusProxy(), Qt::LeftButton, {}, at);
        };
        follow("same");
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), real.Caption(QStringLiteral("b")), 30000);
        // b.htm lies in the listed folder, so the file list's choice follows to it.
        QCOMPARE(window.File1->FileName(), QStringLiteral("b.htm"));
        follow("other");
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), real.Caption(QStringLiteral("c")), 30000);
        // c.htm lies in a subfolder, so the choice stays at b.htm and the folder list does not
        // move.
        QCOMPARE(window.File1->FileName(), QStringLiteral("b.htm"));
        QCOMPARE(window.Dir1->Path(), dir.path());
        // The choice is set by hand to a.htm first, so going back has to move it to b.htm.
        window.File1->setFileName(QStringLiteral("a.htm"));
        QVERIFY(real.brow.GoBack());
        QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), real.Caption(QStringLiteral("b")), 30000);
        // Going back to a page in the listed folder also moves the choice to that page's file.
        QCOMPARE(window.File1->FileName(), QStringLiteral("b.htm"));
    }

    void pageActionsActOnLocalFilesOnly_data()
    {
        QTest::addColumn<QString>("address");  // "@" stands for the page's folder
        QTest::addColumn<bool>("local");
        QTest::newRow("file:/// and a path") << "file://@/a b.htm" << true;
        QTest::newRow("localhost is this machine") << "file://localhost@/a b.htm" << true;
        QTest::newRow("a file on a server") << "file://server/share/a.htm" << false;
        QTest::newRow("a web address") << "http://example.com/a.htm" << false;
    }

    // The toolbar's actions read the location the engine reports: a local file gives its path,
    // anything else the beep and the not-local message.
    void pageActionsActOnLocalFilesOnly()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("a b.htm"));
        QVERIFY(WriteFile(page, QByteArrayLiteral("<title>local</title>")));
        RealWindow real(dir.path());
        QSignalSpy loaded(real.brow.Engine(), &QWebEngineView::loadFinished);
        // The address goes straight to the engine, so LocationURL has to be read from what the
        // engine reports for it.
        real.brow.Engine()->setUrl(QUrl(QString(address).replace(u'@', dir.path())));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);

        const QString location = real.brow.LocationURL();
        QCOMPARE(location.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive), local);
        // Toolbar action 4 raises one message in every case: for a local file it begins with
        // "－ファイル名－" ("file name") and the path; for anything else it is the not-local message with
        // one beep.
        real.window.cmdOpen_Click(4);
        QCOMPARE(real.desktop.messages.size(), size_t(1));
        const QString prompt = real.desktop.messages.front().prompt;
        if (local) {
            QCOMPARE(location, QStringLiteral("file:///") + page);
            QVERIFY2(prompt.startsWith(QStringLiteral("－ファイル名－ \r\n") + page + QStringLiteral("\r\n")), qPrintable(prompt));
            QCOMPARE(real.desktop.beeps, 0);
        } else {
            QCOMPARE(prompt, QStringLiteral("これはローカルのファイルでは有りません。"));
            QCOMPARE(real.desktop.beeps, 1);
        }
    }

    void failsAtOnceForAMissingFile()
    {
        FakeDesktopServices desktop;
        WebBrowserView brow(desktop);
        // The address, with four slashes, names a file that does not exist, and Navigate returns
        // false at once.
        QVERIFY(!brow.Navigate(QStringLiteral("file:////no/such/page.htm")));
        // With nothing ever loaded, back, forward and reload all return false, and the location
        // stays empty.
        QVERIFY(!brow.GoBack());
        QVERIFY(!brow.GoForward());
        QVERIFY(!brow.Refresh());
        QCOMPARE(brow.LocationURL(), QString());
    }

    void japaneseTextWithoutDeclaredCharset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        // The note names, in its own text, characters whose second Shift_JIS byte is the yen-sign
        // byte, which a decoder that splits on it would break.
        const QString note = QString::fromUtf8(
            "日本語のメモです。表示、ソフト、能力、予定表のように二バイト目が円記号になる字もあります。");
        // The page declares no charset, so the engine has to work out the encoding from the bytes
        // alone.
        const QString page = QString::fromUtf8("<html><head><title>メモ</title></head><body><p>%1</p></body></html>");
        const QString shortNote = QString::fromUtf8("買い物メモ");
        QTest::newRow("Shift_JIS text") << "sjis.txt" << Encoded("Shift_JIS", note) << note;
        QTest::newRow("Shift_JIS page") << "sjis.htm" << Encoded("Shift_JIS", page.arg(note)) << note;
        QTest::newRow("short Shift_JIS text")
            << "sjis_short.txt" << Encoded("Shift_JIS", shortNote) << shortNote;
        const QString tiny = QString::fromUtf8("予定");
        // Two-letter texts give the detector very little to go on, in both encodings.
        QTest::newRow("two-letter Shift_JIS text") << "sjis_tiny.txt" << Encoded("Shift_JIS", tiny) << tiny;
        QTest::newRow("two-letter EUC-JP text") << "euc_tiny.txt" << Encoded("EUC-JP", tiny) << tiny;
        QTest::newRow("EUC-JP text") << "euc.txt" << Encoded("EUC-JP", note) << note;
        QTest::newRow("EUC-JP page") << "euc.htm" << Encoded("EUC-JP", page.arg(note)) << note;
        QTest::newRow("short EUC-JP text")
            << "euc_short.txt" << Encoded("EUC-JP", shortNote) << shortNote;
        QTest::newRow("UTF-8 text") << "utf8.txt" << note.toUtf8() << note;
        QTest::newRow("short UTF-8 text") << "utf8_short.txt" << shortNote.toUtf8() << shortNote;
        // The UTF-8 row with a byte-order mark expects the mark to be dropped and the text shown
        // as it is.
        QTest::newRow("UTF-8 text with byte-order mark")
            << "utf8_bom.txt" << QByteArray("\xEF\xBB\xBF") + note.toUtf8() << note;
    }

    void japaneseTextWithoutDeclaredCharset()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        RemovableTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(WriteFile(dir.filePath(name), bytes));

        ShownView brow({800, 600});
        QSignalSpy loaded(brow.Engine(), &QWebEngineView::loadFinished);
        QVERIFY(brow.Navigate(QStringLiteral("file:///") + dir.filePath(name)));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        // The load must succeed, and the body text must hold the expected Japanese, which fails if
        // the wrong encoding was chosen.
        QCOMPARE(loaded.first().first().toBool(), true);
        QString shown;
        BodyText(brow.Engine(), &shown);
        QVERIFY2(shown.contains(expected), qPrintable(shown));
    }
};

// Creates the application the widgets and the engine need and runs each test slot; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWebBrowserView)
#include "tst_web_browser_view.moc"
