// A generated site walked as a reader walks it, on the real view: every form of local link, each
// followed by a click, then 更新, 一つ前へ, 一つ後ろへ and a save of its page, each of which must
// come back to the same address and the same place on the page, with the caption and the status
// line saying so.

#include "fixture_files.h"
#include "platform/web_engine/live_reload.h"
#include "real_window.h"
#include "temporary_folder.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>

namespace {

// A tall page: its anchors lie far below the top, so that a jump to one moves the page.
QByteArray Tall(const QString& title, const QString& body, const QString& anchors)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%1</title><style>"
                           "body { margin: 0 } a { display: block; height: 24px }</style></head><body>%2"
                           "<div style='height: 3000px'></div>%3<div style='height: 3000px'></div></body></html>")
                .arg(title, body, anchors))
        .toUtf8();
}

QString Link(const QString& id, const QString& href, const QString& more = {})
{
    return QStringLiteral("<a id='%1' href='%2'%3>%1</a>").arg(id, href, more);
}

// The site: pages in the folder, one below it, one with a Japanese name and a blank, one that
// sets a base, and a frameset.
void MakeSite(const QDir& site)
{
    QVERIFY(site.mkpath(QStringLiteral("sub")));
    const QString links = Link(QStringLiteral("relative"), QStringLiteral("two.htm")) +
                          Link(QStringLiteral("subfolder"), QStringLiteral("sub/three.htm")) +
                          Link(QStringLiteral("same"), QStringLiteral("#end")) +
                          Link(QStringLiteral("other"), QStringLiteral("two.htm#sec")) +
                          Link(QStringLiteral("query"), QStringLiteral("two.htm?q=1")) +
                          Link(QStringLiteral("queryfragment"), QStringLiteral("two.htm?q=1&amp;r=%E3%81%82#sec")) +
                          Link(QStringLiteral("japanese"), QStringLiteral("日本語 ページ.htm#節")) +
                          Link(QStringLiteral("encoded"), QStringLiteral("%E6%97%A5%E6%9C%AC%E8%AA%9E%20%E3%83%9A%E3%83%BC"
                                                                         "%E3%82%B8.htm#%E7%AF%80")) +
                          Link(QStringLiteral("up"), QStringLiteral("sub/../two.htm#sec")) +
                          Link(QStringLiteral("blank"), QStringLiteral("two.htm#sec"), QStringLiteral(" target='_blank'"));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("index.htm")),
                      Tall(QStringLiteral("目次"), links, QStringLiteral("<p id='end'>end</p>"))));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("two.htm")), Tall(QStringLiteral("二"), {}, QStringLiteral("<p id='sec'>sec</p>"))));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("sub/three.htm")),
                      Tall(QStringLiteral("三"), Link(QStringLiteral("parent"), QStringLiteral("../index.htm#end")),
                           QStringLiteral("<p id='part'>part</p>"))));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("日本語 ページ.htm")),
                      Tall(QStringLiteral("日本語"), {}, QStringLiteral("<p id='節'>節</p>"))));
    QVERIFY(WriteFile(site.filePath(QStringLiteral("based.htm")),
                      Tall(QStringLiteral("基底"), QStringLiteral("<base href='sub/'>") +
                                                      Link(QStringLiteral("based"), QStringLiteral("three.htm#part")), {})));
}

// Where a reader sees the view: its address as the windows read it with the query and fragment
// the engine shows, the title, and how far the page is scrolled.
struct Place {
    QString location;
    QString query;
    QString fragment;
    QString title;
    bool far = false;  // scrolled down to an anchor
};

class Walk {
public:
    explicit Walk(RealWindow& real) : real_(real) {}

    // The result of a script of the page's top frame, in the program's world.
    QVariant Run(const QString& script)
    {
        QVariant result;
        bool done = false;
        real_.brow.Engine()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            qWarning("the page did not answer: %s", qPrintable(script));
        return result;
    }

    // Clicks the link of the top frame whose id is given, as a user does: onto it, then a click.
    bool Click(const QString& id)
    {
        const QVariantList at = Run(QStringLiteral("(() => { const e = document.getElementById('%1'); if (!e) return [];"
                                                   " e.scrollIntoView(); const r = e.getBoundingClientRect();"
                                                   " return [r.left + 5, r.top + 5]; })()")
                                        .arg(id))
                                    .toList();
        if (at.size() != 2)
            return false;
        ClickAt(QPoint(at[0].toInt(), at[1].toInt()));
        return true;
    }

    // A click on the page, and the pointer away again, so that the status line no longer shows
    // the link it was on.
    void ClickAt(QPoint at)
    {
        real_.ClickPage(at);
        QWidget* page = real_.brow.Engine()->focusProxy();
        const QPointF away(700, 500);
        QMouseEvent move(QEvent::MouseMove, away, page->mapToGlobal(away), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &move);
    }

    Place Now()
    {
        const QUrl url = real_.brow.Engine()->url();
        return {real_.brow.LocationURL(), url.query(QUrl::FullyDecoded), url.fragment(QUrl::FullyDecoded),
                real_.brow.Engine()->title(), Run(QStringLiteral("scrollY")).toInt() > 1000};
    }

    // Waits until the view is at place, settled; false, with what it showed, when it never is.
    // The status line is 完了, or begins with status when one is given.
    bool Reached(const Place& place, const char* step, const QString& status = {})
    {
        const QString caption = real_.Caption(place.title);
        const auto at = [&] {
            const Place now = Now();
            return now.location == place.location && now.query == place.query && now.fragment == place.fragment &&
                   now.far == place.far && real_.window.windowTitle() == caption &&
                   (status.isEmpty() ? real_.window.Label1->text() == u"完了"
                                     : real_.window.Label1->text().startsWith(status));
        };
        if (QTest::qWaitFor(at, 30000))
            return true;
        const Place now = Now();
        qWarning("%s: at %s ?%s #%s \"%s\" %s, status \"%s\", caption \"%s\"", step, qPrintable(now.location),
                 qPrintable(now.query), qPrintable(now.fragment), qPrintable(now.title), now.far ? "far" : "top",
                 qPrintable(real_.window.Label1->text()), qPrintable(real_.window.windowTitle()));
        return false;
    }

private:
    RealWindow& real_;
};

}  // namespace

class TestLinkWalk : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(MakeSiteFolder(dir_, site_));
        MakeSite(site_);
    }

    void everyLinkFormComesBack_data()
    {
        QTest::addColumn<QString>("start");  // the page the link is on
        QTest::addColumn<QString>("link");   // its id
        QTest::addColumn<QString>("file");   // where it leads
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("title");
        const QString index = QStringLiteral("index.htm");
        QTest::newRow("relative") << index << "relative" << "two.htm" << "" << "" << "二";
        QTest::newRow("into a subfolder") << index << "subfolder" << "sub/three.htm" << "" << "" << "三";
        QTest::newRow("up to the folder above, to an anchor")
            << "sub/three.htm" << "parent" << "index.htm" << "" << "end" << "目次";
        QTest::newRow("an anchor on the same page") << index << "same" << "index.htm" << "" << "end" << "目次";
        QTest::newRow("an anchor on another page") << index << "other" << "two.htm" << "" << "sec" << "二";
        QTest::newRow("a query") << index << "query" << "two.htm" << "q=1" << "" << "二";
        QTest::newRow("a query and an anchor") << index << "queryfragment" << "two.htm" << "q=1&r=あ" << "sec" << "二";
        QTest::newRow("a Japanese name and anchor") << index << "japanese" << "日本語 ページ.htm" << "" << "節" << "日本語";
        QTest::newRow("the same, percent-encoded") << index << "encoded" << "日本語 ページ.htm" << "" << "節" << "日本語";
        QTest::newRow("through a folder and back") << index << "up" << "two.htm" << "" << "sec" << "二";
        QTest::newRow("against the page's base") << "based.htm" << "based" << "sub/three.htm" << "" << "part" << "三";
        QTest::newRow("to a new window, which is this one") << index << "blank" << "two.htm" << "" << "sec" << "二";
    }
    // Each form of link, then every way back to it: the same address, the same place.
    void everyLinkFormComesBack()
    {
        QFETCH(QString, start);
        QFETCH(QString, link);
        QFETCH(QString, file);
        QFETCH(QString, query);
        QFETCH(QString, fragment);
        QFETCH(QString, title);
        RealWindow real(site_.path(), site_.filePath(start));
        QVERIFY(real.ShowActive());
        Walk walk(real);
        const QString startTitle = start == u"index.htm" ? QStringLiteral("目次") : start == u"based.htm" ? QStringLiteral("基底") : QStringLiteral("三");
        const Place from{QStringLiteral("file:///") + site_.filePath(start), {}, {}, startTitle, false};
        QVERIFY(walk.Reached(from, "shown"));
        const Place to{QStringLiteral("file:///") + site_.filePath(file), query, fragment, title, !fragment.isEmpty()};

        QVERIFY(walk.Click(link));
        QVERIFY(walk.Reached(to, "followed"));
        real.window.cmdBrowse_Click(2);
        QVERIFY(walk.Reached(to, "更新"));
        QTest::keyClick(real.brow.Engine()->focusProxy(), Qt::Key_F5);
        QVERIFY(walk.Reached(to, "F5"));
        real.window.cmdBrowse_Click(0);
        // Back from an anchor of the same page is the page where it was before the jump.
        QVERIFY(walk.Reached(link == u"same" ? Place{from.location, {}, {}, from.title, false} : from, "一つ前へ"));
        real.window.cmdBrowse_Click(1);
        QVERIFY(walk.Reached(to, "一つ後ろへ"));
        // Saved in an editor: shown anew, where it was.
        const QString path = site_.filePath(file);
        QVERIFY(WriteFile(path, ReadFile(path) + "<!-- saved -->"));
        QVERIFY(walk.Reached(to, "saved", QStringLiteral("ファイルが変更されたため、再読み込みしました")));
    }

    void framesTargetEachOther_data()
    {
        QTest::addColumn<bool>("home");  // the site kept in the home folder, where a page reads nothing
        QTest::addColumn<QString>("link");  // in the menu frame, or beside the inner frame
        QTest::addColumn<QString>("shown");  // what the frame named by the link then shows
        QTest::newRow("a menu frame's link, in a folder of its own") << false << "frames.htm" << "three.htm#part";
        QTest::newRow("a menu frame's link, in the home folder") << true << "frames.htm" << "three.htm#part";
        QTest::newRow("a link to an inner frame, in the home folder") << true << "inner.htm" << "two.htm#sec";
    }
    // A frame's link that names another frame shows its page there, wherever the site is kept;
    // 一つ前へ returns the frame to what it showed.
    void framesTargetEachOther()
    {
        QFETCH(bool, home);
        QFETCH(QString, link);
        QFETCH(QString, shown);
        const QByteArray oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        if (home)
            qputenv("HOME", QFile::encodeName(site_.path()));
        // Each page tells the page above it what it shows; the frameset puts that in its title.
        const QByteArray tell = "<script>if (parent !== window) parent.postMessage("
                                "decodeURIComponent(location.pathname.split('/').pop()) + location.hash, '*');</script>";
        const QByteArray listen = "<script>addEventListener('message', e => { document.title = 'shows ' + e.data; });</script>";
        for (const char* page : {"two.htm", "sub/three.htm"})
            QVERIFY(WriteFile(site_.filePath(QLatin1String(page)), ReadFile(site_.filePath(QLatin1String(page))) + tell));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("menu.htm")),
                          "<meta charset=utf-8><style>body { margin: 0 } a { display: block; height: 60px }</style>"
                          "<a id=m target=main href='sub/three.htm#part'>three</a>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("frames.htm")),
                          "<html><head><meta charset=utf-8><title>frames</title>" + listen +
                              "</head><frameset cols='200,*'><frame name=menu src=menu.htm><frame name=main src=two.htm>"
                              "</frameset></html>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("inner.htm")),
                          "<meta charset=utf-8><title>inner</title>" + listen +
                              "<style>body { margin: 0 } a { display: block; height: 60px }</style>"
                              "<a id=m target=box href='two.htm#sec'>two</a><iframe name=box src=sub/three.htm></iframe>"));
        RealWindow real(site_.path(), site_.filePath(link));
        QVERIFY(real.ShowActive());
        Walk walk(real);
        const QString first = link == u"frames.htm" ? QStringLiteral("shows two.htm") : QStringLiteral("shows three.htm");
        QVERIFY2(QTest::qWaitFor([&] { return real.brow.Engine()->title() == first && real.window.Label1->text() == u"完了"; }, 30000),
                 qPrintable(real.brow.Engine()->title()));
        // Where the page reads nothing, not even what its own frames show.
        QCOMPARE(walk.Run(QStringLiteral("(() => { try { return !!frames[0].document.body; } catch (e) { return false; } })()"))
                     .toBool(),
                 !home);
        walk.ClickAt(QPoint(20, 20));
        const QString location = QStringLiteral("file:///") + site_.filePath(link);
        QVERIFY2(QTest::qWaitFor([&] { return real.brow.Engine()->title() == QStringLiteral("shows ") + shown; }, 30000),
                 qPrintable(real.brow.Engine()->title()));
        // The frameset stays where it was; back and forward move its frame.
        QCOMPARE(real.brow.LocationURL(), location);
        const auto shows = [&](const QString& what) {
            return QTest::qWaitFor([&] { return real.brow.Engine()->title() == what && real.window.Label1->text() == u"完了"; },
                                   30000);
        };
        real.window.cmdBrowse_Click(0);
        QVERIFY2(shows(first), qPrintable(real.brow.Engine()->title() + u' ' + real.window.Label1->text()));
        real.window.cmdBrowse_Click(1);
        QVERIFY2(shows(QStringLiteral("shows ") + shown), qPrintable(real.brow.Engine()->title()));
        QCOMPARE(real.brow.LocationURL(), location);
        // 更新 reads the frameset anew and shows its frames as it names them, as the engine does.
        real.window.cmdBrowse_Click(2);
        QVERIFY2(shows(first), qPrintable(real.brow.Engine()->title() + u' ' + real.window.Label1->text()));
        QCOMPARE(real.brow.LocationURL(), location);
    }

    // 更新 shows every file of the page as it is on the disk now, frames and style sheets too.
    void refreshReadsEveryFileAnew()
    {
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("style.css")), "p { color: rgb(1, 2, 3) }"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("framed.htm")), "<p>framed 1</p>"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("styled.htm")),
                          "<meta charset=utf-8><title>styled</title><link rel=stylesheet href=style.css><p id=p>text</p>"
                          "<iframe id=f src=framed.htm></iframe>"));
        RealWindow real(site_.path(), site_.filePath(QStringLiteral("styled.htm")));
        QVERIFY(real.ShowActive());
        Walk walk(real);
        const QString look = QStringLiteral("(() => { const f = document.getElementById('f').contentDocument;"
                                            " return getComputedStyle(document.getElementById('p')).color + ' '"
                                            " + (f && f.body ? f.body.innerText : ''); })()");
        QVERIFY(QTest::qWaitFor([&] { return walk.Run(look).toString() == u"rgb(1, 2, 3) framed 1"; }, 30000));
        // Saved behind the live reload's back: it is off.
        real.brow.Reloads()->setEnabled(false);
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("style.css")), "p { color: rgb(4, 5, 6) }"));
        QVERIFY(WriteFile(site_.filePath(QStringLiteral("framed.htm")), "<p>framed 2</p>"));
        real.window.cmdBrowse_Click(2);
        QVERIFY2(QTest::qWaitFor([&] { return walk.Run(look).toString() == u"rgb(4, 5, 6) framed 2"; }, 30000),
                 qPrintable(walk.Run(look).toString()));
    }

private:
    std::unique_ptr<RemovableTemporaryDir> dir_;
    QDir site_;
};

QTEST_MAIN(TestLinkWalk)
#include "tst_link_walk.moc"
