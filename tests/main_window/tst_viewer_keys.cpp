// The keys a viewer's users reach for, beside the designed ones, on the real window with a fake
// browser view: back and forward, the find bar, the zoom; F1, F2 and Enter stay as they are.

#include "source_window/find_bar.h"
#include "started_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A folder with one page, where the window starts.
struct Folder {
    // The QTemporaryDir member is built before this body runs, so its path is ready here. The
    // folder and the empty a.txt inside it are removed when the Folder is destroyed, so each test
    // keeps its Folder alive for as long as its Env uses the path.
    Folder()
    {
        QFile page(dir.filePath(QStringLiteral("a.txt")));
        // Opening for writing is what creates the empty file. The QFile closes it when page goes
        // out of scope at the end of the constructor.
        Q_UNUSED(page.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

}  // namespace

class TestViewerKeys : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a key, its modifiers as an int, and the one call the fake browser must
    // record. The modifiers are kept as an int so that flags can be joined with |, as the keypad
    // row does.
    void historyAndZoomKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("call");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << "GoBack";
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << "GoForward";
        QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << ctrl << "Zoom 1";
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "Zoom 1";
        // Keypad plus also carries KeypadModifier beside Control. The row still expects "Zoom 1",
        // so the keypad flag must not stop the shortcut from matching.
        QTest::newRow("Ctrl+plus on the keypad") << int(Qt::Key_Plus) << (ctrl | int(Qt::KeypadModifier)) << "Zoom 1";
        QTest::newRow("Ctrl+minus") << int(Qt::Key_Minus) << ctrl << "Zoom -1";
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << "Zoom 0";
    }

    // Every row is pressed twice, first with the focus in File1 and then in the browser view. The
    // key must give the same single call from either place.
    void historyAndZoomKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, call);
        Folder folder;
        Env env(folder.dir.path());
        QVERIFY(Activate(env));
        // The static_cast gives the initializer list one element type, QWidget*, for both widgets.
        for (QWidget* from : {static_cast<QWidget*>(env.main->File1), env.brow.Widget()}) {
            // The calls are cleared on each pass, so the comparison below sees only what this one
            // key press caused.
            env.brow.calls.clear();
            // StrongFocus lets setFocus take hold on a widget that might not accept focus
            // otherwise.
            from->setFocusPolicy(Qt::StrongFocus);
            from->setFocus();
            QTest::keyClick(from, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // The list must hold exactly one entry. A shortcut that fired twice, or a key that
            // also reached another handler, would fail here.
            QCOMPARE(env.brow.calls, QStringList{call});
        }
        // Nothing of the design moved.
        QVERIFY(env.main->chkFileWin->isChecked());
        // An empty help list shows that F1 was not set off. An empty navigated list shows that no
        // Enter-style navigation happened.
        QVERIFY(env.desktop.help.isEmpty());
        QVERIFY(env.brow.navigated.isEmpty());
    }

    // Ctrl+F opens the bar and gives it the focus. Typing searches after a pause. Return,
    // Shift+Return and the next button search again, and a failed search shows the bar's label.
    // Escape closes the bar and hands the focus back to the view.
    void findBar()
    {
        Folder folder;
        Env env(folder.dir.path());
        QVERIFY(Activate(env));
        // The fake view searches only in this text, so "wor" is found and "worx" is not.
        env.brow.findable = QStringLiteral("hello world");
        FindBar* bar = env.main->findBar_;
        QVERIFY(bar->isHidden());
        env.main->File1->setFocus();
        QTest::keyClick(env.main->File1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), bar->text);
        // It stands over the bottom of the view.
        const QRect view = env.brow.Widget()->geometry();
        // The bar's rectangle must lie wholly inside the view's rectangle, as both geometries give
        // them.
        QVERIFY(view.contains(bar->geometry()));

        env.brow.calls.clear();
        QTest::keyClicks(bar->text, "wor");
        // Searched once typing pauses, not a letter at a time.
        QTRY_COMPARE(env.brow.calls, QStringList{QStringLiteral("Find wor")});
        // findChild returns the first QLabel under the bar. It stays hidden while the text is
        // found.
        QVERIFY(bar->findChild<QLabel*>()->isHidden());
        QTest::keyClick(bar->text, Qt::Key_Return);
        // Only the last call is compared, so the earlier "Find wor" in the list does not matter.
        QCOMPARE(env.brow.calls.last(), QStringLiteral("Find wor"));
        QTest::keyClick(bar->text, Qt::Key_Return, Qt::ShiftModifier);
        // Shift+Return searches the same text backwards, which the fake records with "back".
        QCOMPARE(env.brow.calls.last(), QStringLiteral("Find back wor"));
        QTest::mouseClick(bar->next, Qt::LeftButton);
        // The next button searches forwards, exactly as Return does.
        QCOMPARE(env.brow.calls.last(), QStringLiteral("Find wor"));
        QTest::keyClick(bar->text, Qt::Key_X);
        // The added letter searches again only after the pause, so this waits as the first search
        // did.
        QTRY_COMPARE(env.brow.calls.last(), QStringLiteral("Find worx"));
        // "worx" is not in the findable text, so the label must now be shown.
        QVERIFY(bar->findChild<QLabel*>()->isVisible());  // "見つかりません"
        QCOMPARE(bar->findChild<QLabel*>()->text(), QStringLiteral("見つかりません"));

        // F1 and F2 from the bar act as from anywhere in the window.
        QTest::keyClick(bar->text, Qt::Key_F1);
        // Exactly one help request shows that F1 pressed in the bar's text reached the desktop
        // once.
        QCOMPARE(env.desktop.help.size(), 1);

        QTest::keyClick(bar->text, Qt::Key_Escape);
        QVERIFY(bar->isHidden());
        // Closing the bar records one last call, "Find " followed by an empty text.
        QCOMPARE(env.brow.calls.last(), QStringLiteral("Find "));
        // After Escape the focus goes to the view, not back to File1 where Ctrl+F was pressed.
        QCOMPARE(QApplication::focusWidget(), env.brow.Widget());
    }

    // With the find bar open, F2 still toggles chkFileWin. Enter in File1 still navigates to the
    // file named there.
    void designedKeysUnchanged()
    {
        Folder folder;
        Env env(folder.dir.path());
        QVERIFY(Activate(env));
        QTest::keyClick(env.main->File1, Qt::Key_F, Qt::ControlModifier);  // the find bar open
        // After Ctrl+F the focus widget is the bar's text, so F2 is pressed from inside the bar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // The first F2 clears the check box, which starts out checked as the first test also
        // shows. The second F2 sets it again.
        QVERIFY(!env.main->chkFileWin->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(env.main->chkFileWin->isChecked());
        env.main->File1->setFileName(QStringLiteral("a.txt"));
        env.main->File1->setFocus();
        QTest::keyClick(env.main->File1, Qt::Key_Return);
        QCOMPARE(env.brow.navigated, QStringList{QStringLiteral("file:///") + folder.dir.filePath(QStringLiteral("a.txt"))});
    }
};

QTEST_MAIN(TestViewerKeys)
#include "tst_viewer_keys.moc"
