#pragma once
// Between the addresses the windows speak, "file:///" followed by a local path spelled as the
// file system spells it, and the URLs a browser engine needs, where such a path must be encoded.

#include <QString>
#include <QUrl>
#include <optional>

inline constexpr QLatin1String kFileScheme("file:///");

// The engine's own address for a local page: the program's scheme, a host that names the page's
// site folder (so that each folder is an origin of its own), and the absolute path, encoded as a
// file URL encodes it. The windows never see it: the view speaks of "file:///" addresses.
inline constexpr QLatin1String kPageScheme("sorvane");

// The address the windows hand the view for the local file at path: "file:///" and the path as
// it stands, unencoded.
QString AddressOfPath(const QString& path);

// Whether a location the view gives is that of a local file: "file:///" in any case.
bool IsLocalAddress(const QString& location);

// The page path of a location: what follows its "file:///", with each "/" turned into this
// platform's separator and nothing decoded; the whole location when it is shorter than that.
QString PagePathOf(const QString& location);

// Whether url names a file of this machine: a file URL with no host, or localhost, or a page's
// address of the program's scheme. Any other host is a server, whose files the file system here
// does not reach by path.
bool OnThisMachine(const QUrl& url);

// The URL that loads exactly the file an address names; nothing when the address is not
// "file:///" and an existing local file or folder.
std::optional<QUrl> UrlOfAddress(const QString& address);

// The local path of a file URL or a page's address, as text that gives back the bytes the URL
// carries; a file on a server in the form "//server/path".
QString LocalPathOf(const QUrl& url);

// The file URL of the local file at path, carrying its bytes as they are.
QUrl FileUrlOfPath(const QString& path);

// The local path of a file URL as the lists name it: in the platform's separators, a folder
// without the URL's closing "/" (the root stays the root).
QString ListedPathOf(const QUrl& url);

// "file:///" and the fully decoded local path for a file of this machine (no host, or localhost);
// other addresses, a file on a server among them, as the URL spells them.
QString LocationOf(const QUrl& url);

// An address as the user knows it, for messages: a local file by its path as it reads, anything
// else as the URL spells it.
QString ShownAddress(const QUrl& url);
