#include "platform/web_engine/web_browser_view.h"

#include "platform/web_engine/drawing_window.h"
#include "platform/web_engine/japanese_page.h"
#include "platform/web_engine/live_reload.h"
#include "platform/browser/local_address.h"
#include "platform/web_engine/page_health.h"
#include "platform/web_engine/page_encoding.h"
#include "platform/web_engine/page_links.h"
#include "platform/web_engine/page_print.h"
#include "platform/paths/native_path.h"
#include "platform/desktop/desktop_services.h"
#include "platform/web_engine/page_origins.h"
#include "platform/web_engine/page_reach.h"
#include "platform/web_engine/reload_place.h"
#include "platform/web_engine/script_boxes.h"
#include "platform/web_engine/user_acts.h"
#include "settings/profile_place.h"

#include <QApplication>
#include <QLocale>
#include <QOpenGLWidget>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

namespace {

QString LoadingText(const QUrl& url, int percent)
{
    return QStringLiteral("%1 を開いています... %2%").arg(ShownAddress(url)).arg(percent);
}

// A page without a title of its own gets the engine's stand-in, its address (or the address's
// last part, still encoded: "x%2520y.txt"); the caption names the file instead, as the user
// spells it.
QString CaptionOf(const QString& title, const QUrl& url)
{
    if (!OnThisMachine(url))
        return title;
    const QString name = LocalPathOf(url).section(u'/', -1);
    const bool standIn = title.startsWith(kPageScheme + QLatin1String("://")) ||
                         (!name.isEmpty() && NativeOfText(name) == QByteArray::fromPercentEncoding(title.toUtf8()));
    return standIn ? LegibleName(name) : title;
}

// Pages and notes without a declared charset are mostly Japanese, many in legacy encodings. The
// engine guesses their encoding with its interface language as the hint, and takes that language
// from the default locale when it starts: left to the desktop's, an EUC-JP note comes out as
// Chinese. Put back right after the view is made, the hint is lost again before the first page
// loads, so the program's default locale stays Japanese, as its interface is.
//
// The engine takes its flags from the environment when it starts, the program's own and no one
// else's. It composes a page's layers in software: composed on the GPU, its start often raced to
// make the compositor's context before its GPU thread was ready, lost, tried again, and said so
// on the terminal ("Failed to send GpuControl.CreateCommandBuffer"). Pages of text and pictures
// come up as fast either way (bench/startup_bench.py).
QWebEngineView* JapaneseEngineView(QObject* owner, std::function<QStringList()> settings,
                                   const std::function<void(QMenu*)>& moreInMenu)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", OfflineEngineFlags() + " --disable-gpu-compositing");
    page_origins::RegisterScheme();
    auto* view = new QWebEngineView;
    view->setPage(new JapanesePage(NewPageProfile(owner, std::move(settings)), view));
    page_origins::GiveFetch(view->page());
    UseJapaneseMenu(view, moreInMenu);
    return view;
}

// The program's profile files, wherever this user's may be: no page reaches them.
QStringList SettingsFiles(DesktopServices& desktop)
{
    const profile::Place place = profile::DecidePlace(desktop.AppDirectory(), profile::ConfigEnvironment::Current());
    QStringList files{place.programFile};
    if (!place.userFile.isEmpty())
        files << place.userFile;
    return files;
}

}  // namespace

WebBrowserView::WebBrowserView(DesktopServices& desktop, QObject* parent)
    : BrowserView(parent),
      view_(JapaneseEngineView(this, [&desktop] { return SettingsFiles(desktop); },
                               [this](QMenu* menu) { AddPageEntries(menu); }))
{
    // The engine draws its page through OpenGL into a child it makes when first shown. A window
    // that meets such a child only after it is on screen is made anew, and the new one forgets
    // it was maximized. A hidden OpenGL child, there from the start, has the window that takes
    // the view made for OpenGL at once.
    auto* openGlFromTheStart = new QOpenGLWidget(view_);
    openGlFromTheStart->hide();
    HideDrawingWindowsFromReaders(view_);

    // The engine draws the page in a child of the view that goes with the page's renderer. The
    // focus it held went nowhere, and the window's keys for the page, F5 the first, with it: a
    // reader could no longer reload the page that ended. The view keeps the focus instead, and
    // hands it on to the next child once a renderer is back.
    connect(qApp, &QApplication::focusChanged, view_, [this](QWidget* old, QWidget* now) {
        if (now || !old || !view_->isAncestorOf(old))
            return;
        QMetaObject::invokeMethod(view_, [this] {
            if (!QApplication::focusWidget() && view_->isVisible() && view_->window()->isActiveWindow())
                view_->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    });
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { emit LocationChange(LocationOf(url)); });
    connect(view_, &QWebEngineView::titleChanged, this,
            [this](const QString& title) { emit TitleChange(CaptionOf(title, view_->url())); });
    // The link under the mouse shows in the status line while it is there, then what was there.
    connect(view_->page(), &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        emit StatusTextChange(url.isEmpty() ? settled_ : ShownAddress(QUrl(url)));
    });
    connect(view_->page(), &QWebEnginePage::loadingChanged, this, &WebBrowserView::Loading);
    // A large file takes a while; the status line counts it up.
    connect(view_, &QWebEngineView::loadProgress, this, [this](int percent) {
        if (!loading_.isEmpty() && percent < 100) {
            settled_ = LoadingText(loading_, percent);
            emit StatusTextChange(settled_);
        }
    });
    // A jump within the page, by an anchor or by back and forward between its anchors, loads
    // nothing and is done at once.
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        const bool samePage = url.adjusted(QUrl::RemoveFragment) == shown_.adjusted(QUrl::RemoveFragment);
        shown_ = url;
        if (samePage && loading_.isEmpty())
            Settle(QStringLiteral("完了"));
    });

    auto* acts = new UserActs(view_->page());
    static_cast<JapanesePage*>(view_->page())->setConsoleTap(
        [acts](const QString& message, const QString&) { return acts->Heard(message); });
    auto* links = new PageLinks(view_, desktop, *acts);
    // A refused address never loads: the status line shows no loading of it, and goes on with
    // what it showed before.
    connect(links, &PageLinks::Rejected, this, [this](const QUrl& url) {
        rejected_ = url;
        if (loading_ == url)
            Settle(beforeLoading_);
    });
    // What a page's own script was stopped from opening while the page loaded stays said once the
    // page is shown, whichever of the two the engine reports first.
    connect(links, &PageLinks::Done, this, [this](const QString& text) {
        if (!pageLoading_.isEmpty())
            saidWhileLoading_ = text;
        Settle(text);
    });
    connect(links, &PageLinks::FolderClicked, this, &BrowserView::FolderLinkClicked);

    auto* boxes = static_cast<JapanesePage*>(view_->page())->Boxes();
    health_ = new PageHealth(view_->page(), boxes);
    connect(boxes, &ScriptBoxes::Refusing, this, [this] {
        const QString text = QStringLiteral("このページはメッセージを次々に表示しようとするため、これ以上は表示しません。"
                                            "ほかのファイルを開くか「更新」で、また表示します");
        if (!pageLoading_.isEmpty())
            saidWhileLoading_ = text;
        Settle(text);
    });
    // Said while it lasts; what the page's loading came to is said again once it answers.
    connect(health_, &PageHealth::Hangs, this, [this] {
        emit StatusTextChange(QStringLiteral("ページが応答していません。ほかのファイルを開くか、「一つ前へ」「一つ後ろへ」"
                                             "「更新」で、このページを止めて移ります"));
    });
    connect(health_, &PageHealth::AnswersAgain, this, [this] { emit StatusTextChange(settled_); });
    connect(health_, &PageHealth::Ended, this, [this] {
        pageLoading_.clear();
        Settle(QStringLiteral("ページを表示していたプロセスが終了したため、ページを表示できなくなりました。"
                              "「更新」で表示し直します"));
    });
    liveReload_ = new LiveReload(view_, *health_);
    connect(liveReload_, &LiveReload::Said, this, &WebBrowserView::Settle);
    print_ = new PagePrint(view_);
    KeepPlaceOnReload(view_);
    encoding_ = new PageEncoding(view_);
}

void WebBrowserView::Loading(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (info.url() == rejected_)
            break;
        if (loading_.isEmpty())
            beforeLoading_ = settled_;
        loading_ = info.url();
        pageLoading_ = info.url();
        saidWhileLoading_.clear();
        settled_ = LoadingText(loading_, 0);
        emit StatusTextChange(settled_);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        rejected_.clear();
        const QString reloaded = liveReload_->TakeNote(info.url());
        const QString said = std::exchange(saidWhileLoading_, {});
        pageLoading_.clear();
        Settle(!said.isEmpty() ? said : !reloaded.isEmpty() ? reloaded : QStringLiteral("完了"));
        emit DocumentComplete();
        break;
    }
    // The address that failed, never the page still shown nor the engine's own error page.
    case QWebEngineLoadingInfo::LoadFailedStatus:
        pageLoading_.clear();
        Settle(QStringLiteral("%1 を表示できませんでした").arg(ShownAddress(info.url())));
        emit DocumentComplete();
        break;
    // Refused, or found to be no page and handed on: the view stays as it was, and what became
    // of the address, if anything, is said by whoever took it.
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (pageLoading_ == info.url())
            pageLoading_.clear();
        if (loading_ == info.url())
            Settle(beforeLoading_);
        emit DocumentComplete();
        break;
    }
}

void WebBrowserView::Settle(const QString& text)
{
    loading_.clear();
    settled_ = text;
    emit StatusTextChange(text);
}

// The view's page goes before the profile it was made with.
WebBrowserView::~WebBrowserView() { delete view_; }

QWidget* WebBrowserView::Widget() const { return view_; }

bool WebBrowserView::Navigate(const QString& address)
{
    const std::optional<QUrl> url = UrlOfAddress(address);
    if (!url)
        return false;
    health_->Leave([this, page = page_origins::PageUrl(LocalPathOf(*url))] { view_->setUrl(page); });
    return true;
}

bool WebBrowserView::GoBack()
{
    if (!view_->history()->canGoBack())
        return false;
    health_->Leave([this] { view_->back(); });
    return true;
}

bool WebBrowserView::GoForward()
{
    if (!view_->history()->canGoForward())
        return false;
    health_->Leave([this] { view_->forward(); });
    return true;
}

bool WebBrowserView::Refresh()
{
    if (view_->url().isEmpty())
        return false;
    // Every file of the page read anew, as it is on the disk now, not as the engine kept it.
    health_->Leave([this] { view_->triggerPageAction(QWebEnginePage::ReloadAndBypassCache); });
    return true;
}

QString WebBrowserView::LocationURL() const { return LocationOf(view_->url()); }
