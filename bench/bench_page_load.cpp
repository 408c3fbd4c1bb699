// The load of a page made of 200 local files (80 pictures, 60 style sheets, 60 scripts) in the
// real view, timed from the address given until the window has handled the load's end (a timer
// posted behind the engine's "loaded" runs): what watching a page's files for changes adds to
// showing it. Each round shows a small page first, so that every timed load is a navigation to
// the big page, as a click in the file list is.
//
//   xvfb-run -a build/bench/bench_page_load [ROUNDS]
//     ROUNDS defaults to 30. Where the view watches its pages' files, each round loads the page
//     with the watching on and with it off, in turns, so that the machine's drift falls on both.
//     Built from a tree whose view watches nothing, it loads the page once a round. Where it
//     watches, it then times ROUNDS saves of each kind, from the save until the page is shown
//     anew: the page's own file and one of its style sheets, written in place and by rename.

#include "view_loads.h"
#include "platform/browser/local_address.h"
#include "platform/web_engine/web_browser_view.h"

#if __has_include("platform/web_engine/live_reload.h")
#include "platform/web_engine/live_reload.h"
#define SORVANE_BENCH_LIVE_RELOAD 1
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 80;
constexpr int kSheets = 60;
constexpr int kScripts = 60;

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The big page and its 200 files, and a small page to leave it for.
bool MakePages(const QDir& dir)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    QByteArray body;
    QByteArray head = "<meta charset=utf-8><title>big</title>\n";
    for (int i = 0; i < kPictures; ++i) {
        picture.fill(QColor::fromHsv(i * 4, 200, 200));
        if (!picture.save(dir.filePath(QStringLiteral("p%1.png").arg(i))))
            return false;
        body += QStringLiteral("<img src=p%1.png alt=%1>").arg(i).toUtf8();
    }
    for (int i = 0; i < kSheets; ++i) {
        if (!Write(dir.filePath(QStringLiteral("s%1.css").arg(i)), QStringLiteral(".c%1 { color: #%2; }\n").arg(i).arg(i, 6, 10, QChar(u'0')).toUtf8()))
            return false;
        head += QStringLiteral("<link rel=stylesheet href=s%1.css>\n").arg(i).toUtf8();
    }
    for (int i = 0; i < kScripts; ++i) {
        if (!Write(dir.filePath(QStringLiteral("j%1.js").arg(i)), QStringLiteral("window.v%1 = %1;\n").arg(i).toUtf8()))
            return false;
        body += QStringLiteral("<script src=j%1.js></script>\n").arg(i).toUtf8();
    }
    return Write(dir.filePath(QStringLiteral("big.htm")), head + "<body><h1>200 files</h1>\n" + body) &&
           Write(dir.filePath(QStringLiteral("small.htm")), "<meta charset=utf-8><title>small</title><p>small");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    if (!temporary.isValid() || !MakePages(dir)) {
        std::fprintf(stderr, "cannot make the pages in %s\n", qPrintable(temporary.path()));
        return 1;
    }
    ShownView shown;
    WebBrowserView& view = shown.view;
    const QString big = dir.filePath(QStringLiteral("big.htm"));
    const QString small = dir.filePath(QStringLiteral("small.htm"));
    // The engine's first load starts its processes: not a load a user waits for twice.
    Load(view, small);
    Load(view, big);

    std::vector<double> watched;
    std::vector<double> unwatched;
    for (int round = 0; round < rounds; ++round) {
#ifdef SORVANE_BENCH_LIVE_RELOAD
        for (const bool on : {round % 2 == 0, round % 2 != 0}) {
            view.Reloads()->setEnabled(on);
            Load(view, small);
            const double took = Load(view, big);
            if (took >= 0)
                (on ? watched : unwatched).push_back(took);
        }
#else
        Load(view, small);
        const double took = Load(view, big);
        if (took >= 0)
            unwatched.push_back(took);
#endif
    }
#ifdef SORVANE_BENCH_LIVE_RELOAD
    Report("200 files, watched", watched);
    Report("200 files, watching off", unwatched);

    // A save in the editor until the page is shown anew: the page itself and one of its style
    // sheets, each written in place and by writing a new file renamed over the old, as editors
    // save. A save waits until the view may reload again (once a second at most).
    view.Reloads()->setEnabled(true);
    Load(view, big);
    const QByteArray page = [&] {
        QFile file(big);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString sheet = dir.filePath(QStringLiteral("s0.css"));
    std::vector<double> saves[4];
    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 4; ++kind) {
            const bool ofPage = kind < 2;
            const bool byRename = kind % 2 == 1;
            const QString path = ofPage ? big : sheet;
            const QByteArray bytes = ofPage ? page + QByteArray::number(round)
                                            : QStringLiteral(".c0 { color: #%1; }\n").arg(round % 10, 6, 10, QChar(u'0')).toUtf8();
            QEventLoop rest;
            QTimer::singleShot(1200, &rest, &QEventLoop::quit);
            rest.exec();
            const double took = Timed(view, [&] {
                if (!byRename)
                    return Write(path, bytes);
                const QString written = path + QStringLiteral(".new");
                return Write(written, bytes) && ::rename(qPrintable(written), qPrintable(path)) == 0;
            });
            if (took >= 0)
                saves[kind].push_back(took);
        }
    }
    Report("save to shown: page, in place", saves[0]);
    Report("save to shown: page, by rename", saves[1]);
    Report("save to shown: style sheet, in place", saves[2]);
    Report("save to shown: style sheet, by rename", saves[3]);
#else
    Report("200 files, a view that watches none", unwatched);
#endif
    return 0;
}
