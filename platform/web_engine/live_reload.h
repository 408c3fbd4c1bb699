#pragma once
// Shows the page anew when its file, or a local file it loaded (style sheets, scripts, pictures,
// frames, fonts), changes on disk: an author who saves in the editor sees the change here,
// scrolled where it was, without a key.
//
// The files are those the page asked for while it loaded, noted as the requests pass and watched
// once the page is shown, so that loading takes no longer. A page shown again from the history
// asks for less, the engine keeping the rest in memory: it keeps the files it asked for when it
// was first shown. A save that is complete (the editor closed the file, or renamed a new one over
// it) is shown at once; only writes that may go on are waited for, until the files are still.
// Where the system cannot tell of changes, the files are polled (FileWatch), which the status
// line says once.

#include "folders/file_watch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

class PageHealth;
class QWebEngineLoadingInfo;
class QWebEngineView;

class LiveReload : public QObject {
    Q_OBJECT
public:
    // health takes the reload, which a page that hangs would hold.
    LiveReload(QWebEngineView* view, PageHealth& health);

    // On at start; off, nothing is watched until it is on again.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);

    // Whether a change waits to be shown, or a reload of ours is under way.
    bool Pending() const { return due_.isActive() || changedSince_.isValid() || !reloading_.isEmpty(); }
    // The files watched now, and how.
    QStringList Watched() const { return files_.Files(); }
    FileWatch& Files() { return files_; }

    // What the status line says once the load of url has succeeded: why it came, when it was a
    // reload of ours; empty otherwise.
    QString TakeNote(const QUrl& url);

    // Writes closer together than this are one save (an editor writes in pieces): while a write
    // may go on, the page is reloaded once its files have been still this long...
    static constexpr int kQuietMs = 150;
    // ...or, while they keep changing (a log being written), this long after the first change...
    static constexpr int kLongestWaitMs = 1000;
    // ...and never sooner than this after the last reload began.
    static constexpr int kLeastIntervalMs = 1000;
    // For tests: the stillness waited for, in place of the two above.
    void setStillness(int quietMs, int longestWaitMs)
    {
        quietMs_ = quietMs;
        longestWaitMs_ = longestWaitMs;
    }

signals:
    // For the status line: a change the page was not reloaded for, or the switch turned.
    void Said(const QString& text);

private:
    class Requests;
    void Requested(const QUrl& url, bool mainFrame);
    void Loading(const QWebEngineLoadingInfo& info);
    void Watch(const QSet<QString>& files);
    void NotePolling();
    void Changed(const QString& path, bool complete);
    void Schedule();
    void Due();
    void Reload(const QUrl& page);
    QHash<QString, QString> Stamps() const;

    QWebEngineView* const view_;
    PageHealth& health_;
    FileWatch files_;
    QTimer due_;
    QTimer late_;  // files asked for after the page was shown, to be watched
    bool enabled_ = true;
    bool loading_ = false;
    // The page being loaded and the files it asked for so far.
    QUrl gatheringFor_;
    QSet<QString> gathering_;
    // The files of each page shown in this run, and the page whose files are watched.
    QHash<QUrl, QSet<QString>> filesOf_;
    QUrl shown_;
    // Files written since the last reload whose writers may not be done with them.
    QSet<QString> writing_;
    bool notedPolling_ = false;  // the status line said the shown page's files are polled
    int quietMs_ = kQuietMs;
    int longestWaitMs_ = kLongestWaitMs;
    QElapsedTimer changedSince_;  // the first change not reloaded for yet
    QElapsedTimer lastReload_;
    QUrl reloading_;  // the page of a reload of ours under way
    // The shown page's files as they were when reload was turned off: what changed meanwhile
    // is shown once it is on again.
    QHash<QString, QString> whenOff_;
};
