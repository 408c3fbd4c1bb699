// The load of a page made of 200 local files (80 pictures, 60 style sheets, 60 scripts) in the
// real view, timed from the address given until the window has handled the load's end (a timer
// posted behind the engine's "loaded" runs): what watching a page's files for changes adds to
// showing it. Each round shows a small page first, so that every timed load is a navigation to
// the big page, as a click in the file list is.
//
//   xvfb-run -a build/bench/bench_page_load [ROUNDS [SAVES]]
//     ROUNDS defaults to 30. Where the view watches its pages' files, each round loads the page
//     with the watching on and with it off, in turns, so that the machine's drift falls on both.
//     Built from a tree whose view watches nothing, it loads the page once a round. Where it
//     watches, it then times SAVES (default 10) rounds on the 200-file page and on a small page
//     of one style sheet, each round 更新 and a save of each kind, from the save until the page
//     is shown anew: the page's own file and its style sheet, written in place and by rename.
//     Last, the processor time of the window's process while a page of 1,000 pictures is shown
//     and nothing changes, reload on and off by turns; where the view can poll, with its folder
//     taken for one whose changes are not reported, so that all 1,000 files are polled.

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

#include <sys/resource.h>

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
           Write(dir.filePath(QStringLiteral("small.htm")), "<meta charset=utf-8><title>small</title><p>small") &&
           Write(dir.filePath(QStringLiteral("little.css")), ".c0 { color: #000000; }\n") &&
           Write(dir.filePath(QStringLiteral("little.htm")),
                 "<meta charset=utf-8><title>little</title><link rel=stylesheet href=little.css><p class=c0>little");
}

void Rest(int ms)
{
    QEventLoop rest;
    QTimer::singleShot(ms, &rest, &QEventLoop::quit);
    rest.exec();
}

double ProcessorMs()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
}

// The processor time the window's process spends while a page of 1,000 pictures is shown and
// nothing changes, with reload on and off by turns: where the view can poll, its folder is taken
// for one whose changes are not reported, so that every file is polled.
template <class Reloads>
void IdleCost(WebBrowserView& view, Reloads& reloads, const QDir& dir)
{
    constexpr int kFiles = 1000;
    constexpr int kSeconds = 5;
    QImage picture(8, 8, QImage::Format_RGB32);
    QByteArray body = "<meta charset=utf-8><title>many</title>";
    if (!dir.mkpath(QStringLiteral("many")))
        return;
    for (int i = 0; i < kFiles; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 200, 200));
        if (!picture.save(dir.filePath(QStringLiteral("many/q%1.png").arg(i))))
            return;
        body += QStringLiteral("<img src=q%1.png>").arg(i).toUtf8();
    }
    const QString many = dir.filePath(QStringLiteral("many/many.htm"));
    if (!Write(many, body))
        return;
    const char* how = "watched";
    if constexpr (requires { reloads.Files().setReports(nullptr); }) {
        reloads.Files().setReports([](const QByteArray&) { return false; });
        how = "polled";
    }
    std::vector<double> share[2];
    int polled = -1;
    for (int turn = 0; turn < 6; ++turn) {
        const bool on = turn % 2 == 0;
        reloads.setEnabled(on);
        Load(view, many);
        Rest(1000);
        if constexpr (requires { reloads.Files().Polled(); }) {
            if (on)
                polled = int(reloads.Files().Polled().size());
        }
        const double before = ProcessorMs();
        Rest(kSeconds * 1000);
        share[on ? 0 : 1].push_back((ProcessorMs() - before) / (kSeconds * 10.0));
    }
    std::sort(share[0].begin(), share[0].end());
    std::sort(share[1].begin(), share[1].end());
    std::printf("1,000 files, idle, %s (%d polled): %.2f%% of a core (median of 3 x %d s); reload off: %.2f%%\n", how,
                polled, share[0][1], kSeconds, share[1][1]);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int saveRounds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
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
    const QString little = dir.filePath(QStringLiteral("little.htm"));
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

    // A save in the editor until the page is shown anew, beside 更新 on the same page: the page
    // itself and one of its style sheets, each written in place and by writing a new file renamed
    // over the old, as editors save; on the 200-file page and on a page of one style sheet. A save
    // waits until the view may reload again (once a second at most).
    view.Reloads()->setEnabled(true);
    for (const QString& name : {big, little}) {
        Load(view, name);
        const QByteArray page = [&] {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const QString sheet = dir.filePath(name == big ? QStringLiteral("s0.css") : QStringLiteral("little.css"));
        std::vector<double> times[5];
        for (int round = 0; round < saveRounds; ++round) {
            Rest(1200);
            const double refreshed = Timed(view, [&] { return view.Refresh(); });
            if (refreshed >= 0)
                times[0].push_back(refreshed);
            for (int kind = 0; kind < 4; ++kind) {
                const bool ofPage = kind < 2;
                const bool byRename = kind % 2 == 1;
                const QString path = ofPage ? name : sheet;
                const QByteArray bytes = ofPage ? page + QByteArray::number(round)
                                                : QStringLiteral(".c0 { color: #%1; }\n").arg(round % 10, 6, 10, QChar(u'0')).toUtf8();
                Rest(1200);
                const double took = Timed(view, [&] {
                    if (!byRename)
                        return Write(path, bytes);
                    const QString written = path + QStringLiteral(".new");
                    return Write(written, bytes) && ::rename(qPrintable(written), qPrintable(path)) == 0;
                });
                if (took >= 0)
                    times[kind + 1].push_back(took);
            }
        }
        const QByteArray which = name == big ? "200 files" : "small";
        const char* kinds[] = {": 更新", ": save, page in place", ": save, page by rename", ": save, sheet in place",
                               ": save, sheet by rename"};
        for (int kind = 0; kind < 5; ++kind)
            Report((which + kinds[kind]).constData(), times[kind]);
    }
    IdleCost(view, *view.Reloads(), dir);
#else
    Report("200 files, a view that watches none", unwatched);
#endif
    return 0;
}
