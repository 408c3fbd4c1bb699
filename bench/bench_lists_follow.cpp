// The main window's file pane following a folder of 100,000 files on the disk: what one reading
// of it costs both lists (F5), and what a tool writing files into it without a pause costs the
// window while the lists follow.
//
//   build/bench/bench_lists_follow [FOLDER] [SECONDS] [FILES_A_SECOND]
//     FOLDER defaults to a new temporary folder of 100,000 files; the files written go into it
//     and are removed again. SECONDS defaults to 10, FILES_A_SECOND to 2,000.

#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"
#include "folders/folder_reading.h"
#include "main_window/main_form.h"
#include "big_folder.h"
#include "fake_browser_view.h"
#include "platform/desktop/qt_desktop_services.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 9;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the window's event loop, sleeping while nothing comes, until over() says so.
void RunUntil(const std::function<bool()>& over)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (over())
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

void Press(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();

    QTemporaryDir temporary;
    QString folder = arguments.value(1);
    if (folder.isEmpty()) {
        folder = temporary.path();
        std::printf("creating %d files in %s\n", kBigFolderFiles, qPrintable(folder));
        MakeBigFolder(folder);
    }
    const int seconds = arguments.size() > 2 ? arguments[2].toInt() : 10;
    const int perSecond = arguments.size() > 3 ? arguments[3].toInt() : 2000;

    FakeBrowserView brow;
    QtDesktopServices desktop;
    QTemporaryDir appDir;
    PubMod pubMod(appDir.path());
    Main window(brow, desktop, pubMod);
    window.show();
    QElapsedTimer opening;
    opening.start();
    if (!window.Dir1->setPath(folder).isEmpty())
        qFatal("cannot read %s", qPrintable(folder));
    std::printf("opening the folder:           %8.1f ms  (%d listed)\n", double(opening.nsecsElapsed()) / 1e6,
                window.File1->ListCount());

    // F5 with one file more each time, so that both lists take in a change.
    const QByteArray native = QFile::encodeName(folder);
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const QByteArray name = native + "/f5-" + QByteArray::number(i) + ".htm";
        ::close(::open(name.constData(), O_WRONLY | O_CREAT, 0644));
        const int readings = FolderReadings();
        QElapsedTimer timer;
        timer.start();
        Press(window.File1, Qt::Key_F5);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (FolderReadings() - readings != 1)
            qFatal("F5 read the folder %d times", FolderReadings() - readings);
    }
    std::sort(times.begin(), times.end());
    std::printf("F5, one file more:            %8.1f ms  median of %d\n", times[times.size() / 2], kRuns);
    // The watch still brings the changes F5 already showed: let them pass before counting.
    QElapsedTimer settling;
    settling.start();
    RunUntil([&] { return settling.elapsed() > 3000; });

    // Another program writes files at a steady pace while the window runs.
    const int written = seconds * perSecond;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < written; ++i) {
            const QByteArray name = native + "/burst-" + QByteArray::number(i) + ".htm";
            ::close(::open(name.constData(), O_WRONLY | O_CREAT, 0644));
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
        }
        done = true;
    });
    const int listedBefore = window.File1->ListCount();
    const int readings = FolderReadings();
    const double cpu = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    RunUntil([&] { return done.load(); });
    const double writingMs = double(wall.nsecsElapsed()) / 1e6;
    const double writingCpu = ThreadCpuMs() - cpu;
    const int readWhileWriting = FolderReadings() - readings;
    writer.join();
    QElapsedTimer catchingUp;
    catchingUp.start();
    RunUntil([&] { return window.File1->ListCount() >= listedBefore + written || catchingUp.elapsed() > 10000; });
    std::printf("%d files written in %.1f s:   %d readings (%.1f a second), the window busy %.0f%% of the time,\n"
                "                              all listed %.0f ms after the last was written\n",
                written, writingMs / 1e3, readWhileWriting, readWhileWriting / (writingMs / 1e3),
                100 * writingCpu / writingMs, double(catchingUp.nsecsElapsed()) / 1e6);

    for (int i = 0; i < kRuns; ++i)
        ::unlink((native + "/f5-" + QByteArray::number(i) + ".htm").constData());
    for (int i = 0; i < written; ++i)
        ::unlink((native + "/burst-" + QByteArray::number(i) + ".htm").constData());
    return 0;
}
