#pragma once
// What a page shown in the browser view may reach. Pages are other people's files: a page shows
// what its own tags name and links to other local pages, its script reads only the files in its
// own folder and below, never the rest of the user's files, and nothing it does may leave the
// machine.

#include <QByteArray>

class QObject;
class QWebEngineProfile;

// The engine's own flags that cut it off from the network; they must be in place before the
// engine starts, that is before the first profile is made.
QByteArray OfflineEngineFlags();

// A profile for the view alone: off the record, so that pages store nothing on disk, with every
// request a page makes checked against what it may reach.
QWebEngineProfile* NewPageProfile(QObject* owner);
