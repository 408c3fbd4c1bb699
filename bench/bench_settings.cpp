// LoadExtList and SaveSettings at 1, 1,000 and 32,767 entries, beside Python's configparser
// reading the same file in the same run.
//
// Usage: bench_settings [path/to/configparser_bench.py]
// The script defaults to the one beside this source file. Figures are medians in milliseconds.

#include "settings/profile_file.h"
#include "settings/profile_io.h"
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

    std::printf("%8s %10s %10s %10s %12s %12s %12s %9s\n", "entries", "save", "1st save", "load", "configparser",
                "load/1 stat", "stat floor", "cp/load");
    for (const int count : {1, 1000, 32767}) {
        const int repetitions = count < 32767 ? 41 : 15;
        QTemporaryDir dir;
        const std::vector<SettingsEntry> entries = MakeEntries(count);

        PubMod saver(dir.path());
        const QString profile = saver.ProfilePath();
        const double firstSave = TimeMs([&] {
            if (!saver.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {}).ok())
                std::fprintf(stderr, "first save failed\n");
        });
        std::vector<double> saves;
        for (int r = 0; r < repetitions; ++r)
            saves.push_back(TimeMs([&] {
                if (!saver.SaveSettings(entries, "/usr/bin/editor", "/usr/bin/ftp", {}).ok())
                    std::fprintf(stderr, "save failed\n");
            }));

        // A start-up meets a file written long before; one written this instant is read again by
        // every ReadIni until file times can tell a later change apart.
        QThread::msleep(100);

        std::vector<double> loads;
        for (int r = 0; r < repetitions; ++r) {
            PubMod loader(dir.path());  // a fresh program: nothing read yet
            bool ok = false;
            loads.push_back(TimeMs([&] { ok = loader.LoadExtList(); }));
            if (!ok || int(loader.ExtList().size()) != count)
                std::fprintf(stderr, "load failed\n");
        }

        // What a load would cost with one stamp check for the whole load instead of one per
        // ReadIni, and what the stamp checks alone cost: the figures for weighing that choice.
        std::vector<double> oneStatLoads;
        for (int r = 0; r < repetitions; ++r) {
            profile::ProfileFile file;
            oneStatLoads.push_back(TimeMs([&] {
                const auto snapshot = file.Current(profile);
                const int last = profile::ValueIn(*snapshot, u"Extension", u"NumExt", "0").toInt();
                for (int i = 0; i <= last; ++i)
                    (void)profile::ValueIn(*snapshot, u"Extension", QStringLiteral("Ext%1").arg(i), "1,txt");
            }));
        }
        const QByteArray nativePath = QFile::encodeName(profile);
        std::vector<double> statFloors;
        for (int r = 0; r < repetitions; ++r)
            statFloors.push_back(TimeMs([&] {
                for (int i = 0; i <= count; ++i)
                    (void)profile::io::StampOf(nativePath);
            }));

        const auto [pythonMs, pythonEntries] = ConfigParserMs(script, profile, count < 32767 ? 41 : 7);
        if (pythonEntries != count)
            std::fprintf(stderr, "configparser read %d entries\n", pythonEntries);
        const double load = Median(loads);
        std::printf("%8d %10.3f %10.3f %10.3f %12.3f %12.3f %12.3f %8.1fx\n", count, Median(saves), firstSave, load,
                    pythonMs, Median(oneStatLoads), Median(statFloors), pythonMs / load);
    }
    std::printf("\nsave: median over an existing file; 1st save: creating it; load: LoadExtList in a fresh PubMod.\n"
                "load/1 stat: the same reads with one stamp check per load (not what the program does);\n"
                "stat floor: one stamp check per ReadIni of a load, nothing else.\n");
    return 0;
}
