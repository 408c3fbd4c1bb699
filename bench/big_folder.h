#pragma once
// The folder the file pane's benchmarks go into: 100,000 empty files, page000000.htm on.

#include <QDir>
#include <QFile>
#include <QString>

inline constexpr int kBigFolderFiles = 100000;

inline void MakeBigFolder(const QString& path)
{
    QDir().mkpath(path);
    for (int i = 0; i < kBigFolderFiles; ++i) {
        QFile file(QStringLiteral("%1/page%2.htm").arg(path).arg(i, 6, 10, QChar(u'0')));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create %s", qPrintable(file.fileName()));
    }
}
