// A documentation set in the view: its first page, and its search with the excerpts it reads from
// its own pages (Sphinx's, as in Debian's python3-doc).
//
//   build/bench/bench_doc_search [HTML_FOLDER] [WORD] [ROUNDS]
//
// HTML_FOLDER defaults to /usr/share/doc/python3/html (apt-get install python3-doc). Each round
// loads index.html in a fresh view and times it until the load has ended, then loads
// search.html?q=WORD and times it until the results are listed and until every listed result
// has its excerpt (or 30 s have passed), and counts both; then follows a link from there to a
// section of another page (library/os.html#os.open) and times it until that load has ended.
// Prints the medians.

#include "platform/desktop/qt_desktop_services.h"
#if __has_include("platform/web_engine/web_browser_view.h")
#include "platform/web_engine/web_browser_view.h"
#else
#include "platform/browser/web_browser_view.h"
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Milliseconds until the next load of view has ended, started by load; -1 when it failed or took
// a minute.
double LoadTime(QWebEngineView* view, const std::function<void()>& load)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double took = -1;
    const auto done = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        took = ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    load();
    loop.exec();
    QObject::disconnect(done);
    return took;
}

// The number of results listed and of those with their excerpt, asked of the page.
std::pair<int, int> Results(QWebEngineView* view)
{
    QEventLoop loop;
    std::pair<int, int> counts{-1, -1};
    view->page()->runJavaScript(
        QStringLiteral("[document.querySelectorAll('#search-results li').length,"
                       " Array.from(document.querySelectorAll('#search-results li'))"
                       ".filter(li => { const c = li.querySelector('.context'); return c && c.textContent.trim(); }).length]"),
        [&](const QVariant& value) {
            const QVariantList both = value.toList();
            counts = {both.value(0).toInt(), both.value(1).toInt()};
            loop.quit();
        });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return counts;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3/html");
    const QString word = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("dictionary");
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    if (!QDir(folder).exists(QStringLiteral("search.html"))) {
        std::fprintf(stderr, "bench_doc_search: %s has no search.html\n", qPrintable(folder));
        return 2;
    }
    std::vector<double> first, listed, excerpts, section;
    int results = 0, withExcerpt = 0;
    for (int round = 0; round < rounds; ++round) {
        QtDesktopServices desktop;
        WebBrowserView brow(desktop);
        brow.Widget()->resize(1000, 700);
        brow.Widget()->show();
        QWebEngineView* view = brow.Engine();
        // As the file list opens it: the designed address, "file:///" and the path.
        const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
        first.push_back(LoadTime(view, [&] { brow.Navigate(QStringLiteral("file:///") + index); }));
        QUrl search = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("search.html")));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"), word);
        search.setQuery(query);
        QElapsedTimer clock;
        clock.start();
        // As the page's own search box sends it.
        LoadTime(view, [&] { view->load(search); });
        double listedAt = -1;
        std::pair<int, int> counts{0, 0};
        while (clock.elapsed() < 30000) {
            counts = Results(view);
            if (counts.first > 0 && listedAt < 0)
                listedAt = double(clock.nsecsElapsed()) / 1e6;
            if (counts.first > 0 && counts.second == counts.first)
                break;
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
        }
        listed.push_back(listedAt);
        excerpts.push_back(counts.first > 0 && counts.second == counts.first ? double(clock.nsecsElapsed()) / 1e6 : -1);
        results = counts.first;
        withExcerpt = counts.second;
        // From the search's page, as one of its links does: another page, at one of its sections.
        section.push_back(LoadTime(view, [&] {
            view->page()->runJavaScript(QStringLiteral("location.href = 'library/os.html#os.open'"));
        }));
    }
    std::printf("first page (index.html): median %.1f ms\n", Median(first));
    std::printf("search '%s': %d results, %d with their excerpt\n", qPrintable(word), results, withExcerpt);
    std::printf("  listed after: median %.1f ms; every excerpt shown after: median %.1f ms (-1: not all came)\n",
                Median(listed), Median(excerpts));
    std::printf("a link to another page's section (library/os.html#os.open): median %.1f ms (-1: not shown)\n",
                Median(section));
    return 0;
}
