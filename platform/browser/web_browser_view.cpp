#include "platform/browser/web_browser_view.h"

#include "platform/browser/drawing_window.h"
#include "platform/browser/japanese_page.h"
#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/browser/page_reach.h"

#include <QLocale>
#include <QOpenGLWidget>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

// The page as the user knows it: a local file by its path, anything else by its address.
QString Shown(const QUrl& url) { return LegibleText(url.isLocalFile() ? LocalPathOf(url) : LocationOf(url)); }

QString LoadingText(const QUrl& url, int percent)
{
    return QStringLiteral("%1 を開いています... %2%").arg(Shown(url)).arg(percent);
}

// A page without a title of its own gets the engine's stand-in, its address's last part still
// encoded ("x%2520y.txt"); the caption names the file instead, as the user spells it.
QString CaptionOf(const QString& title, const QUrl& url)
{
    if (!url.isLocalFile())
        return title;
    const QString name = LocalPathOf(url).section(u'/', -1);
    const bool standIn = !name.isEmpty() && NativeOfText(name) == QByteArray::fromPercentEncoding(title.toUtf8());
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
QWebEngineView* JapaneseEngineView(QObject* owner)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", OfflineEngineFlags() + " --disable-gpu-compositing");
    auto* view = new QWebEngineView;
    view->setPage(new JapanesePage(NewPageProfile(owner), view));
    UseJapaneseMenu(view);
    return view;
}

}  // namespace

WebBrowserView::WebBrowserView(QObject* parent) : BrowserView(parent), view_(JapaneseEngineView(this))
{
    // The engine draws its page through OpenGL into a child it makes when first shown. A window
    // that meets such a child only after it is on screen is made anew, and the new one forgets
    // it was maximized. A hidden OpenGL child, there from the start, has the window that takes
    // the view made for OpenGL at once.
    auto* openGlFromTheStart = new QOpenGLWidget(view_);
    openGlFromTheStart->hide();
    HideDrawingWindowsFromReaders(view_);

    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { emit LocationChange(LocationOf(url)); });
    connect(view_, &QWebEngineView::titleChanged, this,
            [this](const QString& title) { emit TitleChange(CaptionOf(title, view_->url())); });
    connect(view_->page(), &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        emit StatusTextChange(url.isEmpty() ? QString() : Shown(QUrl(url)));
    });
    // A large file takes a while; the status line counts it up.
    connect(view_, &QWebEngineView::loadStarted, this,
            [this] { emit StatusTextChange(LoadingText(view_->url(), 0)); });
    connect(view_, &QWebEngineView::loadProgress, this, [this](int percent) {
        if (percent < 100)
            emit StatusTextChange(LoadingText(view_->url(), percent));
    });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        emit StatusTextChange(ok ? QStringLiteral("完了")
                                 : QStringLiteral("%1 を表示できませんでした").arg(Shown(view_->url())));
    });
}

// The view's page goes before the profile it was made with.
WebBrowserView::~WebBrowserView() { delete view_; }

QWidget* WebBrowserView::Widget() const { return view_; }

bool WebBrowserView::Navigate(const QString& address)
{
    const std::optional<QUrl> url = UrlOfAddress(address);
    if (!url)
        return false;
    view_->setUrl(*url);
    return true;
}

bool WebBrowserView::GoBack()
{
    if (!view_->history()->canGoBack())
        return false;
    view_->back();
    return true;
}

bool WebBrowserView::GoForward()
{
    if (!view_->history()->canGoForward())
        return false;
    view_->forward();
    return true;
}

bool WebBrowserView::Refresh()
{
    if (view_->url().isEmpty())
        return false;
    view_->reload();
    return true;
}

QString WebBrowserView::LocationURL() const { return LocationOf(view_->url()); }
