#pragma once
// The browser view on Qt WebEngine.

#include "platform/browser/browser_view.h"

class QWebEngineView;

class WebBrowserView : public BrowserView {
    Q_OBJECT
public:
    explicit WebBrowserView(QObject* parent = nullptr);
    ~WebBrowserView() override;

    QWidget* Widget() const override;
    bool Navigate(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    bool Refresh() override;
    QString LocationURL() const override;
    void Zoom(int step) override;
    void FindText(const QString& text, bool backward) override;

    QWebEngineView* Engine() const { return view_; }

private:
    QWebEngineView* view_;
    quint64 lastSearch_ = 0;
};
