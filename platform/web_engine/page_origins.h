#pragma once
// Where a local page comes from, as the engine sees it. A page loads under the program's own
// scheme, with a host that names its site folder, so that the engine makes every folder an origin
// of its own: a page's script reads what its origin holds (its folder and below) and nothing of
// another folder's, and pages of different folders share no storage. The windows never see these
// addresses; local_address.h gives them back as "file:///" paths. What a page may ask for is
// decided by its reach (page_reach.h); the handler here only reads the files it is asked for.

#include <QString>
#include <QUrl>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlRequestInfo;

namespace page_origins {

// Makes the scheme known to the engine; before the engine starts, that is before the first
// profile is made.
void RegisterScheme();

// The files that share an origin: a folder and what lies below it, or one file on its own. Only
// a folder's pages may read its files, and not those of a folder where nobody keeps a site (the
// home folder, one above it, the desktop's Downloads and Desktop folders, a temporary folder).
struct Site {
    QString folder;  // canonical; the file itself for a file on its own
    bool readable = false;
};

// The address under which the file at path (absolute, as the file system spells it) loads as a
// page: the origin of its folder.
QUrl PageUrl(const QString& path);
// The address under which the file at path loads in an origin of its own, which reads nothing.
QUrl IsolatedUrl(const QString& path);
// An empty page, for a frame that may not show what it names.
QUrl BlankUrl();
// What a page may show but not read (a picture, style sheet, script or sound of another folder,
// or any of its own where it reads nothing) loads in two steps. First under ShownUrl, an origin
// that no page ever has: the engine refuses it there to any request made in the open to read
// what comes (a module, a JSON or CSS import, a crossorigin picture or style sheet), as it
// refuses another site's that gave no leave. What is only to be shown the handler then hands on
// to its file address, marked: the engine runs and shows a file address's content for a page of
// this scheme, but gives the page none of it. The engine hands a file address that a page names
// itself to any request, so the request hook lets only the marked ones through.
QUrl ShownUrl(const QString& path);
bool IsShownFileUrl(const QUrl& url);

// The site of an address of the scheme; nothing for one no site was given, as a page may make up.
std::optional<Site> SiteOf(const QUrl& url);

// Whether the pages of the canonical folder may read their files by script.
bool ScriptsMayRead(const QString& folder);

// Has the file the request asks for, when it is a page or a note, served as encoding (one the
// reader may choose, page_encoding.h) whatever the file says itself: its meta charset and, left
// out, its byte order mark, which the engine would otherwise follow before any charset it is told.
void ReadAs(QWebEngineUrlRequestInfo& info, const QByteArray& encoding);

// Gives profile the handler that reads the scheme's files.
void Serve(QWebEngineProfile* profile);
// The engine has no fetch() for a scheme of a program's own; page gets one that reads, as
// XMLHttpRequest does, what its origin may read, so that a documentation's search still shows
// excerpts of its pages.
void GiveFetch(QWebEnginePage* page);

}  // namespace page_origins
