#include "platform/local_address.h"

#include <QDir>
#include <QFileInfo>

std::optional<QUrl> UrlOfAddress(const QString& address)
{
    if (!address.startsWith(kFileScheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString path = address.mid(kFileScheme.size());
    // A relative path would resolve against whatever folder the process happens to be in.
    if (path.isEmpty() || QDir::isRelativePath(path) || !QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
}

QString LocationOf(const QUrl& url)
{
    if (url.isLocalFile())
        return kFileScheme + url.toLocalFile();
    return url.toString(QUrl::FullyEncoded);
}
