#include "platform/web_engine/page_reach.h"

#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

using Request = QWebEngineUrlRequestInfo;

// Whether target lies in the folder of page or below it, and is a file: where the frames of a
// page's own come from. A folder would show its listing, the names of the user's files. Paths are
// compared canonical, so that neither a link nor ".." leads out of the folder.
bool InFolderOfPage(const QUrl& page, const QUrl& target)
{
    if (!page.isLocalFile())
        return false;
    const std::optional<NativeStatus> status = StatusOf(LocalPathOf(target));
    if (!status || !status->file)
        return false;
    QString folder = CanonicalPath(LocalPathOf(page).section(u'/', 0, -2));
    if (folder.isEmpty())
        return false;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return CanonicalPath(LocalPathOf(target)).startsWith(folder);
}

// The program's settings are the user's, never a page's, wherever they lie: a page in the
// program's folder, or in a folder that holds the user's configuration folder, has them in its
// folder too. Known by the file's name, also behind a link.
bool IsProgramSettings(const QUrl& target)
{
    const auto named = [](const QString& path) {
        return path.section(u'/', -1).compare(QLatin1String("sorvy.ini"), Qt::CaseInsensitive) == 0;
    };
    const QString path = LocalPathOf(target);
    return named(path) || named(CanonicalPath(path));
}

class PageReach : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const Request::ResourceType type = info.resourceType();
        // A viewer of local files has nothing to fetch from anywhere else: no address on the
        // network, no WebSocket.
        if (!url.isLocalFile())
            info.block(true);
        // Shown in the view only when the user opens it.
        else if (type != Request::ResourceTypeMainFrame && IsProgramSettings(url))
            info.block(true);
        // Local pages can reach into the documents of their frames, so a frame shows only what
        // lies beside the page, and a script may read, with fetch() or XMLHttpRequest, just what
        // a frame could show it: an offline documentation's search reads its pages' sources.
        else if ((type == Request::ResourceTypeSubFrame || type == Request::ResourceTypeObject ||
                  type == Request::ResourceTypeXhr) &&
                 !InFolderOfPage(info.firstPartyUrl(), url))
            info.block(true);
    }
};

}  // namespace

QByteArray OfflineEngineFlags()
{
    // WebRTC opens its connections past the request hook. Without UDP it may only use TCP through
    // the proxy, and the proxy named here is a closed port, also for loopback addresses.
    return QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp "
                             "--proxy-server=socks5://127.0.0.1:1 --proxy-bypass-list=<-loopback>");
}

QWebEngineProfile* NewPageProfile(QObject* owner)
{
    auto* profile = new QWebEngineProfile(owner);
    QWebEngineSettings* settings = profile->settings();
    // This engine loads no file a page names, not even its images, unless local pages may access
    // file URLs; the request hook keeps that access to what the tags of a page name.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    profile->setUrlRequestInterceptor(new PageReach(profile));
    return profile;
}
