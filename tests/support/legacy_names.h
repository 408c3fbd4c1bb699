#pragma once
// Files whose names are not UTF-8, beside files whose UTF-8 names look the same, each with
// contents of its own.

#include "platform/paths/native_path.h"

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct LegacyName {
    QByteArray bytes;    // the name as the file system spells it
    QString shown;       // the name as the lists show it
    QByteArray content;  // the file's own contents, a length of its own too
    QString text() const { return TextOfNative(bytes); }
};

inline std::vector<LegacyName> LegacyNames()
{
    const QString memo = QString::fromUtf8("会議メモ.txt");
    const QString replaced = QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd.txt");
    return {
        {QByteArray("\x89\xef\x8b\x63\x83\x81\x83\x82.txt"), memo, "Shift_JIS name"},
        {memo.toUtf8(), memo, "UTF-8 name"},
        {QByteArray("\x82\xff.txt"), replaced, "not CP932"},
        {replaced.toUtf8(), replaced, "replacement characters"},
    };
}

// Makes an entry in folder named by bytes: a file with contents, or a folder when contents is
// null. False when it cannot be made.
inline bool MakeNative(const QString& folder, const QByteArray& bytes, const QByteArray& contents = {})
{
    const QByteArray path = NativeOfText(folder).value_or(QByteArray()) + '/' + bytes;
    if (contents.isNull())
        return ::mkdir(path.constData(), 0755) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(fd) == 0 && written;
}

// Removes the entry named by bytes in folder, with all it holds: Qt cannot remove a name that is
// not UTF-8, nor a folder that holds one.
inline void RemoveNative(const QString& folder, const QByteArray& bytes)
{
    std::error_code ignored;
    std::filesystem::remove_all((NativeOfText(folder).value_or(QByteArray()) + '/' + bytes).toStdString(), ignored);
}

// 資料 in Shift_JIS: a folder name that is not UTF-8.
inline const QByteArray kLegacyFolder("\x8e\x91\x97\xbf");

// Makes that folder in parent: its path as text, or an empty text when it cannot be made.
inline QString MakeLegacyFolder(const QString& parent)
{
    if (!MakeNative(parent, kLegacyFolder))
        return {};
    return parent + u'/' + TextOfNative(kLegacyFolder);
}

inline bool MakeLegacyNames(const QString& folder)
{
    for (const LegacyName& name : LegacyNames()) {
        if (!MakeNative(folder, name.bytes, name.content))
            return false;
    }
    return true;
}
