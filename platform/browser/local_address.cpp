/*
 * Converts between the location strings the view reports, which start with kFileScheme, and local
 * paths or QUrls. Addresses are built by prefixing kFileScheme, and paths are taken back by
 * stripping it. A URL is first checked as being on this machine before its path is decoded. On
 * Unix the path travels as its own native bytes, percent-encoded, so a name that is not UTF-8
 * keeps its bytes both ways.
 */
#include "platform/browser/local_address.h"

#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QDir>

QString AddressOfPath(const QString& path) { return kFileScheme + path; }

bool IsLocalAddress(const QString& location) { return location.startsWith(kFileScheme, Qt::CaseInsensitive); }

QString PagePathOf(const QString& location)
{
    // A location shorter than the scheme comes back unchanged.
    if (location.size() < kFileScheme.size())
        return location;
    QString path = location.mid(kFileScheme.size());
    path.replace(u'/', platform::kSeparator);
    return path;
}

std::optional<QUrl> UrlOfAddress(const QString& address)
{
    if (!address.startsWith(kFileScheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString path = address.mid(kFileScheme.size());
    // A relative path would resolve against whatever folder the process happens to be in.
    if (path.isEmpty() || QDir::isRelativePath(path) || !StatusOf(path))
        return std::nullopt;
    return FileUrlOfPath(path);
}

QUrl FileUrlOfPath(const QString& path)
{
#ifdef Q_OS_UNIX
    // The URL carries the path's own bytes, also those of a name that is not UTF-8.
    const QByteArray native = NativeOfText(path).value_or(QByteArray());
    return QUrl::fromEncoded("file://" + native.toPercentEncoding("/"), QUrl::StrictMode);
#else
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
#endif
}

bool OnThisMachine(const QUrl& url)
{
    if (url.scheme() == kPageScheme)
        return true;
    return url.isLocalFile() &&
           (url.host().isEmpty() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0);
}

QString LocalPathOf(const QUrl& url)
{
    QUrl file = url;
    if (url.scheme() == kPageScheme) {
        file.setScheme(QStringLiteral("file"));
        file.setHost(QString());
    } else if (OnThisMachine(url)) {
        file.setHost(QString());
    }
#ifdef Q_OS_UNIX
    // A URL that still names a host is left to toLocalFile.
    if (file.host().isEmpty())
        return TextOfNative(QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1()));
#endif
    return file.toLocalFile();
}

QString ListedPathOf(const QUrl& url)
{
    QString path = QDir::toNativeSeparators(LocalPathOf(url));
    // Trailing separators are dropped, but a lone root separator stays, since size > 1 stops at
    // one character.
    while (path.size() > 1 && path.endsWith(platform::kSeparator))
        path.chop(1);
    return path;
}

QString LocationOf(const QUrl& url)
{
    // A page-scheme or local URL comes back in the view's own form, the decoded path after
    // kFileScheme; any other URL stays fully encoded.
    if (OnThisMachine(url))
        return kFileScheme + LocalPathOf(url);
    return url.toString(QUrl::FullyEncoded);
}

QString ShownAddress(const QUrl& url)
{
    return LegibleText(url.isLocalFile() || url.scheme() == kPageScheme ? LocalPathOf(url) : LocationOf(url));
}
