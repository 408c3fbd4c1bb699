#pragma once
// Loads in the real view timed as a user waits for them: from the address given until the window
// has handled the load's end (a timer posted behind the engine's "loaded" runs).

#include "platform/browser/local_address.h"
#include "platform/desktop/qt_desktop_services.h"
#include "platform/web_engine/web_browser_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// The real view on the desktop's own services, shown at the size the loads are timed at.
struct ShownView {
    ShownView()
    {
        view.Widget()->resize(1000, 700);
        view.Widget()->show();
    }
    QtDesktopServices desktop;
    WebBrowserView view{desktop};
};

// Milliseconds from start() until the window has handled the end of the next load; -1 when it
// failed, or none came within a minute.
inline double Timed(WebBrowserView& view, const std::function<bool()>& start)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double took = -1;
    const QMetaObject::Connection done = QObject::connect(view.Engine(), &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        QTimer::singleShot(0, &loop, [&, ok] {
            took = ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
            loop.quit();
        });
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    clock.start();
    if (!start())
        return -1;
    loop.exec();
    QObject::disconnect(done);
    return took;
}

inline double Load(WebBrowserView& view, const QString& path)
{
    return Timed(view, [&] { return view.Navigate(AddressOfPath(path)); });
}

// The median, quartiles and longest of times, on one line after what.
inline void Report(const char* what, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    std::printf("%-38s median %7.1f ms   25%% %7.1f   75%% %7.1f   longest %7.1f   (%zu loads)\n", what,
                times[times.size() / 2], times[times.size() / 4], times[times.size() * 3 / 4], times.back(), times.size());
}

// Runs the event loop until done holds or ms have passed, as the program runs it: QTest's waits
// sleep between their rounds, and the engine, which works on the window's thread, answers late.
inline bool WaitFor(const std::function<bool()>& done, int ms)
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
