#include "platform/web_engine/page_origins.h"

#include "encodings/text_encoding.h"
#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "platform/web_engine/page_encoding.h"
#include "platform/web_engine/page_scripts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace page_origins {

namespace {

const QString kBlankHost = QStringLiteral("blank");
// No digest names it (those are hexadecimal), so no site is ever given it.
const QString kShownHost = QStringLiteral("shown");
// Carries the encoding the reader chose from the page's requests to the handler.
constexpr char kReadAsHeader[] = "X-Sorvane-Read-As";

// The file address of what a page may only show, marked with a digest of its path that no page
// can make: the request hook lets it through, as the page's own file addresses are not.
QByteArray ShownMark(const QString& path);
QUrl ShownFileUrl(const QString& path)
{
    QUrl file = FileUrlOfPath(path);
    file.setQuery(QStringLiteral("sorvane-shown=") + QString::fromLatin1(ShownMark(path)));
    return file;
}

// The hosts given in this run and what they stand for. A host is a digest of the folder with a
// secret of the run's, so that no page can name the origin of a folder it was not given.
struct Registry {
    QByteArray secret;
    QHash<QString, Site> sites;
};

Registry& Sites()
{
    static Registry registry = [] {
        Registry made;
        made.secret.resize(16);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(made.secret.data()), 4);
        return made;
    }();
    return registry;
}

QByteArray ShownMark(const QString& path)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(Sites().secret);
    digest.addData(QByteArrayView("shown:"));
    digest.addData(NativeOfText(path).value_or(path.toUtf8()));
    return digest.result().toHex().left(32);
}

QString HostFor(const Site& site)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(Sites().secret);
    digest.addData(site.readable ? QByteArrayView("folder:") : QByteArrayView("alone:"));
    digest.addData(NativeOfText(site.folder).value_or(site.folder.toUtf8()));
    const QString host = QString::fromLatin1(digest.result().toHex().left(32));
    Sites().sites.insert(host, site);
    return host;
}

QUrl UrlOn(const QString& host, const QString& path)
{
#ifdef Q_OS_UNIX
    // The address carries the path's own bytes, also those of a name that is not UTF-8.
    const QByteArray native = NativeOfText(path).value_or(path.toUtf8());
#else
    const QByteArray native = QDir::fromNativeSeparators(path).prepend(u'/').toUtf8();
#endif
    return QUrl::fromEncoded(QByteArray(kPageScheme.data(), kPageScheme.size()) + "://" + host.toLatin1() +
                                 native.toPercentEncoding("/"),
                             QUrl::StrictMode);
}

QString CanonicalOr(const QString& path)
{
    const QString canonical = CanonicalPath(path);
    return canonical.isEmpty() ? path : canonical;
}

// Whether folder is place, or lies above it.
bool AtOrAbove(const QString& folder, const QString& place)
{
    if (place.isEmpty())
        return false;
    if (folder == place)
        return true;
    const QString above = folder.endsWith(platform::kSeparator) ? folder : folder + platform::kSeparator;
    return place.startsWith(above);
}

// Shown as the engine shows a file of that type: a text the engine does not know by its type (a
// script, a configuration file, source code) is shown as text rather than saved.
QByteArray TypeToShow(const QMimeType& type)
{
    static const QStringList kShownAsThey{
        QStringLiteral("application/javascript"), QStringLiteral("application/json"), QStringLiteral("application/xml"),
        QStringLiteral("application/xhtml+xml"), QStringLiteral("image/svg+xml"), QStringLiteral("application/pdf")};
    const QString name = type.name();
    if (name.startsWith(u"text/") || kShownAsThey.contains(name) || !type.inherits(QStringLiteral("text/plain")))
        return name.toLatin1();
    return QByteArrayLiteral("text/plain");
}

// How much of a text the engine is told its encoding from.
constexpr qint64 kLookAhead = 64 * 1024;

// The encoding of a text that says none, as "; charset=...": the engine guesses only for files,
// not for a scheme of a program's own, and Japanese notes and pages seldom say theirs. A page's
// byte order mark or meta charset is the page's own say, and left to the engine.
QByteArray CharsetToSay(const QByteArray& start, bool page)
{
    if (encodings::BomOf(start) || (page && encodings::DeclaredCharset(start, start.size())))
        return {};
    const QByteArray guess = encodings::Detect(start);
    return QByteArrayLiteral("; charset=") + (guess == encodings::kAscii ? QByteArray(encodings::kUtf8) : guess);
}

// Reads the files of the scheme, and gives an empty page where a frame may not show its own.
class PageFiles : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        if (url.host() == kBlankHost) {
            auto* empty = new QBuffer(job);
            empty->setData(QByteArrayLiteral("<!DOCTYPE html><html><body></body></html>"));
            job->reply(QByteArrayLiteral("text/html"), empty);
            return;
        }
        // What a page may only show goes on as a file address, which the engine hands the page
        // as another site's content, shown and unread. A request made in the open, to read what
        // comes, carries the page's origin: the engine refuses those to this host before they
        // come here, and the handler would too.
        if (url.host() == kShownHost) {
            if (job->requestHeaders().contains(QByteArrayLiteral("Origin")))
                job->fail(QWebEngineUrlRequestJob::RequestDenied);
            else
                job->redirect(ShownFileUrl(LocalPathOf(url)));
            return;
        }
        if (!SiteOf(url)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = LocalPathOf(url);
        const std::optional<NativeStatus> status = StatusOf(path);
        // A folder, a device or a pipe is no page: reading a pipe would wait for ever.
        if (!status || !status->file) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* file = new QFile(job);
#ifdef Q_OS_UNIX
        const int fd = ::open(NativeOfText(path).value_or(QByteArray()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
#else
        file->setFileName(path);
        if (!file->open(QIODevice::ReadOnly)) {
#endif
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString name = path.section(u'/', -1);
        QByteArray type = TypeToShow(QMimeDatabase().mimeTypeForFileNameAndData(name, file));
        if (type == "text/html" || type.startsWith("text/plain")) {
            const QByteArray chosen = job->requestHeaders().value(kReadAsHeader);
            if (IsChoosableEncoding(chosen)) {
                if (const std::optional<encodings::Bom> bom = encodings::BomOf(file->peek(3)))
                    file->seek(bom->length);
                type += "; charset=" + chosen;
            } else {
                type += CharsetToSay(file->peek(kLookAhead), type == "text/html");
            }
        }
        job->reply(type, file);
    }
};

// In the page's own world, before its scripts: fetch() for the scheme, through XMLHttpRequest,
// which the engine checks against the page's origin as it checks any read.
const char kFetch[] = R"(
(() => {
  if (location.protocol !== 'sorvane:') return;
  const own = window.fetch;
  const headersOf = text => {
    const headers = new Headers();
    for (const line of text.split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) try { headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim()); } catch (e) {}
    }
    return headers;
  };
  window.fetch = function (input, init) {
    let request;
    try { request = new Request(input, init); } catch (e) { return Promise.reject(e); }
    if (!request.url.startsWith('sorvane:')) return own.apply(this, arguments);
    return request.arrayBuffer().then(body => new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open(request.method, request.url);
      xhr.responseType = 'arraybuffer';
      request.headers.forEach((value, name) => { try { xhr.setRequestHeader(name, value); } catch (e) {} });
      xhr.onload = () => resolve(new Response(xhr.response, {status: xhr.status || 200, statusText: xhr.statusText,
                                                            headers: headersOf(xhr.getAllResponseHeaders())}));
      xhr.onerror = xhr.onabort = () => reject(new TypeError('Failed to fetch'));
      if (request.signal) request.signal.addEventListener('abort', () => xhr.abort());
      xhr.send(request.method === 'GET' || request.method === 'HEAD' ? null : body);
    }));
  };
})();
)";

}  // namespace

void RegisterScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(QByteArray(kPageScheme.data(), kPageScheme.size()));
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // Secure as the file scheme is; its pages may show local files (which stay another
        // origin's, and so only shown), and nothing else may load its pages.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

bool ScriptsMayRead(const QString& folder)
{
    const QString home = CanonicalOr(QDir::homePath());
    if (AtOrAbove(folder, home))
        return false;
    for (const QStandardPaths::StandardLocation place :
         {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation, QStandardPaths::TempLocation}) {
        const QString location = QStandardPaths::writableLocation(place);
        if (!location.isEmpty() && CanonicalOr(location) == folder)
            return false;
    }
    for (const QString& temporary : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm")}) {
        if (CanonicalOr(temporary) == folder)
            return false;
    }
    return true;
}

QUrl PageUrl(const QString& path)
{
    const QString folder = CanonicalOr(platform::FolderOf(path));
    return UrlOn(HostFor({folder, ScriptsMayRead(folder)}), path);
}

QUrl IsolatedUrl(const QString& path) { return UrlOn(HostFor({CanonicalOr(path), false}), path); }

QUrl BlankUrl()
{
    QUrl blank;
    blank.setScheme(kPageScheme);
    blank.setHost(kBlankHost);
    blank.setPath(QStringLiteral("/"));
    return blank;
}

QUrl ShownUrl(const QString& path) { return UrlOn(kShownHost, path); }

bool IsShownFileUrl(const QUrl& url)
{
    return url.isLocalFile() && url.host().isEmpty() && url.hasQuery() && !url.hasFragment() &&
           url.query(QUrl::FullyEncoded) == QStringLiteral("sorvane-shown=") + QString::fromLatin1(ShownMark(LocalPathOf(url)));
}

std::optional<Site> SiteOf(const QUrl& url)
{
    if (url.scheme() != kPageScheme)
        return std::nullopt;
    const auto found = Sites().sites.constFind(url.host());
    if (found == Sites().sites.cend())
        return std::nullopt;
    return *found;
}

void ReadAs(QWebEngineUrlRequestInfo& info, const QByteArray& encoding) { info.setHttpHeader(kReadAsHeader, encoding); }

void Serve(QWebEngineProfile* profile)
{
    profile->installUrlSchemeHandler(QByteArray(kPageScheme.data(), kPageScheme.size()), new PageFiles(profile));
}

void GiveFetch(QWebEnginePage* page)
{
    AddPageScript(page, QStringLiteral("sorvane-fetch"), QWebEngineScript::MainWorld, true, QString::fromUtf8(kFetch));
}

}  // namespace page_origins
