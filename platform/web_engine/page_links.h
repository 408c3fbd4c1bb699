#pragma once
// Where a link in a page may lead. The view shows local pages; an address on the network, a
// mail address, a local folder or a file the view cannot show goes to where the user would
// look for it (the desktop's browser or mail program on the user's say, the file lists, the
// program the desktop associates with the file), but only when the user clicked: what a page's
// script does by itself stays in the view, and whatever was refused never enters the history.

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>
#include <functional>

class DesktopServices;
class QWebEngineDownloadRequest;
class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;
class QWebEngineView;

class PageLinks : public QObject {
    Q_OBJECT
public:
    PageLinks(QWebEngineView* view, DesktopServices& desktop);

signals:
    // The engine was told not to load url; it may still report the load as begun and stopped.
    void Rejected(const QUrl& url);
    // What became of a link the view did not follow, for the status line.
    void Done(const QString& text);
    // The user clicked a link to a local folder.
    void FolderClicked(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Navigation(QWebEngineNavigationRequest& request);
    void NewWindow(QWebEngineNewWindowRequest& request);
    void Download(QWebEngineDownloadRequest* download);
    // Whether the user clicked in the page, or pressed a key there that follows a link or sends
    // a form, a moment ago.
    bool UserJustActed() const;
    // Runs work once the engine's call that asked for it has returned.
    void Later(std::function<void()> work);

    QWebEngineView* const view_;
    DesktopServices& desktop_;
    QElapsedTimer lastInput_;
    // The local file the user or the program last had the view load: when the engine finds it is
    // no page and downloads it instead, the download is the user's.
    QUrl asked_;
};
