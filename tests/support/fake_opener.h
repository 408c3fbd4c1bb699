#pragma once
// The desktop's opener replaced, while it lives, by one that writes down its folder and its
// arguments, one a line, into record, and ends with exitCode.

#include "temporary_folder.h"

#include <QFile>
#include <QString>
#include <QStringList>

class FakeOpener {
public:
    explicit FakeOpener(const QString& record, int exitCode = 0) : record_(record), path_(qgetenv("PATH"))
    {
        QFile script(bin_.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\npwd > \"$RECORD.part\"\nprintf '%s\\n' \"$@\" >> \"$RECORD.part\"\n"
                     "mv \"$RECORD.part\" \"$RECORD\"\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + path_);
        qputenv("RECORD", QFile::encodeName(record));
    }
    ~FakeOpener() { qputenv("PATH", path_); }

    // The folder and the arguments it was started with, once it has run.
    QStringList Recorded() const
    {
        QFile written(record_);
        if (!written.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(written.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    RemovableTemporaryDir bin_;
    QString record_;
    QByteArray path_;
};
