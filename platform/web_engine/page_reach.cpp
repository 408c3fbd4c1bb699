#include "platform/web_engine/page_reach.h"

#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/web_engine/page_origins.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {

using Request = QWebEngineUrlRequestInfo;

QString WithSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

bool Within(const QString& path, const QString& folder) { return path.startsWith(WithSlash(folder)); }

// Whether a name on the way from folder down to path starts with a dot: what the user keeps out
// of sight (keys, a version history, settings) is no page's.
bool HiddenBelow(const QString& path, const QString& folder)
{
    const QStringList names = path.mid(WithSlash(folder).size()).split(u'/', Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return name.startsWith(u'.'); });
}

// The folder both lie in.
QString CommonFolder(const QString& a, const QString& b)
{
    const QStringList left = a.split(u'/', Qt::SkipEmptyParts);
    const QStringList right = b.split(u'/', Qt::SkipEmptyParts);
    QString common = QStringLiteral("/");
    for (qsizetype i = 0; i < left.size() && i < right.size() && left[i] == right[i]; ++i)
        common = WithSlash(common) + left[i];
    return common;
}

// The path with its links resolved; for a file that is not there, its folder's.
QString CanonicalOf(const QString& path)
{
    const QString canonical = CanonicalPath(path);
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = CanonicalPath(path.section(u'/', 0, -2));
    return folder.isEmpty() ? QDir::cleanPath(path) : WithSlash(folder) + path.section(u'/', -1);
}

class PageReach : public QWebEngineUrlRequestInterceptor {
public:
    PageReach(std::function<QStringList()> settings, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), findSettings_(std::move(settings))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const Request::ResourceType type = info.resourceType();
        // A viewer of local files has nothing to fetch from anywhere else: no address on the
        // network, no WebSocket.
        if (!OnThisMachine(url)) {
            info.block(true);
            return;
        }
        if (url == page_origins::BlankUrl())
            return;
        const QString path = LocalPathOf(url);
        // The page itself, wherever the user or a link opened it, under its folder's origin.
        // The engine keeps the fragment of the address it was asked for across a redirect and
        // may or may not hand it here: the page is told apart without it, and a redirect that
        // did not carry it would be made again for ever.
        if (type == Request::ResourceTypeMainFrame) {
            QUrl own = page_origins::PageUrl(path);
            if (url.hasQuery())
                own.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
            if (own != url.adjusted(QUrl::RemoveFragment)) {
                if (url.hasFragment())
                    own.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
                info.redirect(own);
            }
            return;
        }
        const bool frame = type == Request::ResourceTypeSubFrame || type == Request::ResourceTypeObject;
        // A frame that may not show its file shows nothing, the same for a file that is there and
        // one that is not.
        const auto refuse = [&] {
            if (frame)
                info.redirect(page_origins::BlankUrl());
            else
                info.block(true);
        };
        const std::optional<NativeStatus> status = StatusOf(path);
        if (IsSettings(path) || (frame && !(status && status->file))) {
            refuse();
            return;
        }
        const QString canonical = CanonicalOf(path);
        const std::optional<page_origins::Site> asker = page_origins::SiteOf(info.initiator());
        const QString near = asker ? asker->folder : canonical.section(u'/', 0, -2);
        const bool inSite = asker && Within(canonical, asker->folder);
        if (inSite ? HiddenBelow(canonical, asker->folder) : HiddenBelow(canonical, CommonFolder(canonical, near))) {
            refuse();
            return;
        }
        // Its own file, of its own origin: read as the web reads a site's.
        if (inSite && asker->readable && url.scheme() == kPageScheme && url.host() == info.initiator().host())
            return;
        if (frame) {
            // A frame of the page's own folder, where the page may not read it: shown in an origin
            // of its own. Anything else, nothing.
            const std::optional<page_origins::Site> alone = page_origins::SiteOf(url);
            if (alone && !alone->readable && alone->folder == canonical)
                return;
            info.redirect(inSite ? page_origins::IsolatedUrl(path) : page_origins::BlankUrl());
            return;
        }
        switch (type) {
        case Request::ResourceTypeStylesheet:
        case Request::ResourceTypeScript:
        case Request::ResourceTypeImage:
        case Request::ResourceTypeSubResource:
        case Request::ResourceTypeMedia:
        case Request::ResourceTypeFavicon: {
            // Shown and run as a page from another site is on the web, and read by none of its
            // scripts (page_origins.h). The engine fails a request sent on to its own address.
            const QUrl shown = page_origins::ShownUrl(path);
            if (url != shown && !page_origins::IsShownFileUrl(url))
                info.redirect(shown);
            return;
        }
        case Request::ResourceTypeFontResource:
            // Fonts are always asked for in the open, and a page gets no byte of one: only the
            // shapes it draws. The engine gives them from file addresses, also to another origin.
            if (url.scheme() == kPageScheme)
                info.redirect(FileUrlOfPath(path));
            return;
        default:
            info.block(true);
            return;
        }
    }

private:
    // The program's settings are the user's, never a page's, wherever they lie: a page in the
    // program's folder, or in a folder that holds the user's configuration folder, has them in
    // its folder too. Known by the file itself, whatever name or link leads to it, and by name.
    bool IsSettings(const QString& path) const
    {
        const auto named = [](const QString& name) {
            return name.section(u'/', -1).compare(QLatin1String("sorvy.ini"), Qt::CaseInsensitive) == 0;
        };
        if (named(path) || named(CanonicalPath(path)))
            return true;
        const std::optional<NativeStatus> file = StatusOf(path);
        if (!file)
            return false;
        if (findSettings_)
            settings_ = std::exchange(findSettings_, {})();
        return std::any_of(settings_.begin(), settings_.end(), [&](const QString& setting) {
            const std::optional<NativeStatus> own = StatusOf(setting);
            return own && own->device == file->device && own->inode == file->inode;
        });
    }

    mutable std::function<QStringList()> findSettings_;
    mutable QStringList settings_;
};

}  // namespace

QByteArray OfflineEngineFlags()
{
    // WebRTC opens its connections past the request hook. Without UDP it may only use TCP through
    // the proxy, and the proxy named here is a closed port, also for loopback addresses.
    return QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp "
                             "--proxy-server=socks5://127.0.0.1:1 --proxy-bypass-list=<-loopback>");
}

QWebEngineProfile* NewPageProfile(QObject* owner, std::function<QStringList()> settings)
{
    auto* profile = new QWebEngineProfile(owner);
    QWebEngineSettings* engine = profile->settings();
    // Local files stay readable by no page's script: the page's own folder is read under its
    // origin, through the program's scheme, and the files that others only show stay file URLs,
    // which the engine shows but does not hand over.
    engine->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    engine->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page_origins::Serve(profile);
    profile->setUrlRequestInterceptor(new PageReach(std::move(settings), profile));
    return profile;
}
