#include "platform/web_engine/page_links.h"

#include "platform/browser/local_address.h"
#include "platform/browser/outside_address.h"
#include "platform/desktop/desktop_documents.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"
#include "platform/web_engine/page_origins.h"
#include "platform/web_engine/user_acts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

using Request = QWebEngineNavigationRequest;

QString Refused(const QUrl& url)
{
    return QStringLiteral("ページのスクリプトが開こうとした %1 を止めました").arg(ShownAddress(url));
}

QString Missing(const QString& path) { return QStringLiteral("ファイル %1 は存在しません").arg(LegibleText(path)); }

QString CannotOpen(const QUrl& url) { return QStringLiteral("%1 は開けません").arg(ShownAddress(url)); }

// Whether the local file at path lies in the folder of the page at page, or below it, links
// followed.
bool InFolderOfPage(const QUrl& page, const QString& path)
{
    if (!OnThisMachine(page))
        return false;
    QString folder = CanonicalPath(platform::FolderOf(QDir::toNativeSeparators(LocalPathOf(page))));
    const QString target = CanonicalPath(path);
    if (folder.isEmpty() || target.isEmpty())
        return false;
    if (!folder.endsWith(platform::kSeparator))
        folder += platform::kSeparator;
    return target.startsWith(folder);
}

// A target that names a frame, not a new window, this one or one above (the engine's own names).
bool IsFrameName(const QString& target)
{
    return !target.isEmpty() && !target.startsWith(u'_');
}

bool SameFile(const QUrl& a, const QUrl& b)
{
    return OnThisMachine(a) && OnThisMachine(b) ? LocalPathOf(a) == LocalPathOf(b) : a == b;
}

}  // namespace

PageLinks::PageLinks(QWebEngineView* view, DesktopServices& desktop, UserActs& acts)
    : QObject(view), view_(view), desktop_(desktop), acts_(acts)
{
    QWebEnginePage* page = view->page();
    // Every scheme comes to Navigation, which lets the engine open none of them itself.
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    connect(page, &QWebEnginePage::navigationRequested, this, &PageLinks::Navigation);
    connect(page, &QWebEnginePage::newWindowRequested, this, &PageLinks::NewWindow);
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &PageLinks::Download);
}

void PageLinks::Later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

std::function<void(const QString&)> PageLinks::SaidLater()
{
    return [self = QPointer<PageLinks>(this)](const QString& text) {
        if (self)
            emit self->Done(text);
    };
}

void PageLinks::Load(const QUrl& url, bool user)
{
    unasked_ = user ? QUrl() : url;
    view_->load(url);
}

void PageLinks::Navigation(QWebEngineNavigationRequest& request)
{
    const Request::NavigationType type = request.navigationType();
    // Back, forward and reload move among pages the view has shown already.
    if (type == Request::BackForwardNavigation || type == Request::ReloadNavigation)
        return;
    const QUrl url = request.url();
    const bool mainFrame = request.isMainFrame();
    // The empty page a frame gets in place of what it may not show.
    if (url == page_origins::BlankUrl())
        return;
    // The program's own loads are typed: a file chosen in the lists, the menu's "open link", a
    // link the user opened in a new window. Any other is a link's or a script's, told apart by
    // the user's acts.
    const bool unasked = type == Request::TypedNavigation && !unasked_.isEmpty() && SameFile(url, unasked_);
    if (unasked)
        unasked_.clear();
    const bool program = type == Request::TypedNavigation && !unasked;

    if (OnThisMachine(url)) {
        const QString path = LocalPathOf(url);
        const std::optional<NativeStatus> status = StatusOf(path);
        // A page the view shows, whoever asked: it stays in the view, under its own reach. What
        // turns out to be no page becomes a download, which is the user's only when asked.
        if (status && status->file) {
            if (mainFrame)
                asked_ = program ? url : QUrl();
            return;
        }
        // A frame shows what its page may reach (and nothing where it names no file); a link
        // the user clicked in it to a folder opens the folder in the lists as well.
        if (!mainFrame && !program) {
            if (status && status->folder)
                acts_.WhenKnown(url, [this, url](bool user, bool) {
                    if (user)
                        emit FolderClicked(ListedPathOf(url));
                });
            return;
        }
        request.reject();
        emit Rejected(url);
        if (!status) {
            Later([this, path] { emit Done(Missing(path)); });
            return;
        }
        if (!status->folder) {
            Later([this, url] { emit Done(CannotOpen(url)); });
            return;
        }
        const auto folder = [this, url](bool user, bool) {
            if (user)
                emit FolderClicked(ListedPathOf(url));
            else
                emit Done(Refused(url));
        };
        if (program)
            Later([folder] { folder(true, false); });
        else
            acts_.WhenKnown(url, folder);
        return;
    }

    // Frames the page makes of its own text (srcdoc, data) hold nothing from elsewhere.
    if (!mainFrame && !program && IsEngineOwn(url))
        return;
    // Nothing beyond the local files loads in the view; a frame that asks for more stays empty.
    request.reject();
    emit Rejected(url);
    const auto outside = [this, url, mainFrame](bool user, bool) {
        if (!user) {
            if (mainFrame)
                emit Done(Refused(url));
        } else if (IsEngineOwn(url)) {
            emit Done(CannotOpen(url));
        } else {
            emit Done(OfferToDesktop(desktop_, url, SaidLater()));
        }
    };
    if (program)
        Later([outside] { outside(true, false); });
    else
        acts_.WhenKnown(url, outside);
}

void PageLinks::NewWindow(QWebEngineNewWindowRequest& request)
{
    // A request left unopened opens nothing: the engine drops the page it made for it.
    const QUrl url = request.requestedUrl();
    if (url.isEmpty())
        return;
    if (!request.isUserInitiated()) {
        Later([this, url] { emit Done(Refused(url)); });
        return;
    }
    // This viewer has one window: what a click would open in a new one comes into the view, and
    // back returns to the page. A window the page's script opened on the user's click shows a
    // local page as a link of the page's would, and nothing more.
    acts_.WhenKnownTarget(url, [this, url](bool user, bool, const QString& target) {
        if (user && OnThisMachine(url) && IsFrameName(target))
            ShowInFrame(target, url);
        else if (user || OnThisMachine(url))
            Load(url, user);
        else
            emit Done(Refused(url));
    });
}

// The engine lets a frame's link show its page in another frame only when the two frames, or
// the page above them, are of one origin. Where a page reads nothing, each of its frames is an
// origin of its own, so that none reads another: the engine then takes the frame's name for a
// window of that name. The page at the top may always show a page in its own frames, so the
// program asks it to, in its world, where the page's script has no say.
void PageLinks::ShowInFrame(const QString& name, const QUrl& url)
{
    const QString script = QStringLiteral(R"((() => {
  const [name, url] = %1;
  const find = w => {
    let frame = null;
    try { frame = w[name]; if (!frame || frame === w || frame.parent !== w) frame = null; } catch (e) { frame = null; }
    for (let i = 0; !frame && i < w.length; ++i) { try { frame = find(w[i]); } catch (e) {} }
    return frame;
  };
  const frame = find(window);
  if (!frame) return false;
  frame.location.href = url;
  return true;
})())")
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name, url.toString(QUrl::FullyEncoded)})
                                                          .toJson(QJsonDocument::Compact)));
    view_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                 [self = QPointer<PageLinks>(this), url](const QVariant& shown) {
                                     // No frame of that name: a window of its own, which is this view.
                                     if (self && !shown.toBool())
                                         self->Load(url, true);
                                 });
}

void PageLinks::Download(QWebEngineDownloadRequest* download)
{
    // The view saves nothing a page names: a download left unaccepted writes nothing.
    download->cancel();
    const QUrl url = download->url();
    const bool program = !asked_.isEmpty() && SameFile(url, asked_);
    asked_.clear();
    const auto decide = [this, url](bool user, bool downloadLink) {
        if (!user)
            emit Done(Refused(url));
        else if (OnThisMachine(url))
            HandOff(url, downloadLink);
        else if (IsEngineOwn(url))
            emit Done(CannotOpen(url));
        else
            emit Done(OfferToDesktop(desktop_, url, SaidLater()));
    };
    if (program)
        Later([decide] { decide(true, false); });
    else
        acts_.WhenKnown(url, decide);
}

void PageLinks::HandOff(const QUrl& url, bool downloadLink)
{
    const QString path = QDir::toNativeSeparators(LocalPathOf(url));
    const QString shown = LegibleText(path);
    if (!StatusOf(path)) {
        emit Done(Missing(path));
        return;
    }
    // A page's download link hands on only what the page itself holds.
    if (downloadLink && !InFolderOfPage(view_->url(), path)) {
        emit Done(QStringLiteral("ファイル %1 はページのフォルダの外にあるため、開きませんでした").arg(shown));
        return;
    }
    const DocumentVerdict verdict = JudgeDocument(path);
    if (verdict.runs)
        emit Done(QStringLiteral("ファイル %1 はプログラムとして実行されるため、開きませんでした").arg(shown));
    else if (!verdict.document)
        emit Done(QStringLiteral("ファイル %1 は文書として開ける種類（%2）ではないため、開きませんでした").arg(shown, verdict.type));
    else if (desktop_.ShellExecute(view_->window(), verdict.target, platform::FolderOf(verdict.target),
                                   [said = SaidLater(), shown](const QString& why) {
                                       said(QStringLiteral("ファイル %1 を開けませんでした。%2")
                                                .arg(shown, why));
                                   }))
        emit Done(QStringLiteral("ファイル %1 を関連づけられたプログラムに渡しました").arg(shown));
    else
        emit Done(QStringLiteral("ファイル %1 を関連づけられたプログラムに渡せませんでした").arg(shown));
}
