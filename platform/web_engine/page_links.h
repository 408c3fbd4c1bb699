#pragma once
// Where a link in a page may lead. The view shows local pages; an address on the network, a
// mail address, a local folder or a file the view cannot show goes to where the user would
// look for it (the desktop's browser or mail program on the user's say, the file lists, the
// program the desktop associates with the file), but only for the user's own act: the very link
// or form the user's click or key activated. What a page's script starts stays in the view, the
// desktop gets documents and never programs, and whatever was refused never enters the history.

#include <QObject>
#include <QUrl>
#include <functional>

class DesktopServices;
class QWebEngineDownloadRequest;
class QWebEngineNavigationRequest;
class QWebEngineNewWindowRequest;
class QWebEngineView;
class UserActs;

class PageLinks : public QObject {
    Q_OBJECT
public:
    PageLinks(QWebEngineView* view, DesktopServices& desktop, UserActs& acts);

signals:
    // The engine was told not to load url; it may still report the load as begun and stopped.
    void Rejected(const QUrl& url);
    // What became of a link the view did not follow, for the status line.
    void Done(const QString& text);
    // The user clicked a link to a local folder.
    void FolderClicked(const QString& path);

private:
    void Navigation(QWebEngineNavigationRequest& request);
    void NewWindow(QWebEngineNewWindowRequest& request);
    void Download(QWebEngineDownloadRequest* download);
    // Shows url in the page's frame of that name, or in the view when there is none.
    void ShowInFrame(const QString& name, const QUrl& url);
    // A local file that is no page, asked for by the user: to the desktop when it is a document.
    void HandOff(const QUrl& url, bool downloadLink);
    // Loads url in the view as the program's own load; one that no act of the user's asked for
    // gets no more than a page's script would.
    void Load(const QUrl& url, bool user);
    // Runs work once the engine's call that asked for it has returned.
    void Later(std::function<void()> work);
    // What the status line is to say when the desktop's program turns out, later, to have failed.
    std::function<void(const QString&)> SaidLater();

    QWebEngineView* const view_;
    DesktopServices& desktop_;
    UserActs& acts_;
    // The local file the user or the program last had the view load: when the engine finds it is
    // no page and downloads it instead, the download is the user's.
    QUrl asked_;
    // A load of the program's own that a page asked for without the user.
    QUrl unasked_;
};
