// Leaving a page whose script never yields, in the real view: from the file list's Enter on
// another page (Navigate) until that page's title is shown, beside the same move from a page that
// answers. Two cases: the page has hung long enough for the status line to say so, and the page
// has just begun to loop (its script names itself "looping" and loops at once), the worst case.
//
//   xvfb-run -a build/bench/bench_hung_page [ROUNDS]
//     ROUNDS defaults to 10; each round times the three moves in turn.

#include "view_loads.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    ShownView shown;
    WebBrowserView& view = shown.view;
    QString status;
    QObject::connect(&view, &BrowserView::StatusTextChange, [&status](const QString& text) { status = text; });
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
    Report("from a page that answers", answering);
    Report("from a page said to hang", known);
    Report("from a page that has just begun to loop", fresh);
    return 0;
}
