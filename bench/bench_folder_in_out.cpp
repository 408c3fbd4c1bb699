// Into a folder of 100,000 files and out again, a hundred times, with the keys a user presses in
// the folder list: Enter on the folder's line, then Backspace. Each press is timed from the key
// until the window has handled everything the press brought (a timer posted behind it runs), and
// the longest press in each direction is what a user feels as a freeze.
//
//   build/bench/bench_folder_in_out [FOLDER] [PRESSES]
//     FOLDER: a folder of files inside a folder of its own; made anew (100,000 empty .htm files)
//     when not given. PRESSES defaults to 100 each way. Runs on the offscreen platform unless a
//     display is set (under xvfb-run it meets the X server and, where one runs, the accessibility
//     bus as the program does).

#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"
#include "main_window/main_form.h"
#include "big_folder.h"
#include "fake_browser_view.h"
#include "platform/desktop/qt_desktop_services.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The resident memory of this process, in KiB.
long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<double> faultsIn;
std::vector<double> faultsOut;

// Sends the key to widget as the keyboard would, and gives the time until the window has handled
// all that followed from it; faults gets the pages of new memory the press touched.
double PressMs(QWidget* widget, Qt::Key key, std::vector<double>& faults)
{
    const long faultsBefore = MinorFaults();
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    while (!answered)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    faults.push_back(double(MinorFaults() - faultsBefore));
    return ms;
}

void Report(const char* what, std::vector<double> times, std::vector<double> faults)
{
    // Which press was the longest tells a first touch of new memory from a stall of the machine.
    const auto longest = std::max_element(times.begin(), times.end()) - times.begin();
    const double longestFaults = faults[size_t(longest)];
    std::sort(times.begin(), times.end());
    std::sort(faults.begin(), faults.end());
    const auto over = std::count_if(times.begin(), times.end(), [](double t) { return t > 100; });
    std::printf("%-28s median %7.1f ms   90%% %7.1f ms   longest %7.1f ms (press %ld, %.0f page faults)   "
                "over 100 ms: %ld of %zu   page faults (median) %.0f\n",
                what, times[times.size() / 2], times[times.size() * 9 / 10], times.back(), long(longest + 1),
                longestFaults, long(over), times.size(), faults[faults.size() / 2]);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTemporaryDir temporary;
    QString big = arguments.value(1);
    if (big.isEmpty()) {
        big = temporary.filePath(QStringLiteral("big"));
        std::printf("creating %d files in %s\n", kBigFolderFiles, qPrintable(big));
        MakeBigFolder(big);
    }
    big = QFileInfo(big).absoluteFilePath();
    const QString parent = QFileInfo(big).path();
    const int presses = arguments.size() > 2 ? arguments[2].toInt() : 100;

    FakeBrowserView brow;
    QtDesktopServices desktop;
    QTemporaryDir appDir;
    PubMod pubMod(appDir.path());
    pubMod.LoadExtList();
    Main window(brow, desktop, pubMod);
    window.File1->setPattern(QStringLiteral("*.htm;*.html;*.txt"));
    window.showMaximized();
    if (!window.Dir1->setPath(parent).isEmpty())
        qFatal("cannot read %s", qPrintable(parent));

    std::vector<double> in;
    std::vector<double> out;
    long residentBefore = 0;
    long residentInside = 0;
    for (int i = 0; i < presses; ++i) {
        // The big folder's line, as a user picks it with the arrow keys.
        for (QTreeWidgetItemIterator it(window.Dir1); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == big)
                window.Dir1->setCurrentItem(*it);
        }
        if (i == 0)
            residentBefore = ResidentKb();
        in.push_back(PressMs(window.Dir1, Qt::Key_Return, faultsIn));
        if (i == 0)
            residentInside = ResidentKb();
        if (window.Dir1->Path() != big || window.File1->ListCount() < kBigFolderFiles)
            qFatal("Enter did not open %s", qPrintable(big));
        out.push_back(PressMs(window.Dir1, Qt::Key_Backspace, faultsOut));
        if (window.Dir1->Path() != parent)
            qFatal("Backspace did not go back to %s", qPrintable(parent));
    }
    Report("Enter, into the folder", in, faultsIn);
    Report("Backspace, out again", out, faultsOut);
    std::printf("resident memory: %ld KiB in the parent at first, %ld KiB inside the folder the first time "
                "(%+ld KiB), %ld KiB back in the parent at last\n",
                residentBefore, residentInside, residentInside - residentBefore, ResidentKb());
    return 0;
}
