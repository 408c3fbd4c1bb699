#include "platform/web_engine/live_reload.h"

#include "platform/browser/local_address.h"
#include "platform/paths/native_path.h"
#include "platform/web_engine/page_health.h"
#include "platform/web_engine/page_requests.h"
#include "platform/web_engine/page_scripts.h"

#include <QPointer>
#include <QTime>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>

namespace {

// Pages change hands between shown and remembered; a run that shows more pages than this forgets
// the files of the earlier ones, which are asked for again when such a page is reloaded.
constexpr qsizetype kPagesRemembered = 64;

// In the program's own script world, out of the page's reach: what the user typed or chose in the
// page, each element once. A page's script that fills a field itself is not the user.
const char kNoteInput[] = R"(
(() => {
  const edited = new Set();
  window.sorvaneEdited = edited;
  const note = event => { if (event.isTrusted) edited.add(event.target); };
  addEventListener('input', note, true);
  addEventListener('change', note, true);
})();
)";

// Whether what the user typed or chose is still in the page, differing from what the page came
// with: a reload would lose it.
const char kUnsentInput[] = R"(
(() => {
  try {
    for (const e of window.sorvaneEdited || []) {
      if (!e.isConnected) continue;
      if (e.isContentEditable) return true;
      if (e instanceof HTMLTextAreaElement) {
        if (e.value !== e.defaultValue) return true;
      } else if (e instanceof HTMLSelectElement) {
        for (const o of e.options) if (o.selected !== o.defaultSelected) return true;
      } else if (e instanceof HTMLInputElement) {
        if (e.type === 'checkbox' || e.type === 'radio') {
          if (e.checked !== e.defaultChecked) return true;
        } else if (e.type === 'file') {
          if (e.files && e.files.length) return true;
        } else if (e.value !== e.defaultValue) {
          return true;
        }
      }
    }
    return false;
  } catch (error) {
    return false;
  }
})()
)";

QUrl PageOf(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

// Local paths of file URLs always use "/".
QString FolderOfFile(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

// Every request of the page, after the page's reach has let it through, on the window's thread.
// What a script reads for itself (fetch, XMLHttpRequest) is data, maybe a log it polls: not a file
// the page is made of.
class LiveReload::Requests : public QWebEngineUrlRequestInterceptor {
public:
    Requests(LiveReload* owner, QObject* page) : QWebEngineUrlRequestInterceptor(page), owner_(owner) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
        if (owner_ && type != QWebEngineUrlRequestInfo::ResourceTypeXhr && OnThisMachine(info.requestUrl()))
            owner_->Requested(info.requestUrl(), type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame);
    }

private:
    const QPointer<LiveReload> owner_;
};

LiveReload::LiveReload(QWebEngineView* view, PageHealth& health) : QObject(view), view_(view), health_(health)
{
    QWebEnginePage* page = view->page();
    // The page owns the hook, which goes with it.
    OnPageRequests(page, new Requests(this, page));
    AddPageScript(page, QStringLiteral("sorvane-note-input"), QWebEngineScript::ApplicationWorld, false,
                  QString::fromUtf8(kNoteInput));

    connect(page, &QWebEnginePage::loadingChanged, this, &LiveReload::Loading);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &LiveReload::FileChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &LiveReload::FolderChanged);
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &LiveReload::Due);
    // A change whose reload waited on a page that then hung: the reload ends that page.
    connect(&health_, &PageHealth::Hangs, this, [this] {
        if (changedSince_.isValid())
            Schedule();
    });
}

void LiveReload::Requested(const QUrl& url, bool mainFrame)
{
    const QString path = LocalPathOf(url);
    if (mainFrame) {
        gatheringFor_ = PageOf(url);
        gathering_ = {path};
    } else if (!gatheringFor_.isEmpty()) {
        gathering_.insert(path);
    } else if (!shown_.isEmpty()) {
        // Asked for once the page was shown: a picture shown on a click is the page's too.
        QSet<QString>& files = filesOf_[shown_];
        if (!files.contains(path) && files.size() < kMostFiles) {
            files.insert(path);
            if (enabled_ && !HoldsRawBytes(path) && !watcher_.addPath(path))
                WaitFor(path);
        }
    }
}

void LiveReload::Loading(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        loading_ = true;
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        loading_ = false;
        const QUrl page = PageOf(info.url());
        QSet<QString> files = filesOf_.value(page);
        if (gatheringFor_ == page)
            files.unite(gathering_);
        if (OnThisMachine(page))
            files.insert(LocalPathOf(page));
        gatheringFor_.clear();
        gathering_.clear();
        if (filesOf_.size() >= kPagesRemembered && !filesOf_.contains(page))
            filesOf_.clear();
        if (files.size() > kMostFiles) {
            // The page's own file first, then whichever others.
            QSet<QString> kept{LocalPathOf(page)};
            for (auto it = files.cbegin(); kept.size() < kMostFiles; ++it)
                kept.insert(*it);
            files = kept;
        }
        if (OnThisMachine(page)) {
            filesOf_[page] = files;
            shown_ = page;
        } else {
            files.clear();
            shown_.clear();
        }
        if (enabled_)
            Watch(files);
        break;
    }
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading_ = false;
        reloading_.clear();
        gatheringFor_.clear();
        gathering_.clear();
        break;
    }
    // Changes that came while the page loaded.
    if (changedSince_.isValid())
        Schedule();
}

void LiveReload::Watch(const QSet<QString>& files)
{
    const QStringList watched = watcher_.files();
    QStringList gone;
    for (const QString& path : watched) {
        if (!files.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    missing_.clear();
    QStringList added;
    for (const QString& path : files) {
        // The system's watch is given the name as Qt spells it in UTF-8: for a name with other
        // bytes that would watch another file, or none.
        if (!watched.contains(path) && !HoldsRawBytes(path))
            added << path;
    }
    if (!added.isEmpty()) {
        for (const QString& path : watcher_.addPaths(added))
            WaitFor(path);
    }
}

void LiveReload::FileChanged(const QString& path)
{
    // Out of the watch: the file was replaced by another of its name, which is watched anew, or
    // went away, and shows nothing until it is back.
    if (!watcher_.files().contains(path) && !watcher_.addPath(path)) {
        WaitFor(path);
        return;
    }
    Changed();
}

void LiveReload::WaitFor(const QString& path)
{
    missing_.insert(path);
    const QString folder = FolderOfFile(path);
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
}

void LiveReload::FolderChanged(const QString& folder)
{
    bool back = false;
    bool waiting = false;
    for (auto it = missing_.begin(); it != missing_.end();) {
        if (FolderOfFile(*it) != folder) {
            ++it;
        } else if (watcher_.addPath(*it)) {
            it = missing_.erase(it);
            back = true;
        } else {
            waiting = true;
            ++it;
        }
    }
    if (!waiting)
        watcher_.removePath(folder);
    if (back)
        Changed();
}

void LiveReload::Changed()
{
    if (!enabled_ || shown_.isEmpty())
        return;
    if (!changedSince_.isValid())
        changedSince_.start();
    Schedule();
}

void LiveReload::Schedule()
{
    qint64 wait = std::min<qint64>(kQuietMs, kLongestWaitMs - changedSince_.elapsed());
    if (lastReload_.isValid())
        wait = std::max<qint64>(wait, kLeastIntervalMs - lastReload_.elapsed());
    due_.start(int(std::clamp<qint64>(wait, 0, kLeastIntervalMs)));
}

void LiveReload::Due()
{
    // A load under way schedules the reload again when it ends.
    if (!enabled_ || !changedSince_.isValid() || loading_)
        return;
    const QUrl page = PageOf(view_->url());
    // The page's own file went away: it is reloaded once it is back, after a quiet spell of its own.
    if (page != shown_ || missing_.contains(LocalPathOf(page))) {
        changedSince_.invalidate();
        return;
    }
    // A page that hangs cannot be asked, and what was typed in it is lost with it anyway; a page
    // whose renderer ended holds nothing.
    if (!health_.Answering()) {
        Reload(page);
        return;
    }
    view_->page()->runJavaScript(QString::fromUtf8(kUnsentInput), QWebEngineScript::ApplicationWorld,
                                 [this, page](const QVariant& unsent) {
                                     // No answer: the page is going away with the view.
                                     if (!unsent.isValid() || !enabled_ || loading_ || page != shown_)
                                         return;
                                     if (unsent.toBool()) {
                                         changedSince_.invalidate();
                                         emit Said(QStringLiteral("ファイルが変更されましたが、ページに入力中の内容が"
                                                                  "あるため、再読み込みしませんでした"));
                                         return;
                                     }
                                     Reload(page);
                                 });
}

void LiveReload::Reload(const QUrl& page)
{
    changedSince_.invalidate();
    lastReload_.start();
    reloading_ = page;
    // The engine keeps a page's files in memory: a file that changed is read anew only past that
    // memory.
    health_.Leave([this] { view_->triggerPageAction(QWebEnginePage::ReloadAndBypassCache); });
}

QString LiveReload::TakeNote(const QUrl& url)
{
    if (reloading_.isEmpty() || PageOf(url) != reloading_)
        return {};
    reloading_.clear();
    return QStringLiteral("ファイルが変更されたため、再読み込みしました（%1）")
        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// Each file's size, time and identity, or nothing for a file that is not there.
QHash<QString, QString> LiveReload::Stamps() const
{
    QHash<QString, QString> stamps;
    for (const QString& path : filesOf_.value(shown_)) {
        const std::optional<NativeStatus> status = StatusOf(path);
        stamps.insert(path, !status ? QString()
                                    : QStringLiteral("%1 %2 %3 %4")
                                          .arg(status->size)
                                          .arg(status->modified.toMSecsSinceEpoch())
                                          .arg(status->device)
                                          .arg(status->inode));
    }
    return stamps;
}

void LiveReload::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        Watch(filesOf_.value(shown_));
        emit Said(QStringLiteral("ファイルが変更されたら、自動で再読み込みします"));
        // The page shown is stale when its files changed while nobody watched.
        if (std::exchange(whenOff_, {}) != Stamps())
            Changed();
    } else {
        due_.stop();
        changedSince_.invalidate();
        Watch({});
        whenOff_ = Stamps();
        emit Said(QStringLiteral("ファイルが変更されても、自動では再読み込みしません"));
    }
}
