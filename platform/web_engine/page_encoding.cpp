/*
 * Keeps, per local page file, an encoding the reader picked and applies it to each later request
 * for that page. An interceptor marks the requests of the main frame, its sub-frames and objects
 * via page_origins, and the load handler asks the finished document which character set it ended
 * up with. AddMenu builds the choice from that state, and Choose stores or drops the choice and
 * reloads, so the marker sees the new value on the next request.
 */
#include "platform/web_engine/page_encoding.h"

#include "encodings/text_encoding.h"
#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/web_engine/page_origins.h"
#include "platform/web_engine/page_requests.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>
#include <array>

namespace {

// Japanese first, as the reader here meets them; then those of pages from elsewhere.
constexpr std::array<const char*, 6> kJapanese{encodings::kUtf8,      encodings::kShiftJis, encodings::kEucJp,
                                               encodings::kIso2022Jp, encodings::kUtf16Le,  encodings::kUtf16Be};
constexpr std::array<const char*, 4> kElsewhere{"windows-1252", "GB18030", "Big5", "EUC-KR"};

// A page's file, whatever name or link leads to it; the path as it stands for a file not there.
QString FileOf(const QUrl& url)
{
    // Pages not served from a local file get no file, so Choose refuses them and they can never
    // carry a choice.
    if (!OnThisMachine(url))
        return {};
    const QString path = LocalPathOf(url);
    const QString canonical = CanonicalPath(path);
    return canonical.isEmpty() ? path : canonical;
}

}  // namespace

bool IsChoosableEncoding(QByteArrayView encoding)
{
    // The match is byte for byte, so a name differing only in case is not taken.
    const auto is = [encoding](const char* name) { return encoding == QByteArrayView(name); };
    return std::any_of(kJapanese.begin(), kJapanese.end(), is) || std::any_of(kElsewhere.begin(), kElsewhere.end(), is);
}

// Marks the requests of a page with a chosen encoding, and of its frames, so that the files come
// served in it.
class PageEncoding::Marker : public QWebEngineUrlRequestInterceptor {
public:
    explicit Marker(PageEncoding* owner) : QWebEngineUrlRequestInterceptor(owner), owner_(owner) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // Frames and objects are keyed by the top page, so they follow whatever was chosen for it.
        QUrl page;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
            page = info.requestUrl();
            break;
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeObject:
            page = info.firstPartyUrl();
            break;
        // Scripts, style sheets, pictures and other subresources pass unmarked.
        default:
            return;
        }
        const QByteArray chosen = owner_->ChosenFor(page);
        if (!chosen.isEmpty())
            page_origins::ReadAs(info, chosen);
    }

private:
    PageEncoding* const owner_;
};

PageEncoding::PageEncoding(QWebEngineView* view) : QObject(view), view_(view)
{
    OnPageRequests(view->page(), new Marker(this));
    // The menu names what the engine settled on by itself; it says so only when asked.
    connect(view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A new load forgets the old answer, so the menu never shows the previous document's
        // encoding while this one loads.
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            settled_.clear();
        if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus)
            return;
        // The application world keeps the page's own scripts from altering what is read back.
        view_->page()->runJavaScript(QStringLiteral("document.characterSet"), QWebEngineScript::ApplicationWorld,
                                     [self = QPointer<PageEncoding>(this), url = info.url()](const QVariant& name) {
                                         // The QPointer guards against the view, and this object
                                         // with it, being gone before the answer comes.
                                         if (self) {
                                             self->settledFor_ = url;
                                             self->settled_ = name.toString();
                                         }
                                     });
    });
}

QByteArray PageEncoding::ChosenFor(const QUrl& url) const { return chosen_.value(FileOf(url)); }

// An answer recorded for an earlier address is ignored once the view has moved on.
QString PageEncoding::Settled() const { return settledFor_ == view_->url() ? settled_ : QString(); }

void PageEncoding::AddMenu(QMenu* menu)
{
    QMenu* sub = menu->addMenu(QStringLiteral("文字コード"));
    sub->setEnabled(!view_->url().isEmpty());
    const QByteArray chosen = ChosenFor(view_->url());
    auto* group = new QActionGroup(sub);
    const auto add = [&](const QString& text, const QByteArray& encoding) {
        QAction* entry = sub->addAction(text, this, [this, encoding] { Choose(encoding); });
        entry->setCheckable(true);
        // The automatic entry carries an empty encoding, so it is checked exactly when nothing is
        // chosen.
        entry->setChecked(encoding == chosen);
        group->addAction(entry);
    };
    const QString settled = Settled();
    // With nothing chosen and the engine having reported Shift_JIS, the entry reads
    // 自動判定（Shift_JIS）.
    add(chosen.isEmpty() && !settled.isEmpty() ? QStringLiteral("自動判定（%1）").arg(settled) : QStringLiteral("自動判定"),
        {});
    sub->addSeparator();
    for (const char* name : kJapanese)
        add(QString::fromLatin1(name), name);
    sub->addSeparator();
    for (const char* name : kElsewhere)
        add(QString::fromLatin1(name), name);
}

void PageEncoding::Choose(const QByteArray& encoding)
{
    const QString file = FileOf(view_->url());
    // Picking the entry already in force, or any entry for a non-local page, neither changes the
    // table nor reloads.
    if (file.isEmpty() || chosen_.value(file) == encoding)
        return;
    if (encoding.isEmpty())
        chosen_.remove(file);
    else
        chosen_.insert(file, encoding);
    // Bypassing the cache makes the engine request the file again, so the marker can serve it in
    // the new encoding.
    view_->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}
