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

// Files asked for once the page was shown come one after another (a script adding pictures):
// they are watched together.
constexpr int kLateFilesMs = 100;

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
    connect(&files_, &FileWatch::Changed, this, &LiveReload::Changed);
    due_.setSingleShot(true);
    late_.setSingleShot(true);
    late_.setInterval(kLateFilesMs);
    connect(&late_, &QTimer::timeout, this, [this] {
        if (enabled_)
            Watch(filesOf_.value(shown_));
    });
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
        if (!files.contains(path)) {
            files.insert(path);
            if (enabled_)
                late_.start();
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
        if (OnThisMachine(page)) {
            filesOf_[page] = files;
            shown_ = page;
        } else {
            files.clear();
            shown_.clear();
        }
        if (enabled_) {
            Watch(files);
            NotePolling();
        }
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
    late_.stop();
    files_.Watch(files, shown_.isEmpty() ? QString() : LocalPathOf(shown_));
}

void LiveReload::NotePolling()
{
    const bool polling = !files_.Polled().isEmpty();
    if (polling && !notedPolling_)
        emit Said(QStringLiteral("このページのファイルは変更の知らせが届かないため、一定の間隔で確かめています"));
    notedPolling_ = polling;
}

void LiveReload::Changed(const QString& path, bool complete)
{
    if (!enabled_ || shown_.isEmpty())
        return;
    if (complete)
        writing_.remove(path);
    else
        writing_.insert(path);
    if (!changedSince_.isValid())
        changedSince_.start();
    Schedule();
}

void LiveReload::Schedule()
{
    // A save that is complete has nothing more to wait for.
    qint64 wait = writing_.isEmpty() ? 0 : std::min<qint64>(quietMs_, longestWaitMs_ - changedSince_.elapsed());
    if (lastReload_.isValid())
        wait = std::max<qint64>(wait, kLeastIntervalMs - lastReload_.elapsed());
    due_.start(int(std::clamp<qint64>(wait, 0, std::max(kLeastIntervalMs, longestWaitMs_))));
}

void LiveReload::Due()
{
    // A load under way schedules the reload again when it ends.
    if (!enabled_ || !changedSince_.isValid() || loading_)
        return;
    const QUrl page = PageOf(view_->url());
    // What was being written has been still long enough to count as written.
    writing_.clear();
    // The page's own file went away: it is reloaded once it is back.
    if (page != shown_ || !StatusOf(LocalPathOf(page))) {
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
        NotePolling();
        // The page shown is stale when its files changed while nobody watched.
        if (std::exchange(whenOff_, {}) != Stamps())
            Changed({}, true);
    } else {
        due_.stop();
        changedSince_.invalidate();
        writing_.clear();
        Watch({});
        notedPolling_ = false;
        whenOff_ = Stamps();
        emit Said(QStringLiteral("ファイルが変更されても、自動では再読み込みしません"));
    }
}
