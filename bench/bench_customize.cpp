// The Customize dialog with 3 and with 32,767 entries, opened from the main window's button as a
// user opens it: from the click until the dialog is painted and answers, and from OK until the
// main window answers again, beside what the save itself takes (SaveSettings on the same entries,
// alone).
//
// Usage: bench_customize [ROUNDS]   (under xvfb-run, or on the offscreen platform by default)

#include "customize/prop.h"
#include "file_pane/dir_list_box.h"
#include "file_pane/file_list_box.h"
#include "main_window/main_form.h"
#include "fake_browser_view.h"
#include "platform/desktop/qt_desktop_services.h"
#include "settings/pub_mod.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Notes when the dialog first paints.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<Prop*>(watched))
            painted = true;
        return false;
    }
};

struct Round {
    double shown = 0;      // click → first paint of the dialog
    double answering = 0;  // click → an event posted after that paint is handled
    double ok = 0;         // OK → the main window handles an event again
};

// One opening of the dialog from the toolbar button and one OK.
Round OpenAndConfirm(Main& window)
{
    Round round;
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    QElapsedTimer sinceClick;
    QElapsedTimer sinceOk;
    bool okPressed = false;
    // Runs inside the dialog's modal loop, every millisecond, until the dialog has painted.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* prop = qobject_cast<Prop*>(QApplication::activeModalWidget());
        if (!prop || !paint.painted || okPressed)
            return;
        round.shown = Ms(sinceClick);
        QTimer::singleShot(0, prop, [&, prop] {
            round.answering = Ms(sinceClick);
            okPressed = true;
            sinceOk.start();
            prop->Command3[0]->click();
        });
        watch.stop();
    });
    QTimer::singleShot(0, &window, [&] {
        sinceClick.start();
        watch.start();
        window.cmdProp->click();  // returns when the dialog has closed
        QTimer::singleShot(0, &window, [&] { round.ok = Ms(sinceOk); });
    });
    while (round.ok == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(&paint);
    return round;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 11;

    std::printf("%8s %12s %12s %10s %12s %14s\n", "entries", "shown ms", "answers ms", "OK ms", "save ms",
                "OK - save ms");
    for (const int count : {3, 32767}) {
        QTemporaryDir appDir;
        QTemporaryDir folder;
        std::vector<SettingsEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({QStringLiteral("e%1").arg(i), i % 2 == 0});
        PubMod(appDir.path()).SaveSettings(entries, QStringLiteral("/usr/bin/editor"), QString(), {});

        QtDesktopServices desktop;
        FakeBrowserView brow;
        PubMod pubMod(appDir.path());
        pubMod.LoadExtList();
        pubMod.LoadPlugInPaths();
        Main window(brow, desktop, pubMod);
        window.File1->setPattern(pubMod.BuildDisplayPattern());
        window.Dir1->setPath(folder.path());
        window.show();

        std::vector<Round> runs;
        std::vector<double> saves;
        for (int r = -1; r < rounds; ++r) {
            const Round round = OpenAndConfirm(window);
            // The save alone, as OK makes it, on a program of its own.
            PubMod alone(appDir.path());
            QElapsedTimer save;
            save.start();
            alone.SaveSettings(entries, QStringLiteral("/usr/bin/editor"), QString(), {});
            const double saveMs = Ms(save);
            if (r < 0)
                continue;  // the first round warms up
            runs.push_back(round);
            saves.push_back(saveMs);
        }
        std::vector<double> shown, answering, ok, overhead;
        for (size_t i = 0; i < runs.size(); ++i) {
            shown.push_back(runs[i].shown);
            answering.push_back(runs[i].answering);
            ok.push_back(runs[i].ok);
            overhead.push_back(runs[i].ok - saves[i]);
        }
        std::printf("%8d %12.1f %12.1f %10.1f %12.1f %14.1f\n", count, Median(shown), Median(answering), Median(ok),
                    Median(saves), Median(overhead));
    }
    return 0;
}
