#pragma once
// The one place that knows how this platform spells the separator of a local path.

#include <QString>

namespace platform {

#ifdef Q_OS_WIN
inline constexpr QChar kSeparator = u'\\';
#else
inline constexpr QChar kSeparator = u'/';
#endif

// dir, then a separator unless dir already ends with one, then name.
inline QString JoinPath(const QString& dir, const QString& name)
{
    return dir.endsWith(kSeparator) ? dir + name : dir + kSeparator + name;
}

// The folder that path lies in: the text before its last separator. For an entry directly in the
// root that is the root itself here; on Windows the desktop's lists take the drive letter and its
// colon, and a separator only in first place is no folder. Empty when path names no folder.
inline QString FolderOf(const QString& path)
{
    const qsizetype separator = path.lastIndexOf(kSeparator);
#ifdef Q_OS_WIN
    return separator <= 0 ? QString() : path.left(separator);
#else
    return separator < 0 ? QString() : separator == 0 ? QString(kSeparator) : path.left(separator);
#endif
}

}  // namespace platform
