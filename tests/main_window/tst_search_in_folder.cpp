// Searching the folder the lists show from the main window: Ctrl+Shift+F and the two menus open
// the search window on it; a hit chosen there shows its page and finds the hit, as Ctrl+F does.

#include "fixture_files.h"
#include "file_pane/dir_list_box.h"
#include "search_window/search_window.h"
#include "source_window/find_bar.h"
#include "started_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <QTimer>
#include <QToolButton>

namespace {

// Returns null until a search window has been made as a child of the main window, so the tests can
// tell whether an action opened one.
SearchWindow* SearchWindowOf(const Env& env) { return env.main->findChild<SearchWindow*>(); }

}  // namespace

class TestSearchInFolder : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so every test gets a fresh folder with a single matching file.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("sub")));
        // The note is stored as EUC-JP, so a hit proves the search decodes text that is not UTF-8;
        // the word sits on the second line.
        QVERIFY(WriteFile(dir_->filePath(QStringLiteral("sub/note.txt")),
                          Encoded("EUC-JP", QString::fromUtf8("一\n会議の議事録です\n"))));
    }

    void opensOnTheListedFolder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("Ctrl+Shift+F") << QStringLiteral("key");
        QTest::newRow("the view's menu") << QStringLiteral("view");
        QTest::newRow("the folder list's menu") << QStringLiteral("folders");
    }
    void opensOnTheListedFolder()
    {
        QFETCH(QString, from);
        Env env(dir_->path());
        QVERIFY(Activate(env));
        // Checked first, so the window found afterwards can only have come from the action under
        // test.
        QVERIFY(!SearchWindowOf(env));
        if (from == u"key") {
            env.main->File1->setFocus();
            QTest::keyClick(env.main->File1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (from == u"view") {
            emit env.brow.FolderSearchChosen();
        } else {
            // The menu's entry, chosen as the user would once it is up.
            QTimer::singleShot(0, [] {
                QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                const QList<QAction*> entries = menu->actions();
                const auto search = std::find_if(entries.begin(), entries.end(), [](const QAction* entry) {
                    return entry->text() == u"フォルダ内を検索…";
                });
                QVERIFY(search != entries.end());
                (*search)->trigger();
                menu->close();
            });
            // The event goes to the folder list's viewport, where a mouse context-menu request
            // arrives.
            QWidget* list = env.main->Dir1->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(list, &event);
        }
        SearchWindow* window = SearchWindowOf(env);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window opens on the folder the lists show, here the fixture's root, not on the
        // subfolder that holds the note.
        QCOMPARE(window->Folder(), dir_->path());
        // Focus reaches the word box through queued events, hence the retrying comparison.
        QTRY_COMPARE(QApplication::focusWidget(), window->word);
        // Nothing of the design moved.
        QVERIFY(env.main->chkFileWin->isChecked());
        QVERIFY(env.brow.navigated.isEmpty());
    }

    void aChosenHitIsShownAndFound()
    {
        Env env(dir_->path());
        env.main->mnuSearch_Click();
        SearchWindow* window = SearchWindowOf(env);
        window->word->setText(QString::fromUtf8("議事録"));
        QTest::keyClick(window->word, Qt::Key_Return);
        // Waiting both for the single row and for the search to end keeps Return on the row from
        // racing a search still running.
        QTRY_COMPARE(window->results->model()->rowCount(), 1);
        QTRY_VERIFY(!window->Searching());
        window->results->setCurrentIndex(window->results->model()->index(0, 0));
        QTest::keyClick(window->results, Qt::Key_Return);
        const QString page = dir_->filePath(QStringLiteral("sub/note.txt"));
        QCOMPARE(env.brow.navigated, QStringList{QStringLiteral("file:///") + page});
        // Found once the page is shown, in the find bar as Ctrl+F finds.
        QVERIFY(!env.brow.calls.contains(QString::fromUtf8("Find 議事録")));
        // The fake view never finishes loading on its own, so the end of loading is signalled
        // here.
        emit env.brow.DocumentComplete();
        QCOMPARE(env.brow.calls.last(), QString::fromUtf8("Find 議事録"));
        QVERIFY(env.main->findBar_->isVisible());
        QCOMPARE(env.main->findBar_->text->text(), QString::fromUtf8("議事録"));
        // The lists stay on the folder searched.
        QCOMPARE(env.main->Dir1->Path(), dir_->path());
        // A later end of loading must not search again: the find runs once for the chosen hit.
        emit env.brow.DocumentComplete();
        QCOMPARE(env.brow.calls.count(QString::fromUtf8("Find 議事録")), 1);
    }

private:
    // Replaced by each init, which removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestSearchInFolder)
#include "tst_search_in_folder.moc"
