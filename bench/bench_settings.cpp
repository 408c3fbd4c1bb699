// LoadExtList and SaveSettings at 1, 1,000 and 32,767 entries, beside Python's configparser
// reading the same file in the same run.
//
// Usage: bench_settings [path/to/configparser_bench.py]
// The script defaults to the one beside this source file. Figures are medians in milliseconds.

#include "settings/pub_mod.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double TimeMs(F&& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<SettingsEntry> MakeEntries(int count)
{
    std::vector<SettingsEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        entries.push_back({QStringLiteral("ext%1").arg(i), i % 2 == 0});
    return entries;
}

// The configparser median and the number of entries it read, or a negative time when it failed.
std::pair<double, int> ConfigParserMs(const QString& script, const QString& profile, int repetitions)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {script, profile, QString::number(repetitions)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "configparser run failed: %s\n", python.readAllStandardError().constData());
        return {-1, 0};
    }
    const QList<QByteArray> fields = python.readAllStandardOutput().trimmed().split(' ');
    return {fields.value(0).toDouble(), fields.value(1).toInt()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QFileInfo(QStringLiteral(__FILE__)).dir().filePath("configparser_bench.py");

    std::printf("%8s %11s %11s %10s %10s %12s %9s\n", "entries", "save/load", "save/save", "1st save",
                "load", "configparser", "cp/load");
    for (const int count : {1, 1000, 32767}) {
        const int repetitions = count < 32767 ? 41 : 15;
        QTemporaryDir dir;
        const std::vector<SettingsEntry> entries = MakeEntries(count);

        PubMod saver(dir.path());
        const QString profile = saver.ProfilePath();
        std::vector<double> firstSaves;
        for (int r = 0; r < repetitions; ++r) {
            QTemporaryDir empty;
            PubMod creator(empty.path());
            firstSaves.push_back(TimeMs([&] {
                if (!creator.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {}).ok())
                    std::fprintf(stderr, "first save failed\n");
            }));
        }
        const double firstSave = Median(firstSaves);
        saver.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {});
        std::vector<double> saves;
        for (int r = 0; r < repetitions; ++r)
            saves.push_back(TimeMs([&] {
                if (!saver.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {}).ok())
                    std::fprintf(stderr, "save failed\n");
            }));

        // A start-up meets a file written long before; one written this instant is read again
        // until file times can tell a later change apart.
        QThread::msleep(100);

        std::vector<double> loads;
        for (int r = 0; r < repetitions; ++r) {
            PubMod loader(dir.path());  // a fresh program: nothing read yet
            bool ok = false;
            loads.push_back(TimeMs([&] { ok = loader.LoadExtList(); }));
            if (!ok || int(loader.ExtList().size()) != count)
                std::fprintf(stderr, "load failed\n");
        }

        // The program's own course: the start-up load has read the file, then the dialog saves.
        std::vector<double> savesAfterLoad;
        for (int r = 0; r < repetitions; ++r) {
            PubMod program(dir.path());
            program.LoadExtList();
            savesAfterLoad.push_back(TimeMs([&] {
                if (!program.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {}).ok())
                    std::fprintf(stderr, "save failed\n");
            }));
            QThread::msleep(30);  // lets the new file settle before the next start-up reads it
        }

        const auto [pythonMs, pythonEntries] = ConfigParserMs(script, profile, count < 32767 ? 41 : 7);
        if (pythonEntries != count)
            std::fprintf(stderr, "configparser read %d entries\n", pythonEntries);
        const double load = Median(loads);
        std::printf("%8d %11.3f %11.3f %10.3f %10.3f %12.3f %8.1fx\n", count, Median(savesAfterLoad),
                    Median(saves), firstSave, load, pythonMs, pythonMs / load);
    }
    std::printf("\nsave/load: SaveSettings right after a start-up's LoadExtList; save/save: right after another\n"
                "save, so the file it just wrote is read and parsed again; 1st save: creating the file;\n"
                "load: LoadExtList in a fresh PubMod; configparser: the same load in Python, same file.\n");
    return 0;
}
