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

}  // namespace platform
