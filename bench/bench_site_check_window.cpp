// The site check's window on a big site: how long the window's thread is ever kept from its
// events while the check runs and while the faults are shown.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_site_check_window FOLDER [ROUNDS]
//
// A timer asks every 10 ms; each gap between its calls beyond that is time the window could not
// answer. Prints, for each round, the check's time, the longest gap and how many gaps exceeded
// 50 and 100 ms, with the checking and the showing of the faults apart.

#include "site_check_window/site_check_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

struct Gaps {
    qint64 longest = 0;
    int over50 = 0;
    int over100 = 0;
    void Take(qint64 gap)
    {
        longest = std::max(longest, gap);
        over50 += gap > 50;
        over100 += gap > 100;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    SiteCheckWindow window;
    window.resize(900, 600);
    for (int round = 1; round <= rounds; ++round) {
        Gaps checking, showing;
        bool finished = false;
        QElapsedTimer clock, sinceTick;
        qint64 shownAt = -1;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart() - 10;
            (finished ? showing : checking).Take(gap);
        });
        QObject::connect(&window, &SiteCheckWindow::Finished, &app, [&] {
            shownAt = clock.elapsed();
            finished = true;
        }, Qt::SingleShotConnection);
        clock.start();
        sinceTick.start();
        ticker.start();
        window.Check(folder, {QStringLiteral("htm"), QStringLiteral("html")});
        // The showing of the faults runs inside Finished's handler: the gap that holds it is
        // the first one after it, measured once the window has drawn.
        while (!finished)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 500)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        ticker.stop();
        std::printf("round %d: %lld ms to the report, %zu faults, %d pages; while checking: longest gap %lld ms, "
                    "%d over 50 ms, %d over 100 ms; showing: longest gap %lld ms, %d over 100 ms\n",
                    round, shownAt, window.LastReport().faults.size(), window.LastReport().pages,
                    checking.longest, checking.over50, checking.over100, showing.longest, showing.over100);
        std::fflush(stdout);
    }
    return 0;
}
