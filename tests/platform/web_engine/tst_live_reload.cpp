// The view shows a page anew when its files change on disk, on the real engine under a real X
// server: once for each save, however the editor saves, scrolled where it was, and never while
// the user's input would be lost.

#include "fake_desktop_services.h"
#include "fixture_files.h"
#include "platform/web_engine/live_reload.h"
#include "platform/web_engine/web_browser_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <unistd.h>

namespace {

// As most editors save: the new text in a file of its own, renamed over the old one.
void WriteByRename(const QString& path, const QByteArray& bytes)
{
    const QString fresh = path + QStringLiteral(".new~");
    QVERIFY(WriteFile(fresh, bytes));
    QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
}

// A tall page with its style sheet, which counts its loads in its title: "loaded 1", "loaded 2"...
QByteArray Page(const QString& version, const QString& more = {})
{
    return (QStringLiteral("<html><head><meta charset='utf-8'><link rel=stylesheet href='style.css'></head>"
                           "<body><p id=version>%1</p>%2<div style='height:6000px'>長いページ</div>"
                           "<script>sessionStorage.n = (+sessionStorage.n || 0) + 1;"
                           " document.title = 'loaded ' + sessionStorage.n;</script></body></html>")
                .arg(version, more))
        .toUtf8();
}

QByteArray Style(const char* color) { return QByteArray("body { color: ") + color + "; }"; }

// The system's file watches this process holds, in all its watchers.
int InotifyWatches()
{
    int watches = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) < 0 ||
            QByteArrayView(target) != "anon_inode:inotify")
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (info.open(QIODevice::ReadOnly))
            watches += int(info.readAll().count("inotify wd:"));
    }
    return watches;
}

const char kPolling[] = "このページのファイルは変更の知らせが届かないため、一定の間隔で確かめています";

QVariant Evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("no answer");
    return result;
}

// The real view alone, shown, on a page in a folder of its own.
struct Shown {
    Shown()
    {
        QVERIFY(WriteFile(dir.filePath(QStringLiteral("style.css")), Style("rgb(1, 2, 3)")));
        QVERIFY(WriteFile(Path(), Page(QStringLiteral("first"))));
        view.Widget()->resize(600, 400);
        view.Widget()->show();
    }
    QString Path() const { return dir.filePath(QStringLiteral("page.htm")); }
    // Loaded the count-th time, and done with it.
    bool Loaded(int count)
    {
        return QTest::qWaitFor([&] {
            return view.Engine()->title() == QStringLiteral("loaded %1").arg(count) && status.endsWith(u"完了");
        }, 30000);
    }
    bool Reloaded(int count)
    {
        return QTest::qWaitFor([&] {
            return view.Engine()->title() == QStringLiteral("loaded %1").arg(count) &&
                   status.startsWith(QStringLiteral("ファイルが変更されたため、再読み込みしました（"));
        }, 30000);
    }
    QVariant Evaluate(const QString& script) { return ::Evaluate(view.Engine(), script); }
    QMenu* Menu()
    {
        QWidget* page = view.Engine()->focusProxy();
        QTest::mouseClick(page, Qt::RightButton, {}, QPoint(300, 200));
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QAction* Toggle()
    {
        QMenu* menu = Menu();
        if (!menu)
            return nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("自動で再読み込み"))
                return action;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    FakeDesktopServices desktop;
    WebBrowserView view{desktop};
    QString status;
    QMetaObject::Connection follow =
        QObject::connect(&view, &BrowserView::StatusTextChange, [this](const QString& text) { status = text; });
};

}  // namespace

class TestLiveReload : public QObject {
    Q_OBJECT

private slots:
    void oneReloadForEachSaveKeepingTheScroll_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        for (const char* file : {"page", "style sheet"}) {
            for (const char* how : {"in place", "by rename", "gone, then written anew"})
                QTest::addRow("%s, %s", file, how) << file << how;
        }
    }

    void oneReloadForEachSaveKeepingTheScroll()
    {
        QFETCH(QString, file);
        QFETCH(QString, how);
        Shown shown;
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        shown.Evaluate(QStringLiteral("scrollTo(0, 1500)"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("scrollY")).toInt(), 1500, 10000);

        const bool page = file == u"page";
        const QString path = page ? shown.Path() : shown.dir.filePath(QStringLiteral("style.css"));
        const auto save = [&](const QByteArray& bytes) {
            if (how == u"in place") {
                QVERIFY(WriteFile(path, bytes));
            } else if (how == u"by rename") {
                WriteByRename(path, bytes);
            } else {
                QVERIFY(QFile::remove(path));
                QTest::qWait(400);  // a while without the file, as an editor that removes it first
                QVERIFY(WriteFile(path, bytes));
            }
        };
        const auto shows = [&](const QString& version, const QString& color) {
            QCOMPARE(shown.Evaluate(QStringLiteral("document.getElementById('version').textContent")).toString(), version);
            QCOMPARE(shown.Evaluate(QStringLiteral("getComputedStyle(document.body).color")).toString(), color);
        };

        save(page ? Page(QStringLiteral("second")) : Style("rgb(4, 5, 6)"));
        QVERIFY2(shown.Reloaded(2), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
        shows(page ? QStringLiteral("second") : QStringLiteral("first"),
              page ? QStringLiteral("rgb(1, 2, 3)") : QStringLiteral("rgb(4, 5, 6)"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("scrollY")).toInt(), 1500, 10000);

        // The file of the second save is watched as the first one was.
        save(page ? Page(QStringLiteral("third")) : Style("rgb(7, 8, 9)"));
        QVERIFY2(shown.Reloaded(3), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
        shows(page ? QStringLiteral("third") : QStringLiteral("first"),
              page ? QStringLiteral("rgb(1, 2, 3)") : QStringLiteral("rgb(7, 8, 9)"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("scrollY")).toInt(), 1500, 10000);
        // Nothing more is on its way: another reload would be waiting or under way.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view.Reloads()->Pending(), 10000);
        QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 3"));
        QCOMPARE(shown.view.Engine()->history()->count(), 1);
        QVERIFY(shown.desktop.messages.empty());
    }

    void tenReloadsKeepThePlace_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("zoom");  // steps from 100 %
        QTest::newRow("live reload at 110 %") << true << 1;
        QTest::newRow("更新 at 90 %") << false << -1;
    }

    // Reloaded again and again, the page stays where it was scrolled, to the pixel, whatever the
    // zoom.
    void tenReloadsKeepThePlace()
    {
        QFETCH(bool, live);
        QFETCH(int, zoom);
        Shown shown;
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        shown.view.Zoom(zoom);
        shown.Evaluate(QStringLiteral("scrollTo(0, 1500)"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("scrollY")).toDouble(), 1500.0, 10000);
        for (int count = 2; count <= 11; ++count) {
            if (live) {
                QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("save %1").arg(count))));
                QVERIFY2(shown.Reloaded(count), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
            } else {
                QVERIFY(shown.view.Refresh());
                QVERIFY(shown.Loaded(count));
            }
            QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("scrollY")).toDouble(), 1500.0, 5000);
        }
    }

    // An editor that writes a file in fifty pieces, or a tool that rewrites it fifty times in a
    // row: one reload, two at most, and the last text shown.
    void burstOfWrites()
    {
        Shown shown;
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        for (int i = 1; i <= 50; ++i) {
            QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("write %1").arg(i))));
            QTest::qWait(2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("document.getElementById('version').textContent")).toString(),
                                  QStringLiteral("write 50"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view.Reloads()->Pending(), 10000);
        const int reloads = shown.view.Engine()->title().mid(7).toInt() - 1;
        QVERIFY2(reloads == 1 || reloads == 2, qPrintable(shown.view.Engine()->title()));
    }

    // A log being written all the time is shown anew at most about once a second, and shows all
    // of itself once the writing stops.
    void fileChangingAllTheTime()
    {
        Shown shown;
        const QString log = shown.dir.filePath(QStringLiteral("build.log"));
        QVERIFY(WriteFile(log, "start\n"));
        QSignalSpy loads(shown.view.Engine(), &QWebEngineView::loadFinished);
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + log));
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, 30000);
        loads.clear();

        QFile file(log);
        QVERIFY(file.open(QIODevice::Append));
        int line = 0;
        QTimer writer;
        connect(&writer, &QTimer::timeout, this, [&] {
            file.write(QStringLiteral("line %1\n").arg(++line).toUtf8());
            file.flush();
        });
        QElapsedTimer writing;
        writing.start();
        writer.start(10);
        QTest::qWait(4000);
        writer.stop();
        const qint64 seconds = (writing.elapsed() + 999) / 1000;
        const qsizetype reloads = loads.size();
        QVERIFY2(reloads >= 1 && reloads <= seconds + 1, qPrintable(QStringLiteral("%1 reloads in %2 s").arg(reloads).arg(seconds)));
        const QString last = QStringLiteral("line %1").arg(line);
        QTRY_VERIFY_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("document.body.innerText")).toString().contains(last), 30000);
    }

    // Off in the menu, nothing reloads, until it is on again; the status line says which.
    void toggleInTheMenu()
    {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.Widget()));
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        QAction* toggle = shown.Toggle();
        QVERIFY(toggle);
        QVERIFY(toggle->isCheckable());
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        QApplication::activePopupWidget()->close();
        QCOMPARE(shown.status, QStringLiteral("ファイルが変更されても、自動では再読み込みしません"));
        QVERIFY(!shown.view.Reloads()->Enabled());
        QCOMPARE(shown.view.Reloads()->Watched(), QStringList());

        // Missed while off, and made up for when it is on again: the page shown was stale.
        WriteByRename(shown.Path(), Page(QStringLiteral("second")));
        QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 1"));
        const auto turn = [&shown](bool on) {
            QAction* toggle = shown.Toggle();
            QVERIFY(toggle);
            QCOMPARE(toggle->isChecked(), !on);
            toggle->trigger();
            QApplication::activePopupWidget()->close();
            QCOMPARE(shown.view.Reloads()->Enabled(), on);
        };
        turn(true);
        QVERIFY(shown.Reloaded(2));
        QCOMPARE(shown.Evaluate(QStringLiteral("document.getElementById('version').textContent")).toString(),
                 QStringLiteral("second"));
        WriteByRename(shown.Path(), Page(QStringLiteral("third")));
        QVERIFY(shown.Reloaded(3));
        QCOMPARE(shown.Evaluate(QStringLiteral("document.getElementById('version').textContent")).toString(),
                 QStringLiteral("third"));

        // Off and on again with nothing changed meanwhile: nothing to show anew.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view.Reloads()->Pending(), 10000);
        turn(false);
        turn(true);
        QCOMPARE(shown.status, QStringLiteral("ファイルが変更されたら、自動で再読み込みします"));
        QVERIFY(!shown.view.Reloads()->Pending());
        QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 3"));
    }

    void inputNotSentYet_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");     // what the user types into it
        QTest::addColumn<QString>("script");    // what the page's own script puts there
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("text typed") << "<input id=field>" << "memo" << "" << false;
        QTest::newRow("text area typed") << "<textarea id=field></textarea>" << "下書き" << "" << false;
        QTest::newRow("text typed and taken back") << "<input id=field value=x>" << "\b" "x" << "" << true;
        QTest::newRow("filled by the page itself") << "<input id=field>" << "" << "field.value = 'auto'" << true;
    }

    // What the user typed and has not sent is never lost to a reload: the page stays, and the
    // status line says why.
    void inputNotSentYet()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, script);
        QFETCH(bool, reloaded);
        Shown shown;
        const QString more = field + QStringLiteral("<script>%1</script>").arg(script);
        QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("first"), more)));
        QVERIFY(QTest::qWaitForWindowExposed(shown.view.Widget()));
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        if (!typed.isEmpty()) {
            shown.view.Widget()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown.view.Widget()));
            shown.Evaluate(QStringLiteral("document.getElementById('field').focus(); "
                                          "document.getElementById('field').select && document.getElementById('field').select()"));
            QWidget* page = shown.view.Engine()->focusProxy();
            page->setFocus();
            const QString expected = typed.startsWith(u'\b') ? typed.mid(1) : typed;
            if (typed.startsWith(u'\b')) {
                QTest::keyClick(page, Qt::Key_End);
                QTest::keyClick(page, Qt::Key_Backspace);
                QTest::keyClicks(page, typed.mid(1));
            } else {
                // Text beyond the keyboard's letters comes as the input method gives it.
                QInputMethodEvent commit;
                commit.setCommitString(typed);
                QApplication::sendEvent(page, &commit);
            }
            QTRY_COMPARE_WITH_TIMEOUT(shown.Evaluate(QStringLiteral("document.getElementById('field').value")).toString(),
                                      expected, 10000);
        }

        QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("second"), more)));
        if (reloaded) {
            QVERIFY(shown.Reloaded(2));
            return;
        }
        const QString kept = QStringLiteral("ファイルが変更されましたが、ページに入力中の内容があるため、"
                                            "再読み込みしませんでした");
        QTRY_COMPARE_WITH_TIMEOUT(shown.status, kept, 30000);
        QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 1"));
        QCOMPARE(shown.Evaluate(QStringLiteral("document.getElementById('field').value")).toString(), typed);
        // The next saves, by rename, are seen too: the new file of each is watched in turn.
        for (const QString& version : {QStringLiteral("third"), QStringLiteral("fourth")}) {
            shown.status.clear();
            WriteByRename(shown.Path(), Page(version, more));
            QTRY_COMPARE_WITH_TIMEOUT(shown.status, kept, 30000);
            QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 1"));
        }
    }

    void completeSaveReloadsAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("byRename");
        for (const char* file : {"page", "style sheet"}) {
            QTest::addRow("%s, in place", file) << file << false;
            QTest::addRow("%s, by rename", file) << file << true;
        }
    }

    // A save whose writer is done is shown without waiting for the files to be still: with that
    // wait made longer than the test may take, the reload still comes.
    void completeSaveReloadsAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(bool, byRename);
        Shown shown;
        shown.view.Reloads()->setStillness(600000, 600000);
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        const bool page = file == u"page";
        const QString path = page ? shown.Path() : shown.dir.filePath(QStringLiteral("style.css"));
        const QByteArray bytes = page ? Page(QStringLiteral("second")) : Style("rgb(4, 5, 6)");
        if (byRename)
            WriteByRename(path, bytes);
        else
            QVERIFY(WriteFile(path, bytes));
        QVERIFY2(shown.Reloaded(2), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
        QCOMPARE(shown.Evaluate(page ? QStringLiteral("document.getElementById('version').textContent")
                                     : QStringLiteral("getComputedStyle(document.body).color"))
                     .toString(),
                 page ? QStringLiteral("second") : QStringLiteral("rgb(4, 5, 6)"));
    }

    void pollsWhereTheSystemTellsNothing_data()
    {
        QTest::addColumn<bool>("reports");  // the file system tells of changes
        QTest::addColumn<int>("watches");   // the system's watches granted, or -1 as many as asked
        QTest::newRow("a file system that reports no changes") << false << -1;
        QTest::newRow("the user's watches used up") << true << 0;
    }

    // Where the system tells nothing of changes, the page's files are polled: saves are shown all
    // the same, the status line says so once, and nothing is polled while reload is off.
    void pollsWhereTheSystemTellsNothing()
    {
        QFETCH(bool, reports);
        QFETCH(int, watches);
        Shown shown;
        FileWatch& files = shown.view.Reloads()->Files();
        files.setReports([reports](const QByteArray&) { return reports; });
        files.setMostWatches(watches);
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QTRY_COMPARE_WITH_TIMEOUT(shown.status, QString::fromUtf8(kPolling), 30000);
        QCOMPARE(shown.view.Engine()->title(), QStringLiteral("loaded 1"));
        const QString sheet = shown.dir.filePath(QStringLiteral("style.css"));
        const QStringList polled = files.Polled();
        QCOMPARE(QSet<QString>(polled.cbegin(), polled.cend()), (QSet<QString>{shown.Path(), sheet}));
        QCOMPARE(files.Watches(), 0);

        QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("second"))));
        QVERIFY2(shown.Reloaded(2), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
        WriteByRename(sheet, Style("rgb(4, 5, 6)"));
        QVERIFY2(shown.Reloaded(3), qPrintable(shown.view.Engine()->title() + u' ' + shown.status));
        QCOMPARE(shown.Evaluate(QStringLiteral("getComputedStyle(document.body).color")).toString(),
                 QStringLiteral("rgb(4, 5, 6)"));

        shown.view.Reloads()->setEnabled(false);
        QCOMPARE(files.Polled(), QStringList());
        shown.view.Reloads()->setEnabled(true);
        QCOMPARE(shown.status, QString::fromUtf8(kPolling));
        QVERIFY(!files.Polled().isEmpty());
    }

    // Leaving a page gives back the watches of its folders, however long the browsing; closing
    // the view gives back all.
    void watchesGivenBack()
    {
        const int before = InotifyWatches();
        QTemporaryDir elsewhere;
        const QString other = elsewhere.filePath(QStringLiteral("other.htm"));
        QVERIFY(WriteFile(other, "<title>other</title><p>other page"));
        {
            Shown shown;
            QVERIFY(QDir(shown.dir.path()).mkdir(QStringLiteral("sub")));
            QVERIFY(WriteFile(shown.dir.filePath(QStringLiteral("sub/more.css")), Style("rgb(1, 1, 1)")));
            QVERIFY(WriteFile(shown.Path(), Page(QStringLiteral("first"), QStringLiteral("<link rel=stylesheet href='sub/more.css'>"))));
            int onOther = -1;
            for (int round = 1; round <= 5; ++round) {
                QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
                QVERIFY(shown.Loaded(round));
                const int onPage = InotifyWatches();
                QVERIFY2(onPage >= before + 2, qPrintable(QStringLiteral("%1 watches, %2 before").arg(onPage).arg(before)));
                QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + other));
                QTRY_COMPARE_WITH_TIMEOUT(shown.view.Engine()->title(), QStringLiteral("other"), 30000);
                QTRY_VERIFY_WITH_TIMEOUT(!shown.view.Reloads()->Watched().contains(shown.Path()), 10000);
                // The page's two folders given back for the other's one, and no more each round.
                QCOMPARE(InotifyWatches(), onPage - 1);
                if (onOther < 0)
                    onOther = InotifyWatches();
                QCOMPARE(InotifyWatches(), onOther);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(InotifyWatches(), before, 10000);
    }

    // A page shown again from the history takes its style sheet from the engine's memory and asks
    // for no file; a change of that style sheet reloads it all the same.
    void pageShownAgainFromTheHistory()
    {
        Shown shown;
        const QString other = shown.dir.filePath(QStringLiteral("other.htm"));
        QVERIFY(WriteFile(other, "<link rel=stylesheet href='style.css'><title>other</title><p>other page</p>"));
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + shown.Path()));
        QVERIFY(shown.Loaded(1));
        QVERIFY(shown.view.Navigate(QStringLiteral("file:///") + other));
        QTRY_COMPARE_WITH_TIMEOUT(shown.view.Engine()->title(), QStringLiteral("other"), 30000);
        QVERIFY(shown.view.GoBack());
        QVERIFY(shown.Loaded(2));

        WriteByRename(shown.dir.filePath(QStringLiteral("style.css")), Style("rgb(7, 8, 9)"));
        QVERIFY(shown.Reloaded(3));
        QCOMPARE(shown.Evaluate(QStringLiteral("getComputedStyle(document.body).color")).toString(),
                 QStringLiteral("rgb(7, 8, 9)"));
    }
};

QTEST_MAIN(TestLiveReload)
#include "tst_live_reload.moc"
