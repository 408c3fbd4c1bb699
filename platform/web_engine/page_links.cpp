#include "platform/web_engine/page_links.h"

#include "platform/browser/local_address.h"
#include "platform/browser/outside_address.h"
#include "platform/desktop/desktop_services.h"
#include "platform/paths/native_path.h"
#include "platform/paths/separator.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

using Request = QWebEngineNavigationRequest;

// How long after a click or a key in the page a navigation still counts as its doing. A link
// followed takes the engine a few milliseconds, a busy machine's some hundred; a page's timer
// that happens to fire within this time after an unrelated click gets no more than the question
// the click would have brought.
constexpr qint64 kUserMoment = 2000;

// A program, or a launcher that starts one: handed to the desktop, the file would run rather
// than be shown.
bool Runs(const QString& path)
{
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return true;
#ifdef Q_OS_UNIX
    const std::optional<QByteArray> native = NativeOfText(path);
    return !native || ::access(native->constData(), X_OK) == 0;
#else
    return QFileInfo(path).isExecutable();
#endif
}

QString Refused(const QUrl& url)
{
    return QStringLiteral("ページのスクリプトが開こうとした %1 を止めました").arg(ShownAddress(url));
}

QString Missing(const QString& path) { return QStringLiteral("ファイル %1 は存在しません").arg(LegibleText(path)); }

}  // namespace

PageLinks::PageLinks(QWebEngineView* view, DesktopServices& desktop) : QObject(view), view_(view), desktop_(desktop)
{
    QWebEnginePage* page = view->page();
    // Every scheme comes to Navigation, which lets the engine open none of them itself.
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    connect(page, &QWebEnginePage::navigationRequested, this, &PageLinks::Navigation);
    connect(page, &QWebEnginePage::newWindowRequested, this, &PageLinks::NewWindow);
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &PageLinks::Download);
    qApp->installEventFilter(this);
}

bool PageLinks::eventFilter(QObject* watched, QEvent* event)
{
    // A click follows a link on the button's release; Enter follows a focused link or sends a
    // form, Space presses a button.
    const QEvent::Type type = event->type();
    bool input = type == QEvent::MouseButtonRelease;
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        input = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (input && watched->isWidgetType() && view_->isAncestorOf(static_cast<QWidget*>(watched)))
        lastInput_.start();
    return false;
}

bool PageLinks::UserJustActed() const { return lastInput_.isValid() && lastInput_.elapsed() < kUserMoment; }

void PageLinks::Later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

void PageLinks::Navigation(QWebEngineNavigationRequest& request)
{
    const Request::NavigationType type = request.navigationType();
    // Back, forward and reload move among pages the view has shown already.
    if (type == Request::BackForwardNavigation || type == Request::ReloadNavigation)
        return;
    const QUrl url = request.url();
    const bool mainFrame = request.isMainFrame();
    // The program's own loads are typed: a file chosen in the lists, the menu's "open link". A
    // script's navigation calls itself a clicked link too, so only the user's input tells them
    // apart.
    const bool user = type == Request::TypedNavigation ||
                      ((type == Request::LinkClickedNavigation || type == Request::FormSubmittedNavigation) &&
                       UserJustActed());

    if (url.isLocalFile()) {
        const QString path = LocalPathOf(url);
        const std::optional<NativeStatus> status = StatusOf(path);
        if (status && status->file) {
            if (mainFrame)
                asked_ = user ? url : QUrl();
            return;
        }
        // A frame's own source that is no file: what a frame may show decides, as before.
        if (!mainFrame && !user)
            return;
        request.reject();
        emit Rejected(url);
        if (!status) {
            Later([this, path] { emit Done(Missing(path)); });
        } else if (!status->folder) {
            Later([this, url] { emit Done(QStringLiteral("%1 は開けません").arg(ShownAddress(url))); });
        } else if (user) {
            Later([this, folder = ListedPathOf(url)] { emit FolderClicked(folder); });
        } else {
            Later([this, url] { emit Done(Refused(url)); });
        }
        return;
    }

    // Frames the page makes of its own text (srcdoc, data) hold nothing from elsewhere.
    if (!mainFrame && !user && IsEngineOwn(url))
        return;
    // Nothing beyond the local files loads in the view; a frame that asks for more stays empty.
    request.reject();
    emit Rejected(url);
    if (!mainFrame && !user)
        return;
    if (!user)
        Later([this, url] { emit Done(Refused(url)); });
    else if (IsEngineOwn(url))
        Later([this, url] { emit Done(QStringLiteral("%1 は開けません").arg(ShownAddress(url))); });
    else
        Later([this, url] { emit Done(OfferToDesktop(desktop_, url)); });
}

void PageLinks::NewWindow(QWebEngineNewWindowRequest& request)
{
    // A request left unopened opens nothing: the engine drops the page it made for it.
    const QUrl url = request.requestedUrl();
    if (url.isEmpty())
        return;
    if (!request.isUserInitiated() || !UserJustActed()) {
        Later([this, url] { emit Done(Refused(url)); });
        return;
    }
    // This viewer has one window: what a click would open in a new one comes into the view, as
    // the program's own load, and back returns to the page.
    Later([this, url] { view_->load(url); });
}

void PageLinks::Download(QWebEngineDownloadRequest* download)
{
    // The view saves nothing a page names: a download left unaccepted writes nothing.
    download->cancel();
    const QUrl url = download->url();
    const bool user = (!asked_.isEmpty() && url == asked_) || UserJustActed();
    asked_.clear();
    Later([this, url, user] {
        if (!user) {
            emit Done(Refused(url));
        } else if (url.isLocalFile()) {
            const QString path = QDir::toNativeSeparators(LocalPathOf(url));
            const QString shown = LegibleText(path);
            if (!StatusOf(path))
                emit Done(Missing(path));
            else if (Runs(path))
                emit Done(QStringLiteral("ファイル %1 はプログラムとして実行されるため、開きませんでした").arg(shown));
            else if (desktop_.ShellExecute(view_->window(), path, platform::FolderOf(path)))
                emit Done(QStringLiteral("ファイル %1 を関連づけられたプログラムに渡しました").arg(shown));
            else
                emit Done(QStringLiteral("ファイル %1 を関連づけられたプログラムに渡せませんでした").arg(shown));
        } else if (IsEngineOwn(url)) {
            emit Done(QStringLiteral("%1 は開けません").arg(ShownAddress(url)));
        } else {
            emit Done(OfferToDesktop(desktop_, url));
        }
    });
}
