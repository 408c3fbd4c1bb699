#pragma once
// The browser view on Qt WebEngine.

#include "platform/browser/browser_view.h"

#include <QString>
#include <QUrl>

class DesktopServices;
class LiveReload;
class PageEncoding;
class PageHealth;
class PagePrint;
class QMenu;
class QWebEngineLoadingInfo;
class QWebEngineView;

class WebBrowserView : public BrowserView {
    Q_OBJECT
public:
    // desktop asks the user about links the view does not follow, and opens what they lead to.
    explicit WebBrowserView(DesktopServices& desktop, QObject* parent = nullptr);
    ~WebBrowserView() override;

    QWidget* Widget() const override;
    bool Navigate(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    bool Refresh() override;
    QString LocationURL() const override;
    void Zoom(int step) override;
    void FindText(const QString& text, bool backward) override;
    void ReadSource(const std::function<void(const PageSource&)>& done) override;
    bool Print(QPrinter* printer, const std::function<void(bool)>& done) override;
    bool MakePdf(const std::function<void(const QByteArray&)>& done) override;

    QWebEngineView* Engine() const { return view_; }
    LiveReload* Reloads() const { return liveReload_; }
    PageEncoding* Encoding() const { return encoding_; }

private:
    void Loading(const QWebEngineLoadingInfo& info);
    // The status line's lasting text: what the page's loading, or a link, last came to.
    void Settle(const QString& text);
    // The menu's entries for the whole page: its source, printing, PDF, and the live reload.
    void AddPageEntries(QMenu* menu);

    QWebEngineView* view_;
    quint64 lastSearch_ = 0;
    QString settled_;
    QUrl shown_;
    // A load in progress and the text it will leave behind if it comes to nothing.
    QUrl loading_;
    QString beforeLoading_;
    QUrl rejected_;  // the address last refused
    // The page whose load is under way, whatever the status line says meanwhile, and what was
    // said of its links since it began.
    QUrl pageLoading_;
    QString saidWhileLoading_;
    LiveReload* liveReload_ = nullptr;
    PageHealth* health_ = nullptr;
    PagePrint* print_ = nullptr;
    PageEncoding* encoding_ = nullptr;
};
