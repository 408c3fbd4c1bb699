// Listing a folder of 100,000 files in the file list, under a pattern of 3 pieces and one of
// 32,767, beside plain reads of the same folder in the same run.
//
//   build/bench/bench_file_list [FOLDER]   (FOLDER defaults to a new temporary folder)

#include "file_pane/file_list_box.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

constexpr int kFiles = 100000;
constexpr int kRuns = 9;

double MedianMs(const std::function<int()>& run, int* count)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        *count = run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void MakeFolder(const QString& path)
{
    // Every file matches both patterns: the list then sorts and shows all 100,000 names.
    static const char* const kTypes[] = {"htm", "html", "txt"};
    for (int i = 0; i < kFiles; ++i) {
        QFile file(QStringLiteral("%1/page%2.%3").arg(path).arg(i, 6, 10, QChar(u'0'))
                       .arg(QLatin1String(kTypes[i % 3])));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    QString folder = app.arguments().value(1);
    if (folder.isEmpty()) {
        folder = temporary.path();
        std::printf("creating %d files in %s\n", kFiles, qPrintable(folder));
        MakeFolder(folder);
    }

    QStringList large{QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt")};
    for (int i = 3; i < 32767; ++i)
        large << QStringLiteral("*.x%1").arg(i);
    const QString small = QStringLiteral("*.htm;*.html;*.txt");

    int count = 0;
    const double stdRead = MedianMs([&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(
                 QFile::encodeName(folder).toStdString())) {
            QString name = QFile::decodeName(QByteArray(entry.path().filename().c_str()));
            n += entry.is_regular_file() && !name.isEmpty();
        }
        return n;
    }, &count);
    std::printf("plain read, std::filesystem:  %8.1f ms  (%d files)\n", stdRead, count);

    const double qtRead = MedianMs([&] {
        QStringList names;
        for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
            it.next();
            names << it.fileName();
        }
        return int(names.size());
    }, &count);
    std::printf("plain read, QDirIterator:     %8.1f ms  (%d files)\n", qtRead, count);
    const double plain = std::min(stdRead, qtRead);

    for (const auto& [label, pattern] : {std::pair{"3 pieces", small},
                                         std::pair{"32,767 pieces", large.join(u';')}}) {
        // The pattern is taken apart when it is set, once; listing is what every folder costs.
        FileListBox list;
        list.setPattern(pattern);
        const double listing = MedianMs([&] {
            list.setPath(folder);
            return list.ListCount();
        }, &count);
        std::printf("File1, %-14s        %8.1f ms  (%d listed)  %.2fx the faster plain read\n",
                    label, listing, count, listing / plain);
    }
    return 0;
}
