// A start-up's read of sorvy.ini beside inih (the C library Debian ships as libinih-dev) reading
// the same file in the same process, at 1,000 and 32,767 entries.
//
// Usage: bench_profile_read [ROUNDS]
// Each round times one load of each, taking turns at going first: LoadExtList and LoadPlugInPaths
// in a fresh PubMod (as a start-up does), and inih parsing the file with a handler that keeps the
// same: NumExt, each entry's value in a table by its number, and the two plug-in paths. Both read
// the file from the page cache. Printed: medians in ms, the median of the round-by-round ratios,
// and the time per entry.

#include "settings/pub_mod.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <ini.h>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What LoadExtList and LoadPlugInPaths keep, as inih's handler keeps it.
struct InihTables {
    long last = 0;
    std::vector<std::string> entries;
    std::string editor;
    std::string ftp;
};

int Keep(void* user, const char* section, const char* name, const char* value)
{
    auto* tables = static_cast<InihTables*>(user);
    if (strcasecmp(section, "Extension") == 0) {
        if (strcasecmp(name, "NumExt") == 0) {
            tables->last = std::strtol(value, nullptr, 10);
            tables->entries.assign(size_t(tables->last + 1), std::string());
        } else if (strncasecmp(name, "Ext", 3) == 0) {
            const long i = std::strtol(name + 3, nullptr, 10);
            if (i >= 0 && size_t(i) < tables->entries.size() && tables->entries[size_t(i)].empty())
                tables->entries[size_t(i)] = value;
        }
    } else if (strcasecmp(section, "Plug-In") == 0) {
        if (strcasecmp(name, "HTMLEditor") == 0)
            tables->editor = value;
        else if (strcasecmp(name, "FTP") == 0)
            tables->ftp = value;
    }
    return 1;
}

double NsToMs(qint64 ns) { return double(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;

    std::printf("%8s %10s %10s %8s %8s %12s %12s\n", "entries", "ours ms", "inih ms", "ratio", "paired", "ours µs/entry",
                "inih µs/entry");
    for (const int count : {1000, 32767}) {
        QTemporaryDir dir;
        std::vector<SettingsEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({QStringLiteral("ext%1").arg(i), i % 2 == 0});
        PubMod(dir.path()).SaveSettings(entries, QStringLiteral("/usr/bin/editor"), QStringLiteral("/usr/bin/ftp"), {});
        const QByteArray path = (dir.path() + QStringLiteral("/sorvy.ini")).toLocal8Bit();
        QThread::msleep(100);  // a start-up meets a file written long before

        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> ratios;
        for (int round = -2; round < rounds; ++round) {  // two rounds to warm up
            double our = 0;
            double their = 0;
            const auto runOurs = [&] {
                QElapsedTimer timer;
                timer.start();
                PubMod program(dir.path());
                const bool ok = program.LoadExtList();
                program.LoadPlugInPaths();
                our = NsToMs(timer.nsecsElapsed());
                if (!ok || int(program.ExtList().size()) != count)
                    std::fprintf(stderr, "our load failed\n");
            };
            const auto runTheirs = [&] {
                QElapsedTimer timer;
                timer.start();
                InihTables tables;
                const int error = ini_parse(path.constData(), Keep, &tables);
                their = NsToMs(timer.nsecsElapsed());
                if (error != 0 || int(tables.entries.size()) != count || tables.ftp != "/usr/bin/ftp")
                    std::fprintf(stderr, "inih's load failed (%d)\n", error);
            };
            if (round % 2 == 0) {
                runOurs();
                runTheirs();
            } else {
                runTheirs();
                runOurs();
            }
            if (round < 0)
                continue;
            ours.push_back(our);
            theirs.push_back(their);
            ratios.push_back(our / their);
        }
        const double our = Median(ours);
        const double their = Median(theirs);
        std::printf("%8d %10.3f %10.3f %7.2fx %7.2fx %12.3f %12.3f\n", count, our, their, our / their, Median(ratios),
                    our * 1000 / count, their * 1000 / count);
    }
    return 0;
}
