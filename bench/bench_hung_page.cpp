// Leaving a page whose script never yields, in the real view: from the file list's Enter on
// another page (Navigate) until that page's title is shown, beside the same move from a page that
// answers. Two cases: the page has hung long enough for the status line to say so, and the page
// has just begun to loop (its script names itself "looping" and loops at once), the worst case.
//
//   xvfb-run -a build/bench/bench_hung_page [ROUNDS]
//     ROUNDS defaults to 10; each round times the three moves in turn.

#include "platform/browser/local_address.h"
#include "platform/desktop/qt_desktop_services.h"
#include "platform/web_engine/web_browser_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the event loop until done holds or ms have passed, as the program runs it: QTest's wait
// sleeps between its rounds, which the engine's own work feels.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    if (!dir.isValid() ||
        !Write(dir.filePath(QStringLiteral("loop.htm")),
               "<title>loop</title><p>loops<script>setTimeout(function () { document.title = 'looping';"
               " for (;;) {} }, 300)</script>") ||
        !Write(dir.filePath(QStringLiteral("busy.htm")), "<title>busy</title><p>answers") ||
        !Write(dir.filePath(QStringLiteral("ok.htm")), "<title>ok</title><p>the page left for")) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 2;
    }
    QtDesktopServices desktop;
    WebBrowserView view(desktop);
    QString status;
    QObject::connect(&view, &BrowserView::StatusTextChange, [&status](const QString& text) { status = text; });
    view.Widget()->resize(800, 600);
    view.Widget()->show();
    view.Widget()->activateWindow();
    if (!WaitFor([&] { return view.Widget()->windowHandle() && view.Widget()->windowHandle()->isExposed(); }, 10000))
        return 2;
    const auto open = [&](const char* name) { return view.Navigate(AddressOfPath(dir.filePath(QLatin1String(name)))); };
    const auto titled = [&](const char* title) {
        return WaitFor([&] { return view.Engine()->title() == QLatin1String(title); }, 30000);
    };
    // Times the move to ok.htm from what is shown.
    const auto leave = [&]() -> double {
        QElapsedTimer took;
        took.start();
        if (!open("ok.htm") || !titled("ok"))
            return -1;
        return took.nsecsElapsed() / 1e6;
    };

    std::vector<double> answering, known, fresh;
    for (int round = 0; round < rounds; ++round) {
        if (!open("busy.htm") || !titled("busy") || !WaitFor([&] { return status == u"完了"; }, 30000))
            return 1;
        answering.push_back(leave());

        if (!open("loop.htm") || !titled("looping"))
            return 1;
        if (!WaitFor([&] { return status.startsWith(QStringLiteral("ページが応答していません")); }, 30000))
            return 1;
        known.push_back(leave());

        if (!open("loop.htm") || !titled("looping"))
            return 1;
        fresh.push_back(leave());
        std::printf("round %d: from a page that answers %.0f ms, hung and said %.0f ms, just hung %.0f ms\n", round + 1,
                    answering.back(), known.back(), fresh.back());
        std::fflush(stdout);
    }
    std::printf("medians of %d: from a page that answers %.0f ms; hung and said %.0f ms (longest %.0f); just hung %.0f ms"
                " (longest %.0f)\n",
                rounds, Median(answering), Median(known), *std::max_element(known.begin(), known.end()), Median(fresh),
                *std::max_element(fresh.begin(), fresh.end()));
    return 0;
}
