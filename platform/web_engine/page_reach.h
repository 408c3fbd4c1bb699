#pragma once
// What a page shown in the browser view may reach. Pages are other people's files: a page shows
// what its own tags name and links to other local pages; its script reads only the files of its
// own folder and below, never a hidden one nor the program's settings, and nothing at all where no
// site is kept (the home folder and the like); and nothing it does may leave the machine.

#include <QByteArray>
#include <QStringList>
#include <functional>

class QObject;
class QWebEngineProfile;

// The engine's own flags that cut it off from the network; they must be in place before the
// engine starts, that is before the first profile is made.
QByteArray OfflineEngineFlags();

// A profile for the view alone: off the record, so that pages store nothing on disk; local pages
// loaded under the origin of their folder; every request a page makes checked against what it
// may reach. settings gives the program's profile files, which no page reaches under any name;
// it is asked once, when the first page asks for something.
QWebEngineProfile* NewPageProfile(QObject* owner, std::function<QStringList()> settings);
